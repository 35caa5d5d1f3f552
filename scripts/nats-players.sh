#!/bin/sh
# Sets up a nats-server for the game's online rooms with one NATS user per
# player, or adds players to one set up before:
#   scripts/nats-players.sh DIR [--listen HOST:PORT] [--tls NAME,...] [--run] PLAYER...
# DIR/nats-rooms.conf is the server's configuration: the limits of
# scripts/nats-rooms.conf, the listen address (default 127.0.0.1:4222), TLS
# when DIR has a certificate, and one user per player whose permissions let
# it publish only as itself and read only the lobby and what is addressed to
# it. Each player's password is DIR/players/PLAYER.password (mode 0600,
# random, kept when the player is added again); the server keeps only its
# bcrypt hash. --tls makes (or remakes) the server's certificate for the
# names and addresses the players reach it by, signed by an authority of
# DIR's own: DIR/tls/ca.pem is what the players trust, DIR/tls/ca-key.pem
# stays with the server's operator. --run starts nats-server afterwards.
# A player name (the user name friends invite) is 1 to 32 of a-z, 0-9, '-' and '_'. Needs nats-server,
# openssl and mkpasswd (scripts/setup.sh installs them).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
    echo "usage: $0 DIR [--listen HOST:PORT] [--tls NAME,...] [--run] PLAYER..." >&2
    exit 2
}
[ $# -ge 1 ] || usage
dir=$1
shift
listen=127.0.0.1:4222
tls=""
run=""
players=""
while [ $# -gt 0 ]; do
    case "$1" in
    --listen) [ $# -ge 2 ] || usage; listen=$2; shift 2 ;;
    --tls) [ $# -ge 2 ] || usage; tls=$2; shift 2 ;;
    --run) run=1; shift ;;
    -*) usage ;;
    *)
        if ! printf '%s' "$1" | grep -Eq '^[a-z0-9_-]{1,32}$'; then
            echo "$0: '$1' is not a player name (1 to 32 of a-z, 0-9, '-', '_')" >&2
            exit 2
        fi
        players="$players $1"
        shift
        ;;
    esac
done
for tool in openssl mkpasswd; do
    command -v "$tool" >/dev/null || { echo "$0: no $tool: run scripts/setup.sh" >&2; exit 1; }
done

umask 077
mkdir -p "$dir/players"
for p in $players; do
    if [ ! -s "$dir/players/$p.password" ]; then
        # 24 random bytes as 32 characters a shell, a URL and a file all keep.
        openssl rand -base64 24 | tr '+/' '-_' > "$dir/players/$p.password"
        rm -f "$dir/players/$p.hash"
    fi
    if [ ! -s "$dir/players/$p.hash" ]; then
        tr -d '\n' < "$dir/players/$p.password" | mkpasswd -m bcrypt -R 10 --stdin > "$dir/players/$p.hash"
    fi
done

if [ -n "$tls" ]; then
    mkdir -p "$dir/tls"
    if [ ! -s "$dir/tls/ca.pem" ]; then
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650 \
            -subj "/CN=Tarvolin rooms authority" -addext "basicConstraints=critical,CA:TRUE" \
            -addext "keyUsage=critical,keyCertSign,cRLSign" \
            -keyout "$dir/tls/ca-key.pem" -out "$dir/tls/ca.pem" 2>/dev/null
    fi
    san=""
    for name in $(printf '%s' "$tls" | tr ',' ' '); do
        if printf '%s' "$name" | grep -Eq '^[0-9.]+$|:'; then kind=IP; else kind=DNS; fi
        san="${san:+$san,}$kind:$name"
    done
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' \
        "$san" > "$dir/tls/server.ext"
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=tarvolin-rooms" \
        -keyout "$dir/tls/server-key.pem" -out "$dir/tls/server.csr" 2>/dev/null
    openssl x509 -req -in "$dir/tls/server.csr" -CA "$dir/tls/ca.pem" -CAkey "$dir/tls/ca-key.pem" \
        -CAcreateserial -days 825 -extfile "$dir/tls/server.ext" -out "$dir/tls/server-cert.pem" 2>/dev/null
    rm -f "$dir/tls/server.csr"
    chmod 644 "$dir/tls/ca.pem"
fi

# The server's configuration, written anew from the players there are.
conf=$dir/nats-rooms.conf
{
    echo "# Written by scripts/nats-players.sh; run it again to add players."
    grep -v '^listen:' "$root/scripts/nats-rooms.conf" | grep -v '^#'
    echo "listen: $listen"
    if [ -s "$dir/tls/server-cert.pem" ]; then
        echo "tls {"
        echo "    cert_file: \"$(cd "$dir/tls" && pwd)/server-cert.pem\""
        echo "    key_file: \"$(cd "$dir/tls" && pwd)/server-key.pem\""
        echo "    timeout: 2"
        echo "}"
    fi
    echo "authorization {"
    echo "    users = ["
    for hash in "$dir"/players/*.hash; do
        [ -e "$hash" ] || continue
        p=$(basename "$hash" .hash)
        cat <<EOF
        {
            user: "$p"
            password: "$(cat "$hash")"
            permissions: {
                publish: { allow: ["tarvolin.v1.*.from.$p.>"] }
                subscribe: { allow: ["tarvolin.v1.*.from.*.match", "tarvolin.v1.*.from.*.to.$p.>", "_INBOX.$p.>"] }
            }
        }
EOF
    done
    echo "    ]"
    echo "}"
} > "$conf.new"
mv "$conf.new" "$conf"

scheme=nats
[ -s "$dir/tls/server-cert.pem" ] && scheme=tls
port=${listen##*:}
echo "server configuration: $conf"
echo "start the server:     nats-server -c $conf"
for p in $players; do
    echo "player $p:  tarvolin --nats-url $scheme://HOST:$port --nats-user $p --nats-password-file $p.password${tls:+ --nats-ca-file ca.pem}"
done
echo "give each player their own DIR/players/PLAYER.password${tls:+ and DIR/tls/ca.pem} (never another's)"
if [ -n "$run" ]; then
    server=$(command -v nats-server || echo /usr/sbin/nats-server)
    exec "$server" -c "$conf"
fi
