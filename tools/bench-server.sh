#!/usr/bin/env bash
# Load benchmark of peelora-server on both stores, with Redis beside it as the reference for
# serving a top list. Prints a table of requests a second and p50/p99 latency.
#
#   bash tools/bench-server.sh [BUILD_DIR]        (default build-bench, configured as Release)
#
# For each store (SQLite, PostgreSQL) and each size (10,000, 100,000, 1,000,000 players) a fresh
# database is seeded directly through the store (peelora-bench-seed), a peelora-server is started
# on it, and wrk runs "weeklyTop100" at 64 keep-alive connections (and "addPointsToUser" at
# 100,000 players). redis-benchmark runs ZREVRANGE key 0 99 WITHSCORES on a sorted set of the
# same size with the same number of clients.
#
# Settings (environment): PEELORA_BENCH_SECONDS (measured seconds per run, default 10),
# PEELORA_BENCH_SIZES (default "10000 100000 1000000"), PEELORA_BENCH_STORES (default
# "sqlite postgresql"), PEELORA_BENCH_WRK_THREADS (default 4), PEELORA_BENCH_REDIS_REQUESTS
# (default 400000), PEELORA_BENCH_PG_POOL (pool_size of the server's PostgreSQL address; default
# the store's own), PEELORA_BENCH_SERVER_ARGS (more peelora-server options, e.g. "--threads 15"). A PostgreSQL cluster is started by tools/with-postgres.sh unless
# PEELORA_TEST_POSTGRES_URL names one; each size gets a schema of its own there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=${1:-build-bench}
seconds=${PEELORA_BENCH_SECONDS:-10}
sizes=${PEELORA_BENCH_SIZES:-"10000 100000 1000000"}
stores=${PEELORA_BENCH_STORES-"sqlite postgresql"}
wrk_threads=${PEELORA_BENCH_WRK_THREADS:-4}
redis_requests=${PEELORA_BENCH_REDIS_REQUESTS:-400000}
pg_pool=${PEELORA_BENCH_PG_POOL:-}
server_args=${PEELORA_BENCH_SERVER_ARGS:-}
connections=64

if [ -z "${PEELORA_BENCH_INNER:-}" ]; then
  bash tools/setup.sh test
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPEELORA_BENCH=ON
  fi
  cmake --build "$build" --target peelora-server peelora-bench-seed
  export PEELORA_BENCH_INNER=1
  case " $stores " in
    *" postgresql "*)
      if [ -z "${PEELORA_TEST_POSTGRES_URL:-}" ]; then
        # A benchmark cluster keeps PostgreSQL's durable defaults (fsync, synchronous_commit);
        # only its memory is raised so that a million players stay cached.
        export PEELORA_POSTGRES_OPTIONS="${PEELORA_POSTGRES_OPTIONS:--c shared_buffers=1GB}"
        exec bash tools/with-postgres.sh bash "$0" "$@"
      fi
      ;;
  esac
fi

server_bin="$root/$build/peelora-server"
seed_bin="$root/$build/bench/peelora-bench-seed"
lua="$root/bench/server/functions.lua"
for tool in wrk redis-server redis-benchmark redis-cli; do
  command -v "$tool" >/dev/null || { echo "bench-server: $tool is missing (bash tools/setup.sh test)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/peelora-bench.XXXXXX")
server_pid=""
redis_pid=""
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null && wait "$redis_pid" 2>/dev/null
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

results="$work/results"
: >"$results"

free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
}

# POSTs a body with plain bash (no curl needed) and prints the whole response.
http_post() {
  local port=$1 path=$2 body=$3
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'POST %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "$path" "$port" "${#body}" "$body" >&3
  cat <&3
  exec 3<&-
}

start_server() {
  local db=$1
  : >"$work/server.out"
  # shellcheck disable=SC2086  # the extra arguments are split into words on purpose
  "$server_bin" --listen 127.0.0.1:0 --db "$db" ${server_args} >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  for _ in $(seq 1 300); do
    if grep -q '^listening on http://' "$work/server.out"; then
      server_port=$(sed -n 's|^listening on http://[^:]*:\([0-9]*\).*|\1|p' "$work/server.out" | head -1)
      return
    fi
    if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  cat "$work/server.err" >&2
  echo "bench-server: peelora-server did not start on $db" >&2
  exit 1
}

stop_server() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# Checks that the function answers 200 with a result before it is measured: the text expect
# must occur at least count times in the reply.
smoke() {
  local fn=$1 body=$2 expect=$3 count=${4:-1}
  local reply
  reply=$(http_post "$server_port" "/us-east4/$fn" "$body")
  if ! grep -q '^HTTP/1.1 200' <<<"$reply" || [ "$(grep -o "$expect" <<<"$reply" | wc -l)" -lt "$count" ]; then
    echo "bench-server: $fn did not answer as expected:" >&2
    head -c 600 <<<"$reply" >&2
    echo >&2
    exit 1
  fi
}

