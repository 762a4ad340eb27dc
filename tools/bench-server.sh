#!/usr/bin/env bash
# Load benchmark of peelora-server on both stores, with Redis beside it as the reference for
# serving a top list. Prints a table of requests a second, latency and CPU time.
#
#   bash tools/bench-server.sh [BUILD_DIR]        (default build-bench, configured as Release)
#
# For each size (10,000 and 1,000,000 players), each data set ("uniform": points spread over
# 1 .. 200,000; "tied": everyone at 1,000 points, as in a week's first hours) and each store
# (SQLite, PostgreSQL) a fresh database is seeded directly through the store (peelora-bench-seed)
# and a peelora-server is started on it. wrk then runs, at 64 keep-alive connections:
#   read      "weeklyTop100" alone;
#   mix       90 % "weeklyTop100" and 10 % "addPointsToUser", while a probe of its own (wrk,
#             2 connections) sends only "weeklyTop100" and reports the reads' latency;
#   write     "addPointsToUser" alone (durable writes; uniform data only).
# Redis gets the same: a sorted set of the same size and data, ZREVRANGE weekly 0 99 WITHSCORES
# alone, and 90 % ZREVRANGE with 10 % ZINCRBY beside a probe (peelora-bench-redis-mix). The server
# runs twice on each seeded database, before and after Redis (rounds 1 and 2), so that a change
# in the machine's load between the runs shows in our figures rather than tilting the comparison.
# Before each mixed and write run a probe times 4 KiB writes that wait for the disk (O_DSYNC) on
# the database's file system: a durable write cannot be answered faster than that.
# For each run the CPU time of the server (and of PostgreSQL's processes) or of redis-server
# is taken from /proc, giving reads per CPU-second. The server's memory (VmRSS) is read after
# the mixed run. The server and its database run on the CPUs of PEELORA_BENCH_SERVER_CPUS, the
# load generator on PEELORA_BENCH_LOAD_CPUS and the probe on PEELORA_BENCH_PROBE_CPUS (taskset).
#
# Settings (environment): PEELORA_BENCH_SECONDS (measured seconds per run, default 10),
# PEELORA_BENCH_SIZES (default "10000 1000000"), PEELORA_BENCH_DATA (default "uniform tied"),
# PEELORA_BENCH_STORES (default "sqlite postgresql"), PEELORA_BENCH_WRK_THREADS (default 4),
# PEELORA_BENCH_PG_POOL (pool_size of the server's PostgreSQL address; default the store's own),
# PEELORA_BENCH_SERVER_ARGS (more peelora-server options, e.g. "--threads 15"),
# PEELORA_BENCH_SERVER (the peelora-server program measured, default BUILD_DIR's: a copy of an
# older build, to compare old and new back to back),
# PEELORA_BENCH_SERVER_CPUS / _LOAD_CPUS / _PROBE_CPUS (default: all but the last 5 processors,
# 4 of those 5, the last one), PEELORA_BENCH_MEMORY_SECONDS (when set: one more mixed run of
# that length on SQLite at the largest size, the server's memory sampled every
# PEELORA_BENCH_MEMORY_INTERVAL seconds, default 5).
# PEELORA_BENCH_CONSOLE (default "1000000"; empty: none): player counts at which the operator
# console's overview and weeks routes are timed on their own (bench_console below);
# PEELORA_BENCH_SIZES="" leaves only those.
# A PostgreSQL cluster is started by tools/with-postgres.sh unless PEELORA_TEST_POSTGRES_URL
# names one; each run gets a schema of its own there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=${1:-build-bench}
seconds=${PEELORA_BENCH_SECONDS:-10}
sizes=${PEELORA_BENCH_SIZES-"10000 1000000"}
datasets=${PEELORA_BENCH_DATA:-"uniform tied"}
stores=${PEELORA_BENCH_STORES-"sqlite postgresql"}
wrk_threads=${PEELORA_BENCH_WRK_THREADS:-4}
pg_pool=${PEELORA_BENCH_PG_POOL:-}
server_args=${PEELORA_BENCH_SERVER_ARGS:-}
memory_seconds=${PEELORA_BENCH_MEMORY_SECONDS:-}
memory_interval=${PEELORA_BENCH_MEMORY_INTERVAL:-5}
console_sizes=${PEELORA_BENCH_CONSOLE-"1000000"}
cpus=$(nproc --all)  # all processors, also when started under taskset
server_cpus=${PEELORA_BENCH_SERVER_CPUS:-0-$((cpus - 6))}
load_cpus=${PEELORA_BENCH_LOAD_CPUS:-$((cpus - 5))-$((cpus - 2))}
probe_cpus=${PEELORA_BENCH_PROBE_CPUS:-$((cpus - 1))}
connections=64
probe_connections=2

