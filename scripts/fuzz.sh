#!/bin/sh
# Builds every libFuzzer target (clang, AddressSanitizer + UndefinedBehavior-
# Sanitizer) and runs them, PARALLEL at a time (default: one per core), each
# until it has executed RUNS inputs or SECONDS have passed, whichever comes
# first, at the lowest priority (the machine may be shared). Each target
# grows a corpus of its own under BUILD/fuzz-runs/<corpus>/, seeded from
# fuzz/corpus/<corpus>; inputs that crash, leak or time out land in
# .../artifacts/. Prints one line of figures per target; exits 1 when any
# target left an artifact.
# Usage: [PARALLEL=N] scripts/fuzz.sh [SECONDS=1800] [RUNS=10000000] [BUILD=build-fuzz]
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-1800}"
RUNS="${2:-10000000}"
BUILD="${3:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOLIN_FUZZ=ON \
    -DTARVOLIN_BUILD_TESTS=OFF -DTARVOLIN_BUILD_BENCH=OFF -DTARVOLIN_BUILD_ASSETS=OFF >/dev/null
cmake --build "$BUILD" -j"${JOBS:-4}"
OUT="$BUILD/fuzz-runs"
mkdir -p "$OUT"
export SECONDS_EACH RUNS OUT
# One target per argument; xargs keeps PARALLEL of them running.
ls "$BUILD"/bin/fuzz_* | xargs -n 1 -P "${PARALLEL:-$(nproc)}" sh -c '
    bin="$1"
    corpus="$(basename "$bin" | sed "s/^fuzz_//")"
    mkdir -p "$OUT/$corpus/corpus" "$OUT/$corpus/artifacts"
    dict=""
    [ -f "fuzz/$corpus.dict" ] && dict="-dict=fuzz/$corpus.dict"
    start=$(date +%s)
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy nice -n 19 "$bin" -runs="$RUNS" -max_total_time="$SECONDS_EACH" \
        -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$OUT/$corpus/artifacts/" $dict \
        "$OUT/$corpus/corpus" "fuzz/corpus/$corpus" >"$OUT/$corpus/log.txt" 2>&1 || true
    echo $(( $(date +%s) - start )) >"$OUT/$corpus/seconds.txt"
' sh
status=0
printf '%-16s %12s %8s %10s %8s %6s %9s\n' target executions seconds exec/s corpus cov artifacts
for log in "$OUT"/*/log.txt; do
    dir="$(dirname "$log")"
    stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
    runs="$(stat number_of_executed_units)"
    rate="$(stat average_exec_per_sec)"
    secs="$(cat "$dir/seconds.txt" 2>/dev/null || echo '?')"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
    units="$(ls "$dir/corpus" | wc -l)"
    found="$(ls "$dir/artifacts" | wc -l)"
    [ "$found" -eq 0 ] || status=1
    printf '%-16s %12s %8s %10s %8s %6s %9s\n' "$(basename "$dir")" "${runs:-?}" "$secs" "${rate:-?}" "$units" \
        "${cov:-?}" "$found"
done
exit $status