run_wrk() {
  local store=$1 players=$2 fn=$3
  local url="http://127.0.0.1:$server_port"
  wrk -t"$wrk_threads" -c"$connections" -d2s -s "$lua" "$url" -- "$fn" "$players" >/dev/null
  local line
  line=$(wrk -t"$wrk_threads" -c"$connections" -d"${seconds}s" -s "$lua" "$url" -- "$fn" "$players" | grep '^RESULT')
  echo "$fn $store $players $line" >>"$results"
  echo "  $fn $store $players: $line"
}

bench_store() {
  local store=$1 players=$2 db
  case "$store" in
    sqlite)
      rm -f "$work"/bench.db*
      db="sqlite:$work/bench.db"
      ;;
    postgresql)
      local schema="peelora_bench_$players"
      PGOPTIONS="--client-min-messages=warning" psql -X -q "$PEELORA_TEST_POSTGRES_URL" -v ON_ERROR_STOP=1 \
        -c "DROP SCHEMA IF EXISTS $schema CASCADE" -c "CREATE SCHEMA $schema" >/dev/null
      local sep='?'
      [[ "$PEELORA_TEST_POSTGRES_URL" == *\?* ]] && sep='&'
      db="${PEELORA_TEST_POSTGRES_URL}${sep}options=-csearch_path%3D$schema"
      [ -n "$pg_pool" ] && db="$db&pool_size=$pg_pool"
      ;;
  esac
  echo "$store, $players players: seeding"
  "$seed_bin" --db "$db" --players "$players" | sed 's/^/  /'
  start_server "$db"
  smoke weeklyTop100 '{"data":{"userId":"bench-device-0"}}' '"username"' 100
  run_wrk "$store" "$players" weeklyTop100
  if [ "$players" = 100000 ]; then
    smoke addPointsToUser '{"data":{"userId":"bench-device-1","pointsToAdd":50,"pointsSource":"FREE-PLAY"}}' '"status"'
    run_wrk "$store" "$players" addPointsToUser
  fi
  stop_server
}

bench_redis() {
  local players=$1
  local port
  port=$(free_port)
  redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --dir "$work" \
    --logfile "$work/redis.log" &
  redis_pid=$!
  for _ in $(seq 1 100); do
    redis-cli -p "$port" PING >/dev/null 2>&1 && break
    sleep 0.1
  done
  # Scores from the same range as the seeded weekly points.
  redis-cli -p "$port" EVAL "math.randomseed(20240101)
    for i = 0, tonumber(ARGV[1]) - 1 do redis.call('ZADD', KEYS[1], math.random(1, 200000), 'benchplayer' .. i) end
    return redis.call('ZCARD', KEYS[1])" 1 weekly "$players" >/dev/null
  redis-benchmark -p "$port" -c "$connections" --threads "$wrk_threads" -n 20000 -q \
    ZREVRANGE weekly 0 99 WITHSCORES >/dev/null
  local csv
  csv=$(redis-benchmark -p "$port" -c "$connections" --threads "$wrk_threads" -n "$redis_requests" --csv \
    ZREVRANGE weekly 0 99 WITHSCORES | tail -1)
  # "test","rps","avg_latency_ms","min_latency_ms","p50_latency_ms","p95_latency_ms","p99_latency_ms","max_latency_ms"
  IFS=',' read -r _ rps _ _ p50 _ p99 max <<<"$(tr -d '"' <<<"$csv")"
  local line="RESULT requests=$redis_requests rps=${rps%.*} p50_ms=$p50 p99_ms=$p99 max_ms=$max non2xx=0 socket_errors=0"
  echo "ZREVRANGE redis $players $line" >>"$results"
  echo "  ZREVRANGE redis $players: $line"
  kill "$redis_pid" 2>/dev/null || true
  wait "$redis_pid" 2>/dev/null || true
  redis_pid=""
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "peelora-server benchmark: $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $connections connections, wrk threads $wrk_threads, ${seconds}s a run"
for players in $sizes; do
  for store in $stores; do
    bench_store "$store" "$players"
  done
  echo "redis, $players members"
  bench_redis "$players"
done

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
echo
printf '%-28s %-11s %9s %9s %9s %9s %8s\n' "operation" "store" "players" "req/s" "p50 ms" "p99 ms" "errors"
printf '%-28s %-11s %9s %9s %9s %9s %8s\n' "----------------------------" "-----------" "---------" "---------" "---------" "---------" "--------"
row() {
  local fn=$1 store=$2 players=$3 label=$4 rest
  rest=$(grep "^$fn $store $players " "$results" || true)
  [ -z "$rest" ] && return
  local errors=$(( $(field non2xx "$rest") + $(field socket_errors "$rest") ))
  printf '%-28s %-11s %9s %9s %9s %9s %8s\n' "$label" "$store" "$players" "$(field rps "$rest")" \
    "$(field p50_ms "$rest")" "$(field p99_ms "$rest")" "$errors"
}
# The top list of each size beside its reference, then the writes.
for players in $sizes; do
  for store in $stores; do row weeklyTop100 "$store" "$players" weeklyTop100; done
  row ZREVRANGE redis "$players" "ZREVRANGE 0 99 WITHSCORES"
done
for players in $sizes; do
  for store in $stores; do row addPointsToUser "$store" "$players" addPointsToUser; done
done