if [ -z "${PEELORA_BENCH_INNER:-}" ]; then
  bash tools/setup.sh test
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPEELORA_BENCH=ON
  fi
  cmake --build "$build" --target peelora-server peelora-bench-seed peelora-bench-redis-mix
  export PEELORA_BENCH_INNER=1
  case " $stores " in
    *" postgresql "*)
      if [ -z "${PEELORA_TEST_POSTGRES_URL:-}" ]; then
        # A benchmark cluster keeps PostgreSQL's durable defaults (fsync, synchronous_commit);
        # only its memory is raised so that a million players stay cached. It runs on the
        # server's processors.
        export PEELORA_POSTGRES_OPTIONS="${PEELORA_POSTGRES_OPTIONS:--c shared_buffers=1GB}"
        exec taskset -c "$server_cpus" bash tools/with-postgres.sh bash "$0" "$@"
      fi
      ;;
  esac
fi

server_bin=${PEELORA_BENCH_SERVER:-"$root/$build/peelora-server"}
seed_bin="$root/$build/bench/peelora-bench-seed"
redis_mix_bin="$root/$build/bench/peelora-bench-redis-mix"
lua="$root/bench/server/functions.lua"
for tool in wrk redis-server redis-cli taskset; do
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
ticks_per_second=$(getconf CLK_TCK)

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

load_average() { cut -d' ' -f1 /proc/loadavg; }

# Milliseconds a 4 KiB write takes when it waits for the disk (O_DSYNC, over a file already
# written, as the write-ahead log is once it has started again), averaged over 100 writes.
disk_flush_ms() {
  local probe="$work/flush.probe" copied
  dd if=/dev/zero of="$probe" bs=4k count=100 status=none
  copied=$(LC_ALL=C dd if=/dev/zero of="$probe" bs=4k count=100 oflag=dsync conv=notrunc 2>&1 | tail -1)
  rm -f "$probe"
  awk -v s="$(sed -n 's/.* copied, \([0-9.e-]*\) s,.*/\1/p' <<<"$copied")" 'BEGIN { printf "%.2f", s * 1000 / 100 }'
}

# CPU time in clock ticks used so far by the processes given (user + system, with their
# finished children).
cpu_ticks() {
  local total=0 pid fields
  for pid in "$@"; do
    [ -r "/proc/$pid/stat" ] || continue
    fields=$(sed 's/^.*) //' "/proc/$pid/stat")
    read -r _ _ _ _ _ _ _ _ _ _ _ utime stime cutime cstime _ <<<"$fields"
    total=$((total + utime + stime + cutime + cstime))
  done
  echo "$total"
}

