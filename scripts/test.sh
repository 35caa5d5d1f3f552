#!/bin/sh
# Configures, builds and runs the whole test suite headless.
# Usage: scripts/test.sh [build-dir] [extra cmake options...]
set -e
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
[ $# -gt 0 ] && shift
cmake -S . -B "$BUILD" "$@"
cmake --build "$BUILD" -j"$(nproc)"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" --timeout 300
