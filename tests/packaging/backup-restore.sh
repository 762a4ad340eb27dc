#!/usr/bin/env bash
# The backups of docs/operating.md, performed as written there: an SQLite backup and restore while
# players' data changes, and, when a PostgreSQL server is given (tools/with-postgres.sh), a
# pg_dump into a database restored with pg_restore, and /readyz answering 503 while that database
# takes no connections. The server is the build's peelora-server;
# `systemctl stop/start peelora-server` stand for stopping and starting it.
# usage: backup-restore.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build="$(cd "$1" && pwd)"
server_program="$build/peelora-server"

systemctl() {
  case "$1" in
    stop) stop_server ;;
    start) serve ;;
  esac
}
serve() {
  start_server "$server_program" --listen 127.0.0.1:0 --db "sqlite:$state/peelora-server.db"
}
call() {
  curl -s -X POST -H 'Content-Type: application/json' -d "{\"data\": $2}" "$server_url/us-east4/$1"
}
user_of() {
  call getUserByDeviceId "{\"userId\": \"$1\"}"
}

state="$scratch/state"
mkdir -p "$state"
serve
call createUser '{"username": "BackedUp1", "deviceId": "device-before"}' | grep -q CREATED || fail "createUser"

# --- as in docs/operating.md (state= there is /var/lib/peelora-server)
sqlite3 "$state/peelora-server.db" ".backup '$state/backup.db'"
sqlite3 "$state/peelora-server.db" "VACUUM INTO '$state/compact-backup.db'"
# ---

call createUser '{"username": "AfterBackup", "deviceId": "device-after"}' | grep -q CREATED || fail "createUser after"
[ "$(sqlite3 "$state/compact-backup.db" 'PRAGMA integrity_check')" = ok ] || fail "the compacted backup is damaged"

# --- as in docs/operating.md
systemctl stop peelora-server
rm -f "$state/peelora-server.db-wal" "$state/peelora-server.db-shm"
cp "$state/backup.db" "$state/peelora-server.db"
systemctl start peelora-server
# ---

user_of device-before | grep -q '"username":"BackedUp1"' || fail "the restored database lost the player"
[ "$(user_of device-after)" = '{"result":null}' ] || fail "the restore did not go back to the backup"
stop_server

if [ -z "${PEELORA_TEST_POSTGRES_URL:-}" ]; then
  echo "backup-restore: SQLite ok; PostgreSQL needs tools/with-postgres.sh" >&2
  [ -z "${PEELORA_TEST_REQUIRE_POSTGRES:-}" ] || fail "no PostgreSQL server"
  exit 0
fi
PEELORA_DB="$PEELORA_TEST_POSTGRES_URL"
start_server "$server_program" --listen 127.0.0.1:0 --db "$PEELORA_DB"
call createUser '{"username": "PgBackedUp", "deviceId": "device-pg"}' | grep -q -e CREATED -e USER_ALREADY_EXIST ||
  fail "createUser on PostgreSQL"
stop_server
restored="peelora_restored_$$"
psql -X -q -v ON_ERROR_STOP=1 "$PEELORA_DB" -c "DROP DATABASE IF EXISTS $restored" -c "CREATE DATABASE $restored" ||
  fail "cannot make the database to restore into"
PEELORA_RESTORED_DB="${PEELORA_DB%/*}/$restored"
cd "$scratch"

# --- as in docs/operating.md
pg_dump --format=custom --file=peelora.dump "$PEELORA_DB"
pg_restore --no-owner --dbname="$PEELORA_RESTORED_DB" peelora.dump
# ---

start_server "$server_program" --listen 127.0.0.1:0 --db "$PEELORA_RESTORED_DB"
user_of device-pg | grep -q '"username":"PgBackedUp"' || fail "the restored PostgreSQL database lost the player"

# /readyz follows the database: 503 while no connection can be had, 200 again once it can.
ready_becomes() {
  for _ in $(seq 1 100); do
    [ "$(http_status "$server_url/readyz")" = "$1" ] && return 0
    sleep 0.1
  done
  fail "/readyz did not become $1"
}
[ "$(http_status "$server_url/readyz")" = 200 ] || fail "/readyz before"
psql -X -q -v ON_ERROR_STOP=1 "$PEELORA_DB" -c "ALTER DATABASE $restored ALLOW_CONNECTIONS false" \
  -c "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '$restored'" >/dev/null
ready_becomes 503
psql -X -q -v ON_ERROR_STOP=1 "$PEELORA_DB" -c "ALTER DATABASE $restored ALLOW_CONNECTIONS true" >/dev/null
ready_becomes 200
stop_server
psql -X -q "$PEELORA_DB" -c "DROP DATABASE $restored" || true
echo "backup-restore: ok"