# The processes whose CPU time counts for a run: the server, and over PostgreSQL the cluster
# it talks to, that is its postmaster and the postmaster's children (backends, checkpointer,
# background writer, WAL writer, autovacuum). The postmaster is the parent of the cluster's
# own checkpointer, looked up once (before any measured run), so no other program's process
# is taken for it. The list is taken again at a run's end, so that a process the cluster started
# during the run (an autovacuum worker) counts too; one that ended during it counts through the
# postmaster's children's time.
postmaster=""
find_postmaster() {
  local checkpointer
  checkpointer=$(psql -X -At "$PEELORA_TEST_POSTGRES_URL" \
    -c "SELECT pid FROM pg_stat_activity WHERE backend_type = 'checkpointer'")
  # A cluster on another machine has no processes here to count.
  [ "$(cat "/proc/$checkpointer/comm" 2>/dev/null)" = postgres ] || return 0
  postmaster=$(sed -n 's/^PPid:[[:space:]]*//p' "/proc/$checkpointer/status")
}
measured_pids() {
  echo "$server_pid"
  if [ "$1" = postgresql ] && [ -n "$postmaster" ]; then
    echo "$postmaster"
    ps -o pid= --ppid "$postmaster" | tr -d " "
  fi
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

# The server answers at once and fills its player caches from the store beside it (about 2 s at a
# million players); the runs measure it once that is done, as it runs for the rest of its life.
wait_for_player_caches() {
  for _ in $(seq 1 1200); do
    grep -q 'player caches: ' "$work/server.err" && return
    kill -0 "$server_pid" 2>/dev/null || return
    sleep 0.1
  done
}

start_server() {
  local db=$1
  : >"$work/server.out"
  # shellcheck disable=SC2086  # the extra arguments are split into words on purpose
  taskset -c "$server_cpus" "$server_bin" --listen 127.0.0.1:0 --db "$db" ${server_args} \
    >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  for _ in $(seq 1 600); do
    if grep -q '^listening on http://' "$work/server.out"; then
      server_port=$(sed -n 's|^listening on http://[^:]*:\([0-9]*\).*|\1|p' "$work/server.out" | head -1)
      wait_for_player_caches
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

server_memory_mb() { echo $(( $(sed -n 's/^VmRSS:[^0-9]*\([0-9]*\).*/\1/p' "/proc/$server_pid/status") / 1024 )); }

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

wrk_run() {
  local cpus=$1 threads=$2 clients=$3 duration=$4 fn=$5 players=$6
  taskset -c "$cpus" wrk -t"$threads" -c"$clients" -d"${duration}s" -s "$lua" "http://127.0.0.1:$server_port" \
    -- "$fn" "$players"
}

# Records one result line: KIND STORE DATA PLAYERS key=value...
record() {
  echo "$*" >>"$results"
  echo "  $*"
}

# One measured run of the server: mode read, mix or write, in round 1 or 2.
run_server() {
  local store=$1 data=$2 players=$3 mode=$4 round=$5 duration=$seconds
  local fn=$mode pids before after load_before line probe="" memory="" flush=""
  [ "$mode" = read ] && fn=weeklyTop100
  [ "$mode" = write ] && fn=addPointsToUser
  if [ "$store" = postgresql ] && [ -z "$postmaster" ]; then find_postmaster; fi
  wrk_run "$load_cpus" "$wrk_threads" "$connections" 2 "$fn" "$players" >/dev/null
  [ "$mode" != read ] && flush="flush_ms=$(disk_flush_ms)"
  load_before=$(load_average)
  mapfile -t pids < <(measured_pids "$store")
  before=$(cpu_ticks "${pids[@]}")
  if [ "$mode" = mix ]; then
    wrk_run "$probe_cpus" 1 "$probe_connections" "$duration" weeklyTop100 "$players" >"$work/probe.out" &
    local probe_pid=$!
    line=$(wrk_run "$load_cpus" "$wrk_threads" "$connections" "$duration" mix "$players" | grep '^RESULT')
    wait "$probe_pid"
    probe=$(grep '^RESULT' "$work/probe.out" | sed 's/^RESULT //; s/\([a-z0-9_]*\)=/probe_\1=/g')
    memory="memory_mb=$(server_memory_mb)"
  else
    line=$(wrk_run "$load_cpus" "$wrk_threads" "$connections" "$duration" "$fn" "$players" | grep '^RESULT')
  fi
  mapfile -t pids < <({ printf '%s\n' "${pids[@]}"; measured_pids "$store"; } | sort -u)
  after=$(cpu_ticks "${pids[@]}")
  record "$mode $store $data $players r$round ${line#RESULT } $probe $memory $flush" \
    "cpu_s=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }')" \
    "load=$load_before-$(load_average)"
}

declare -A db_of
seed_database() {
  local store=$1 data=$2 players=$3 db
  case "$store" in
    sqlite)
      rm -f "$work"/bench.db*
      db="sqlite:$work/bench.db"
      ;;
    postgresql)
      local schema="peelora_bench_${data}_$players"
      PGOPTIONS="--client-min-messages=warning" psql -X -q "$PEELORA_TEST_POSTGRES_URL" -v ON_ERROR_STOP=1 \
        -c "DROP SCHEMA IF EXISTS $schema CASCADE" -c "CREATE SCHEMA $schema" >/dev/null
      local sep='?'
      [[ "$PEELORA_TEST_POSTGRES_URL" == *\?* ]] && sep='&'
      db="${PEELORA_TEST_POSTGRES_URL}${sep}options=-csearch_path%3D$schema"
      [ -n "$pg_pool" ] && db="$db&pool_size=$pg_pool"
      ;;
  esac
  echo "$store, $players players ($data): seeding"
  taskset -c "$server_cpus" "$seed_bin" --db "$db" --players "$players" --data "$data" | sed 's/^/  /'
  # The seeded file's pages are flushed now rather than during the measured runs.
  sync
  db_of[$store]=$db
}

