#!/bin/sh
# Two game windows on one machine, playing each other online through a
# loopback nats-server (Debian's nats-server; scripts/setup.sh installs it)
# set up as for players on a network: a NATS user for each window ("one" and
# "two", made by scripts/nats-players.sh on the first run) over TLS.
#   scripts/two-players.sh [BUILD_DIR] [-- more tarvolin options]
# Each window keeps its own player record under $TARVOLIN_TWO_PLAYERS_DIR
# (default ~/.local/share/tarvolin-two-players), the server's set-up in its
# server/ folder. PORT picks the server's port (default 4222); NAME1 and
# NAME2 the players' names. To invite the other window, type its user name.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
[ "$1" = "--" ] && shift
game=$build/bin/tarvolin
port=${PORT:-4222}
data=${TARVOLIN_TWO_PLAYERS_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tarvolin-two-players}
server=$(command -v nats-server || echo /usr/sbin/nats-server)

if [ ! -x "$game" ]; then
    echo "no game at $game: build it first (cmake -S . -B build && cmake --build build)" >&2
    exit 1
fi
if [ ! -x "$server" ]; then
    echo "no nats-server: run scripts/setup.sh" >&2
    exit 1
fi
mkdir -p "$data/one" "$data/two"
sh "$root/scripts/nats-players.sh" "$data/server" --listen "127.0.0.1:$port" --tls 127.0.0.1,localhost one two >/dev/null

rm -f "$data/nats.log"
"$server" -c "$data/server/nats-rooms.conf" -l "$data/nats.log" &
nats=$!
one=""
two=""
cleanup() {
    for pid in $one $two $nats; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# Ready when the server accepts connections on its port.
n=0
until grep -q "Server is ready" "$data/nats.log" 2>/dev/null; do
    if ! kill -0 "$nats" 2>/dev/null; then
        echo "nats-server did not start (is port $port taken? try PORT=4333); see $data/nats.log" >&2
        exit 1
    fi
    n=$((n + 1))
    [ $n -gt 200 ] && { echo "nats-server is not ready; see $data/nats.log" >&2; exit 1; }
    sleep 0.05
done

url=tls://127.0.0.1:$port
login() {
    echo --nats-user "$1" --nats-password-file "$data/server/players/$1.password" \
        --nats-ca-file "$data/server/tls/ca.pem"
}
# shellcheck disable=SC2046 # the login's words are one option each
"$game" --online --data-dir "$data/one" --player-name "${NAME1:-Player One}" --nats-url "$url" $(login one) "$@" &
one=$!
# shellcheck disable=SC2046
"$game" --online --data-dir "$data/two" --player-name "${NAME2:-Player Two}" --nats-url "$url" $(login two) "$@" &
two=$!
echo "Two windows on $url: press Quick Match in both (the first press signs in), or invite the user one or two."
# Done when both windows are closed.
wait "$one" || true
wait "$two" || true
