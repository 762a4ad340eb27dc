#!/usr/bin/env bash
# Soak: the game plays games by itself (demo mode, headless) against a peelora-server that is
# killed with SIGKILL at random moments and started again, on the same port and database, while
# it plays. It passes when
#  - the game ends by itself with success: every game finished, and every error screen it met
#    was left through its Restart button once the server was back;
#  - every finished game's score has an outcome in the game's log: answered by the server, or not
#    added with the reason;
#  - no answered write is lost: the server's database holds at least the points of every score it
#    answered as added and the free-play games of every free-play score it answered, and no more
#    than that plus the scores whose answer never came (a write can land just before the kill
#    takes its answer away).
#
#   bash tools/soak.sh [--games N] [--kills K] [--outage SECONDS] [--build DIR] [--keep]
#
# --games: games to play (default 100); --kills: server kills during the run (default 12), spread
# over the games rather than over time, so that every kill comes while the game plays however fast
# its games go: all games but the last are shared out among the kills, and each kill comes in a
# random game of its share, at a random moment of it (any step of a game, the menus around it
# included), then keeps the server down for a random 0.5 to 3 s; --outage: one of the kills, at
# random, keeps the server down that long instead (default 35, longer than a round waits for its
# pictures, so the round gives them up and the restarts must fetch a new bundle; 0 for none);
# --build: the RelWithDebInfo build with the catalogue (default build/, as tools/play.sh makes it).
# The run is kept in a temporary folder, named at the end when the soak fails (or with --keep).
set -euo pipefail
cd "$(dirname "$0")/.."

games=100
kills_wanted=12
outage=35
build=build
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --games) games=$2; shift 2 ;;
    --kills) kills_wanted=$2; shift 2 ;;
    --outage) outage=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--games N] [--kills K] [--outage SECONDS] [--build DIR] [--keep]" >&2; exit 2 ;;
  esac
done
for number in "$games" "$kills_wanted" "$outage"; do
  [[ $number =~ ^[0-9]+$ ]] || { echo "soak: '$number' is not a whole number" >&2; exit 2; }
done

game_program=$build/peelora
server_program=$build/peelora-server
catalogue=$build/catalogue/catalogue.json
for file in "$game_program" "$server_program" "$catalogue"; do
  if [ ! -e "$file" ]; then
    echo "soak: $file is missing; build first (bash tools/play.sh --version builds everything)" >&2
    exit 1
  fi
done
for tool in curl sqlite3; do
  command -v "$tool" >/dev/null || { echo "soak: $tool is missing (bash tools/setup.sh test installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/peelora-soak.XXXXXX")
