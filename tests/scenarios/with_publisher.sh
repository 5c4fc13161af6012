#!/bin/sh
# Runs the game against the loopback publisher and checks what the publisher was asked.
#   with_publisher.sh SERVER FIXTURES WORKDIR [--answer NAME=FILE]... [--expect-request REGEX]...
#                     -- OVERRUN [ARGS...]
# The game gets --publisher-url, an API key, a descriptor address on the publisher (a
# links.json of its own; the other tables stay the shipped ones) and a fresh data folder in
# WORKDIR. Passes when the game exits 0 and every REGEX matches a logged request.
set -u
server=$1 fixtures=$2 work=$3
shift 3
answers=""
expects=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    case $1 in
        --answer) answers="$answers $2"; shift 2 ;;
        --expect-request) expects="$expects
$2"; shift 2 ;;
        *) echo "with_publisher.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ "${1:-}" = "--" ] && shift
rm -rf "$work"
mkdir -p "$work/tables" "$work/data"
log="$work/requests.log"
: > "$log"
# shellcheck disable=SC2086 # one word per answer
"$server" "$fixtures" "$log" $answers > "$work/server.out" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null' EXIT
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's/^port //p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "with_publisher.sh: the publisher did not start" >&2; exit 1; }
base="http://127.0.0.1:$port"
sed "s|{BASE}|$base|g" "$fixtures/links.json" > "$work/tables/links.json"
OVERRUN_DATA_DIR="$work/tables" OVERRUN_API_KEY=${OVERRUN_API_KEY:-Sc3nar1oK3ySc3nar1oK3yX} \
    "$@" --data-dir "$work/data" --publisher-url "$base"
rc=$?
[ $rc -eq 0 ] || { echo "with_publisher.sh: the game exited with $rc" >&2; exit $rc; }
status=0
printf '%s\n' "$expects" | while IFS= read -r re; do
    [ -z "$re" ] && continue
    if ! grep -Eq -- "$re" "$log"; then
        echo "with_publisher.sh: no request matched '$re'; the publisher saw:" >&2
        cat "$log" >&2
        exit 1
    fi
done || status=1
exit $status