# One round of the server on the store's seeded database; the second round starts a fresh
# server on the database as the first round left it.
bench_store() {
  local store=$1 data=$2 players=$3 round=$4
  echo "$store, $players players ($data): round $round"
  start_server "${db_of[$store]}"
  smoke weeklyTop100 '{"data":{"userId":"bench-device-0"}}' '"username"' 100
  smoke addPointsToUser '{"data":{"userId":"bench-device-1","pointsToAdd":50,"pointsSource":"FREE-PLAY"}}' '"status"'
  run_server "$store" "$data" "$players" read "$round"
  run_server "$store" "$data" "$players" mix "$round"
  if [ "$data" = uniform ]; then run_server "$store" "$data" "$players" write "$round"; fi
  stop_server
}

# A longer mixed run on SQLite, sampling the server's memory, to show that it stays flat.
bench_memory() {
  local players=$1 load_before
  seed_database sqlite uniform "$players"
  start_server "${db_of[sqlite]}"
  echo "sqlite, $players players: mixed load for ${memory_seconds}s, memory every ${memory_interval}s"
  load_before=$(load_average)
  wrk_run "$load_cpus" "$wrk_threads" "$connections" "$memory_seconds" mix "$players" >"$work/long.out" &
  local load_pid=$! samples=""
  while kill -0 "$load_pid" 2>/dev/null; do
    samples="$samples${samples:+,}$(server_memory_mb)"
    sleep "$memory_interval"
  done
  wait "$load_pid"
  record "memory sqlite uniform $players r1 $(grep '^RESULT' "$work/long.out" | sed 's/^RESULT //')" \
    "memory_samples_mb=$samples interval_s=$memory_interval load=$load_before-$(load_average)"
  stop_server
}

# The memory samples in short: first, lowest, highest and last, and the range after the first
# minute and over the last half of the run, which a flat memory keeps within a few megabytes.
memory_summary() {
  tr ',' '\n' <<<"$1" | awk -v step="$2" '
    { mb[NR] = $1 }
    END {
      lo = hi = mb[1]
      for (i = 1; i <= NR; i++) { if (mb[i] < lo) lo = mb[i]; if (mb[i] > hi) hi = mb[i] }
      printf "%d samples every %d s: first %d MB, lowest %d, highest %d, last %d", NR, step, mb[1], lo, hi, mb[NR]
      range(int(60 / step) + 1, NR, "after the first minute")
      range(int(NR / 2) + 1, NR, "over the last half")
      printf "\n"
    }
    function range(from, to, what,   i, l, h) {
      if (from > to) return
      l = h = mb[from]
      for (i = from; i <= to; i++) { if (mb[i] < l) l = mb[i]; if (mb[i] > h) h = mb[i] }
      printf "; %s %d..%d MB", what, l, h
    }'
}

