#!/bin/sh
# Test fixture: starts a loopback nats-server on a free port ("start DIR
# CONF"), writing its URL to DIR/url, and stops the one it started ("stop DIR").
# "start-players DIR PLAYER..." starts one as players on a network get it
# from scripts/nats-players.sh: a NATS user per player, TLS with a certificate
# for 127.0.0.1 and localhost; the players' password files and the
# authority's certificate are in DIR/setup (players/, tls/ca.pem).
set -e
cmd=$1
dir=$2
server=$(command -v nats-server || echo /usr/sbin/nats-server)

stop_server() {
    if [ -f "$dir/nats.pid" ]; then
        pid=$(cat "$dir/nats.pid")
        # Only the server this fixture started.
        if [ -n "$pid" ] && tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q -- "--ports_file_dir $dir"; then
            kill "$pid" 2>/dev/null || true
            n=0
            while kill -0 "$pid" 2>/dev/null && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
        fi
        rm -f "$dir/nats.pid"
    fi
    rm -f "$dir/url" "$dir"/*.ports
}

case "$cmd" in
start | start-players)
    mkdir -p "$dir"
    stop_server
    if [ "$cmd" = start ]; then
        conf=$3
    else
        shift 2
        rm -rf "$dir/setup"
        sh "$(dirname "$0")/../../scripts/nats-players.sh" "$dir/setup" --tls 127.0.0.1,localhost "$@" >/dev/null
        conf=$dir/setup/nats-rooms.conf
    fi
    # Port -1: the server picks a free one and writes it to the ports file.
    setsid "$server" -c "$conf" -a 127.0.0.1 -p -1 --ports_file_dir "$dir" -P "$dir/nats.pid" \
        -l "$dir/nats.log" </dev/null >/dev/null 2>&1 &
    n=0
    while [ $n -lt 200 ]; do
        for f in "$dir"/*.ports; do
            if [ -f "$f" ]; then
                url=$(sed -n 's/.*"nats":\["\([^"]*\)".*/\1/p' "$f")
                if [ -n "$url" ]; then
                    echo "$url" > "$dir/url"
                    echo "nats-server at $url"
                    exit 0
                fi
            fi
        done
        sleep 0.05
        n=$((n + 1))
    done
    echo "nats-server did not start; see $dir/nats.log" >&2
    exit 1
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: $0 start DIR CONF | start-players DIR PLAYER... | stop DIR" >&2
    exit 2
    ;;
esac
