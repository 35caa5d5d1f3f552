#!/bin/sh
# A scripted two-window match, with screenshots of both windows at the versus
# intro, in the middle of the round while an attack flies, and on the match
# result screen. Ann (seed 11) clears three rows with her first six pieces,
# then gives the round up with the back key; Bob watches. Runs under a
# virtual X screen (xvfb-run) with a loopback nats-server set up as for
# players on a network (scripts/nats-players.sh: a user each, TLS).
#   scripts/two-windows-shots.sh [BUILD_DIR] [OUT_DIR] [BOB_LANGUAGE]
# BOB_LANGUAGE is a language code of lgmeta.json (default en). The moves
# follow the pieces the seed deals; a change to how pieces are drawn needs
# new moves.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$build/two_windows}
bobLanguage=${3:-en}
game=$build/bin/tarvolin
server=$(command -v nats-server || echo /usr/sbin/nats-server)
[ -x "$game" ] || { echo "no game at $game" >&2; exit 1; }
[ -x "$server" ] || { echo "no nats-server: run scripts/setup.sh" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "no xvfb-run: run scripts/setup.sh" >&2; exit 1; }

work=$(mktemp -d /tmp/tarvolin-two-windows-XXXXXX)
mkdir -p "$out" "$work/ann" "$work/bob"
sh "$root/scripts/nats-players.sh" "$work/server" --tls 127.0.0.1,localhost ann bob >/dev/null
login() {
    echo --nats-user "$1" --nats-password-file "$work/server/players/$1.password" \
        --nats-ca-file "$work/server/tls/ca.pem"
}
# Bob's language, as the settings store keeps it (Base64 of the code).
printf '{"key_langcode":"%s"}\n' "$(printf '%s' "$bobLanguage" | base64)" > "$work/bob/settings.json"

# Sign in with the first press of Quick Match, then ask for the match; a
# shot in the middle of the versus intro.
match() {
    cat <<EOF
wait 0.8
tap 320 658
await 30 onLoadGameDataDoneCallback
wait 0.8
tap 320 658
await 90 cpp LayerInitPlayers show
wait 1.0
shot $out/$1_intro_$2.png
await 10 ==========INIT PLAYER INFO DONE==========
EOF
}

{
    match ann en
    cat <<EOF
wait 1.2
drag 130 200 124 260 0.3
wait 0.4
drag 320 200 292 260 0.3
wait 0.4
drag 510 200 404 204 0.3
wait 1.5
drag 320 200 404 288 0.3
wait 0.4
drag 130 200 544 288 0.3
wait 0.4
drag 510 200 516 260 0.3
wait 0.35
shot $out/ann_round_en.png
wait 2.5
key back
wait 0.8
tap 195 473
wait 1.2
tap 320 473
wait 1.8
shot $out/ann_result_en.png
wait 1
EOF
} > "$work/ann.txt"

{
    match bob "$bobLanguage"
    cat <<EOF
await 30 cpp PvpManager setDataScore
wait 0.35
shot $out/bob_round_$bobLanguage.png
await 30 ==========ROUND RESULT==========
wait 1.2
tap 320 473
wait 1.8
shot $out/bob_result_$bobLanguage.png
wait 1
EOF
} > "$work/bob.txt"

cat > "$work/run.sh" <<EOF
#!/bin/sh
"$server" -c "$work/server/nats-rooms.conf" -a 127.0.0.1 -p -1 --ports_file_dir "$work" -l "$work/nats.log" &
nats=\$!
n=0
until ls "$work"/*.ports >/dev/null 2>&1; do sleep 0.05; n=\$((n + 1)); [ \$n -gt 200 ] && exit 1; done
url=\$(sed -n 's/.*"nats":\["\([^"]*\)".*/\1/p' "$work"/*.ports)
"$game" --online --seed 11 --data-dir "$work/ann" --player-name Ann --nats-url "\$url" $(login ann) --script "$work/ann.txt" 2> "$work/ann.log" &
ann=\$!
"$game" --online --seed 12 --data-dir "$work/bob" --player-name Bob --nats-url "\$url" $(login bob) --script "$work/bob.txt" 2> "$work/bob.log" &
bob=\$!
wait \$ann; a=\$?
wait \$bob; b=\$?
kill \$nats
wait \$nats 2>/dev/null
exit \$((a + b))
EOF
chmod +x "$work/run.sh"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1600x1200x24" "$work/run.sh" || {
    echo "the session failed; its logs are in $work" >&2
    exit 1
}
rm -rf "$work"
echo "screenshots in $out"