# ---- The operator console: its overview and weeks routes, one operator (one connection, no
# other load) over a seeded store with 30 days of games: each day 1 in 20 players plays 1 to 10
# free-play games and 1 in 50 finishes the daily challenge. Times the first overview (which
# reads the 30 days) and then each route with wrk and bench/server/console.lua.
console_secret=00000000-0000-4000-8000-000000000000-00000000-0000-4000-8000-000000000001

seed_console_days() {
  local db=$1
  case "$db" in
    sqlite:*)
      sqlite3 "${db#sqlite:}" "
        WITH RECURSIVE ago(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM ago WHERE n < 29),
          today(day) AS (SELECT CAST(strftime('%s', 'now') AS INTEGER) / 86400)
        INSERT OR IGNORE INTO free_play_days (user_id, day, games)
          SELECT u.id, today.day - ago.n, 1 + u.id % 10 FROM users u, ago, today WHERE (u.id + ago.n) % 20 = 0;
        WITH RECURSIVE ago(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM ago WHERE n < 29),
          today(day) AS (SELECT CAST(strftime('%s', 'now') AS INTEGER) / 86400)
        INSERT OR IGNORE INTO challenge_points (user_id, day, points, added_at)
          SELECT u.id, today.day - ago.n, 500, (today.day - ago.n) * 86400000 + 3600000
          FROM users u, ago, today WHERE (u.id + ago.n) % 50 = 0;"
      ;;
    *)
      PGOPTIONS="--client-min-messages=warning" psql -X -q "$db" -v ON_ERROR_STOP=1 -c "
        INSERT INTO free_play_days (user_id, day, games)
          SELECT u.id, floor(extract(epoch FROM now()) / 86400)::bigint - n, 1 + u.id % 10
          FROM users u, generate_series(0, 29) n WHERE (u.id + n) % 20 = 0 ON CONFLICT DO NOTHING;
        INSERT INTO challenge_points (user_id, day, points, added_at)
          SELECT u.id, floor(extract(epoch FROM now()) / 86400)::bigint - n, 500,
            (floor(extract(epoch FROM now()) / 86400)::bigint - n) * 86400000 + 3600000
          FROM users u, generate_series(0, 29) n WHERE (u.id + n) % 50 = 0 ON CONFLICT DO NOTHING;
        ANALYZE;" >/dev/null
      ;;
  esac
}

# GETs a path with plain bash and prints the whole response.
http_get() {
  local port=$1 path=$2 cookie=$3
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nCookie: %s\r\nConnection: close\r\n\r\n' "$path" "$port" "$cookie" >&3
  cat <&3
  exec 3<&-
}

bench_console() {
  local store=$1 players=$2 cookie week started reply
  seed_database "$store" uniform "$players"
  echo "$store, $players players: 30 days of games for the console"
  seed_console_days "${db_of[$store]}"
  PEELORA_ADMIN_SECRET=$console_secret start_server "${db_of[$store]}"
  cookie=$(http_post "$server_port" /console/api/session "{\"secret\":\"$console_secret\"}" |
    sed -n 's/^Set-Cookie: \([^;]*\);.*/\1/p')
  [ -n "$cookie" ] || { echo "bench-server: the console refused the sign-in" >&2; exit 1; }
  started=$(date +%s%N)
  reply=$(http_get "$server_port" /console/api/overview "$cookie")
  grep -q '^HTTP/1.1 200' <<<"$reply" || { echo "bench-server: overview: ${reply:0:300}" >&2; exit 1; }
  record "console $store overview-first $players ms=$(( ($(date +%s%N) - started) / 1000000 ))"
  week=$(sed -n 's/.*"runningWeek":{"week":\([0-9]*\).*/\1/p' <<<"$(http_get "$server_port" /console/api/weeks "$cookie")")
  local route
  for route in "overview|/console/api/overview" "weeks|/console/api/weeks" \
    "standings|/console/api/weeks/$week/standings?offset=OFFSET&limit=50" \
    "standings-top|/console/api/weeks/$week/standings?limit=50" \
    "search|/console/api/weeks/$week/standings?search=benchplayer4242&limit=50"; do
    taskset -c "$load_cpus" wrk -t1 -c1 -d"${seconds}s" -s "$root/bench/server/console.lua" \
      "http://127.0.0.1:$server_port" -- "$cookie" "${route#*|}" $((players - 50)) >"$work/console.out"
    record "console $store ${route%%|*} $players $(grep '^RESULT' "$work/console.out" | sed 's/^RESULT //')"
  done
  stop_server
}