database=$work/server.sqlite
server_pid=""
game_pid=""
passed=0
cleanup() {
  if [ -n "$game_pid" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill -KILL "$server_pid" 2>/dev/null || true; fi
  if [ "$passed" -eq 1 ] && [ "$keep" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "soak: the run is kept in $work (game.out, data/peelora.log, server.log, server.sqlite)" >&2
  fi
}
trap cleanup EXIT
trap 'echo "soak: FAILED: the script itself failed at line $LINENO: $BASH_COMMAND" >&2' ERR

# The first start lets the system pick a free port; every restart takes the same one, as a
# server that comes back does.
listen=127.0.0.1:0
base=""
start_server() {
  : >"$work/server.out"
  "$server_program" --listen "$listen" --db "sqlite:$database" --catalogue "$catalogue" \
    >"$work/server.out" 2>>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 1 300); do
    if url=$(sed -n 's/^listening on \(http:.*\)$/\1/p' "$work/server.out") && [ -n "$url" ]; then
      base=$url
      listen=${url#http://}
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "soak: the server did not start on $listen (see $work/server.log)" >&2
  exit 1
}

call() {
  curl --silent --show-error --max-time 10 -H 'Content-Type: application/json' \
    --data "{\"data\":$2}" "$base/us-east4/$1"
}

# A random whole number from $1 to $2.
between() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }
# Tenths of a second as seconds, for sleep.
tenths() { echo "$(($1 / 10)).$(($1 % 10))"; }

start_server
# The player's account exists before the game starts, so that every game's points count.
mkdir -p "$work/data"
device=$(cat /proc/sys/kernel/random/uuid)
printf '%s\n' "$device" >"$work/data/device-id"
chmod 600 "$work/data/device-id"
created=$(call createUser "{\"username\":\"Soak$RANDOM$RANDOM\",\"deviceId\":\"$device\"}")
[[ $created == *'"CREATED"'* ]] || { echo "soak: could not create the player's account: $created" >&2; exit 1; }

echo "soak: $games games against $base, the server killed $kills_wanted times"
started=$SECONDS
"$game_program" --headless --autoplay "$games" --backend-url "$base" --data-dir "$work/data" >"$work/game.out" 2>&1 &
game_pid=$!

log=$work/data/peelora.log
game_running() { kill -0 "$game_pid" 2>/dev/null; }
# The games the game's log reports as finished so far.
games_finished() {
  if [ -e "$log" ]; then grep -c 'Autoplay: game [0-9]* finished with' "$log" || true; else echo 0; fi
}
# The clock in hundredths of a second.
now() { local micros=${EPOCHREALTIME/./}; echo $((10#$micros / 10000)); }
# Waits while the game plays until it has finished $1 games, or until the clock reads $2 when given.
wait_for_games() {
  while game_running && [ "$(games_finished)" -lt "$1" ]; do
    if [ $# -gt 1 ] && [ "$(now)" -ge "$2" ]; then return 0; fi
    sleep 0.05
  done
}

# Not the first kill, which comes while the demo may still be looking at the menus: later ones
# mostly find it in a round.
outage_kill=0
if [ "$outage" -gt 0 ] && [ "$kills_wanted" -gt 0 ]; then outage_kill=$(between $((kills_wanted > 1 ? 2 : 1)) "$kills_wanted"); fi
# Kill k (from 0) comes in game target + 1, the target drawn from its share of the games before the
# last, [k * shared / K, (k + 1) * shared / K).
shared=$((games > 1 ? games - 1 : 1))
start_time=$(now)
kills=0
while [ "$kills" -lt "$kills_wanted" ] && game_running; do
  first=$((kills * shared / kills_wanted))
  last=$(((kills + 1) * shared / kills_wanted - 1))
  target=$(between "$first" $((last > first ? last : first)))
  wait_for_games "$target"
  game_running || break
  # A random moment of that game: up to as long as a game has taken so far (up to 5 s while the
  # first is played), sooner when the game ends first.
  done_games=$(games_finished)
  game_length=500
  [ "$done_games" -gt 0 ] && game_length=$((($(now) - start_time) / done_games))
  wait_for_games $((target + 1)) $(($(now) + RANDOM % (game_length > 0 ? game_length : 1)))
  game_running || break
  kill -KILL "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  kills=$((kills + 1))
  down=$(tenths "$(between 5 30)")
  [ "$kills" -eq "$outage_kill" ] && down=$outage
  echo "soak: server killed ($kills of $kills_wanted) with $(games_finished) of $games games finished, after $((SECONDS - started)) s, down for $down s"
  sleep "$down"
  start_server
done
set +e
wait "$game_pid"
game_rc=$?
set -e
game_pid=""
# A graceful stop, so the database is read as the server left it.
kill -TERM "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""

failures=()
[ "$kills" -eq "$kills_wanted" ] ||
  failures+=("the games were over after $kills of $kills_wanted server kills: ask for fewer kills or more games")
[ "$game_rc" -eq 0 ] || failures+=("the game ended with exit status $game_rc (its log: $log)")
if grep -q 'Autoplay: stuck in' "$log"; then
  failures+=("a game got stuck: $(grep -m1 'Autoplay: stuck in' "$log")")
fi
finished=$(grep -c 'Autoplay: game [0-9]* finished with' "$log" || true)
[ "$finished" -eq "$games" ] || failures+=("$finished of $games games finished: $((games - finished)) unaccounted for")
errors=$(grep -c 'Autoplay: the error screen came up' "$log" || true)
restarts=$(grep -c 'Autoplay: restarted' "$log" || true)
[ "$errors" -eq "$restarts" ] || failures+=("$errors error screens came up but only $restarts were left through Restart")

# Each finished game sent its score once, games in order; the n-th score outcome of the log is
# the n-th game's (its answer may be logged just before or after the game's own line). A score
# not added names its points, which must be its game's.
read -r answered_points answered_free unanswered unanswered_points unanswered_free outcomes mismatch < <(awk '
  BEGIN { games = 0; outcomes = 0 }  # numbers from the start: an unset one indexes as ""
  /Autoplay: game [0-9]+ finished with [0-9]+ points/ {
    for (i = 1; i <= NF; i++) if ($i == "with") { points[games] = $(i + 1); break }
    free[games++] = ($0 ~ /in free play/) ? 1 : 0
    next
  }
  /Score send to the server/ { added[outcomes++] = ($0 ~ /"status":"OK_ADDED"/) ? 1 : 0; next }
  /Score of [0-9]+ points not added: / {
    for (i = 1; i <= NF; i++) if ($i == "of") { sent[outcomes] = $(i + 1); break }
    added[outcomes++] = -1
  }
  END {
    for (n = 0; n < outcomes; n++) {
      if (added[n] == 1) okPoints += points[n]
      if (added[n] >= 0) answeredFree += free[n]
      if (added[n] == -1) {
        lost++; lostPoints += points[n]; lostFree += free[n]
        if (sent[n] != points[n] && mismatch == "") mismatch = n + 1
      }
    }
    printf "%d %d %d %d %d %d %s\n", okPoints, answeredFree, lost, lostPoints, lostFree, outcomes, (mismatch == "" ? "-" : mismatch)
  }' "$log")
[ "$outcomes" -eq "$finished" ] || failures+=("$outcomes score outcomes logged for $finished finished games")
[ "$mismatch" = "-" ] || failures+=("the score outcomes are out of step with the games from game $mismatch on")

# Everything the server holds for the player, over every week and day the run touched.
user_id=$(sqlite3 "$database" "SELECT id FROM users WHERE device_id = '$device'")
held_points=$(sqlite3 "$database" "SELECT COALESCE(SUM(points), 0) FROM weekly_points WHERE user_id = $user_id")
held_free=$(sqlite3 "$database" "SELECT COALESCE(SUM(games), 0) FROM free_play_days WHERE user_id = $user_id")
[ "$held_points" -ge "$answered_points" ] ||
  failures+=("the server holds $held_points points, less than the $answered_points it answered as added: an answered write was lost")
[ "$held_points" -le $((answered_points + unanswered_points)) ] ||
  failures+=("the server holds $held_points points, more than the $((answered_points + unanswered_points)) the games sent")
[ "$held_free" -ge "$answered_free" ] ||
  failures+=("the server counts $held_free free-play games, fewer than the $answered_free it answered: an answered write was lost")
[ "$held_free" -le $((answered_free + unanswered_free)) ] ||
  failures+=("the server counts $held_free free-play games, more than the $((answered_free + unanswered_free)) the games sent")

given_up=$(grep -c 'Picture given up' "$log" || true)
echo "soak: $finished of $games games finished in $((SECONDS - started)) s, $kills server kills," \
  "$errors error screens left through Restart, $given_up pictures given up"
echo "soak: $((outcomes - unanswered)) scores answered ($answered_points points added, $answered_free free-play games)," \
  "$unanswered unanswered ($unanswered_points points); the server holds $held_points points and $held_free free-play games"
if [ ${#failures[@]} -gt 0 ]; then
  printf 'soak: FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
passed=1
echo "soak: passed"
