# Shared by the packaging tests: a scratch folder removed at exit, and a server started in the
# background whose address is read from its first line.
set -euo pipefail

scratch="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_server PROGRAM ARGS...: sets server_url from "listening on URL".
start_server() {
  local out="$scratch/server.out"
  "$@" >"$out" 2>"$scratch/server.err" &
  server_pid=$!
  for _ in $(seq 1 100); do
    if grep -q '^listening on ' "$out"; then
      server_url="$(sed -n "s/^listening on //p" "$out")"
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || { cat "$scratch/server.err" >&2; fail "the server stopped: $*"; }
    sleep 0.1
  done
  fail "the server did not start: $*"
}

stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || { cat "$scratch/server.err" >&2; fail "the server did not stop cleanly"; }
  server_pid=""
}

# http_status URL: the status code of a GET.
http_status() {
  curl -s -o /dev/null -w '%{http_code}' "$1"
}