start_redis() {
  local port
  port=$(free_port)
  taskset -c "$server_cpus" redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --dir "$work" \
    --logfile "$work/redis.log" &
  redis_pid=$!
  for _ in $(seq 1 100); do
    redis-cli -p "$port" PING >/dev/null 2>&1 && break
    sleep 0.1
  done
  redis_port=$port
}

stop_redis() {
  kill "$redis_pid" 2>/dev/null || true
  wait "$redis_pid" 2>/dev/null || true
  redis_pid=""
}

# One measured run of Redis: mode read or mix (with a probe).
run_redis() {
  local data=$1 players=$2 mode=$3
  local percent=0 before after load_before line probe=""
  [ "$mode" = mix ] && percent=10
  taskset -c "$load_cpus" "$redis_mix_bin" --port "$redis_port" --players "$players" --connections "$connections" \
    --seconds 2 --write-percent "$percent" >/dev/null
  load_before=$(load_average)
  before=$(cpu_ticks "$redis_pid")
  if [ "$mode" = mix ]; then
    taskset -c "$probe_cpus" "$redis_mix_bin" --port "$redis_port" --players "$players" \
      --connections "$probe_connections" --seconds "$seconds" --write-percent 0 >"$work/probe.out" &
    local probe_pid=$!
  fi
  line=$(taskset -c "$load_cpus" "$redis_mix_bin" --port "$redis_port" --players "$players" \
    --connections "$connections" --seconds "$seconds" --write-percent "$percent")
  if [ "$mode" = mix ]; then
    wait "$probe_pid"
    probe=$(grep '^RESULT' "$work/probe.out" | sed 's/^RESULT //; s/\([a-z0-9_]*\)=/probe_\1=/g')
  fi
  after=$(cpu_ticks "$redis_pid")
  record "$mode redis $data $players r1 ${line#RESULT } $probe" \
    "cpu_s=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }')" \
    "load=$load_before-$(load_average)"
}

bench_redis() {
  local data=$1 players=$2
  echo "redis, $players members ($data)"
  start_redis
  # Scores from the same range as the seeded weekly points, or all the same.
  redis-cli -p "$redis_port" EVAL "math.randomseed(20240101)
    for i = 0, tonumber(ARGV[1]) - 1 do
      local score = 1000
      if ARGV[2] == 'uniform' then score = math.random(1, 200000) end
      redis.call('ZADD', KEYS[1], score, 'benchplayer' .. i)
    end
    return redis.call('ZCARD', KEYS[1])" 1 weekly "$players" "$data" >/dev/null
  run_redis "$data" "$players" read
  run_redis "$data" "$players" mix
  stop_redis
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "peelora-server benchmark: $cpus CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $connections connections, wrk threads $wrk_threads, ${seconds}s a run"
echo "CPUs: server and database $server_cpus, load $load_cpus, probe $probe_cpus"
for players in $sizes; do
  for data in $datasets; do
    for store in $stores; do
      seed_database "$store" "$data" "$players"
    done
    for store in $stores; do
      bench_store "$store" "$data" "$players" 1
    done
    bench_redis "$data" "$players"
    for store in $stores; do
      bench_store "$store" "$data" "$players" 2
    done
  done
done
for players in $console_sizes; do
  for store in $stores; do
    bench_console "$store" "$players"
  done
done
if [ -n "$memory_seconds" ]; then
  bench_memory "$(tr ' ' '\n' <<<"$sizes" | sort -n | tail -1)"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
per_cpu() { awk -v r="$1" -v s="$2" -v c="$3" 'BEGIN { if (c > 0) printf "%.0f", r * s / c; else print "-" }'; }

echo
printf '%-6s %-10s %-8s %8s %2s %9s %8s %8s %9s %8s %8s %9s %6s %6s %7s %s\n' mode store data players rd "reads/s" "p50 ms" \
  "p99 ms" "writes/s" "probe50" "probe99" "reads/cpu" "MB" flush errors load
for players in $sizes; do
  for data in $datasets; do
    for store in $stores redis; do
      for round in 1 2; do
        for mode in read mix write; do
          rest=$(grep "^$mode $store $data $players r$round " "$results" || true)
          [ -z "$rest" ] && continue
          reads=$(field read_rps "$rest")
          writes=$(field write_rps "$rest")
          [ "$mode" = write ] && reads=0
          [ "$mode" = read ] && writes=0
          errors=$(( $(field non2xx "$rest") + $(field socket_errors "$rest") ))
          printf '%-6s %-10s %-8s %8s %2s %9s %8s %8s %9s %8s %8s %9s %6s %6s %7s %s\n' "$mode" "$store" "$data" "$players" \
            "$round" "$reads" "$(field p50_ms "$rest")" "$(field p99_ms "$rest")" "$writes" \
            "$(field probe_p50_ms "$rest")" "$(field probe_p99_ms "$rest")" \
            "$(per_cpu "$reads" "$(field seconds "$rest")" "$(field cpu_s "$rest")")" \
            "$(field memory_mb "$rest")" "$(field flush_ms "$rest")" "$errors" "$(field load "$rest")"
        done
      done
    done
    # The marks of the mixed load, per round: reads against Redis's mixed reads and against the
    # same round's read-only rate, reads per CPU-second against Redis's.
    redis_mix=$(grep "^mix redis $data $players r1 " "$results" || true)
    redis_per_cpu=$(per_cpu "$(field read_rps "$redis_mix")" "$(field seconds "$redis_mix")" "$(field cpu_s "$redis_mix")")
    for store in $stores; do
      for round in 1 2; do
        mix=$(grep "^mix $store $data $players r$round " "$results" || true)
        read_only=$(grep "^read $store $data $players r$round " "$results" || true)
        [ -z "$mix" ] && continue
        mix_per_cpu=$(per_cpu "$(field read_rps "$mix")" "$(field seconds "$mix")" "$(field cpu_s "$mix")")
        echo "  $store $data $players round $round mixed: $(ratio "$(field read_rps "$mix")" "$(field read_rps "$redis_mix")")x Redis's mixed reads," \
          "$(ratio "$(field read_rps "$mix")" "$(field read_rps "$read_only")")x its own read-only rate," \
          "probe p99 $(field probe_p99_ms "$mix") ms, reads per CPU-second $(ratio "$mix_per_cpu" "$redis_per_cpu")x Redis's"
      done
    done
  done
done
while read -r line; do
  echo "  memory at $(cut -d' ' -f4 <<<"$line") players, mixed load for $(field seconds "$line") s:" \
    "$(memory_summary "$(field memory_samples_mb "$line")" "$(field interval_s "$line")"), load $(field load "$line")"
done < <(grep '^memory ' "$results" || true)
if grep -q '^console ' "$results"; then
  echo
  echo "operator console, one connection (first overview: ms; the rest: requests/s, p50 and p99 ms):"
  grep '^console ' "$results" | sed 's/^console /  /'
fi
