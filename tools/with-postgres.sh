#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster on loopback; its address is in
# PEELORA_TEST_POSTGRES_URL. The cluster is removed when the command ends, also when it fails
# or is interrupted.
#
#   bash tools/with-postgres.sh ctest --test-dir build
#
# PostgreSQL refuses to run as root, so under root the cluster belongs to the `postgres` user
# (made by Debian's postgresql package) and its programs run through runuser.
# The cluster listens on 127.0.0.1 only, on a free port, with a random password for the role
# "peelora" (scram-sha-256); the database is "peelora".
# PEELORA_POSTGRES_OPTIONS adds server settings, e.g. "-c fsync=off" for a faster test run.
# When PEELORA_TEST_POSTGRES_URL is already set, that server is used and none is started.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

if [ -n "${PEELORA_TEST_POSTGRES_URL:-}" ]; then
  exec "$@"
fi

find_bindir() {
  local dir
  if [ -x /usr/lib/postgresql/15/bin/initdb ]; then
    echo /usr/lib/postgresql/15/bin
    return
  fi
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$dir/initdb" ]; then
      echo "$dir"
      return
    fi
  done
  if command -v pg_config >/dev/null && [ -x "$(pg_config --bindir)/initdb" ]; then
    pg_config --bindir
    return
  fi
  echo "with-postgres: no PostgreSQL server programs found (install the postgresql package: bash tools/setup.sh)" >&2
  exit 1
}
bindir=$(find_bindir)

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "with-postgres: running as root needs the 'postgres' user (made by the postgresql package)" >&2
    exit 1
  fi
  as_owner=(runuser -u postgres --)
fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/peelora-pg.XXXXXX")
chmod 700 "$workdir"
if [ ${#as_owner[@]} -gt 0 ]; then
  chown postgres: "$workdir"
  # A TMPDIR inside root's home is closed to the postgres user; /tmp is open to everyone.
  if ! "${as_owner[@]}" test -w "$workdir"; then
    rm -rf "$workdir"
    workdir=$(mktemp -d /tmp/peelora-pg.XXXXXX)
    chmod 700 "$workdir"
    chown postgres: "$workdir"
  fi
fi
datadir="$workdir/data"
logfile="$workdir/server.log"
started=0

cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  if [ "$started" -eq 1 ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$datadir" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$workdir"
  exit "$rc"
}
trap cleanup EXIT
# A signal stops the command first, then the cluster.
child=""
on_signal() {
  if [ -n "$child" ]; then
    kill -"$1" "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  exit "$2"
}
trap "on_signal INT 130" INT
trap "on_signal TERM 143" TERM
trap "on_signal HUP 129" HUP

password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
printf '%s\n' "$password" >"$workdir/pwfile"
if [ ${#as_owner[@]} -gt 0 ]; then
  chown postgres: "$workdir/pwfile"
fi
chmod 600 "$workdir/pwfile"

if ! "${as_owner[@]}" "$bindir/initdb" -D "$datadir" -U peelora --pwfile="$workdir/pwfile" \
    --auth=scram-sha-256 -E UTF8 --locale=C --no-instructions >"$workdir/initdb.log" 2>&1; then
  cat "$workdir/initdb.log" >&2
  echo "with-postgres: initdb failed" >&2
  exit 1
fi
rm -f "$workdir/pwfile"

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Another program may take the port between the check and the start; then try another one.
port=""
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 40000))
  if port_in_use "$candidate"; then
    continue
  fi
  # shellcheck disable=SC2086
  if "${as_owner[@]}" "$bindir/pg_ctl" -D "$datadir" -l "$logfile" -w -t 60 \
      -o "-p $candidate -c listen_addresses=127.0.0.1 -c unix_socket_directories=$workdir -c max_connections=500 ${PEELORA_POSTGRES_OPTIONS:-}" \
      start >/dev/null 2>&1; then
    started=1
    port=$candidate
    break
  fi
  if ! grep -q -i -e 'could not bind' -e 'address already in use' "$logfile" 2>/dev/null; then
    cat "$logfile" >&2 2>/dev/null || true
    echo "with-postgres: the server did not start" >&2
    exit 1
  fi
  : >"$logfile"
done
if [ -z "$port" ]; then
  echo "with-postgres: no free loopback port found" >&2
  exit 1
fi

if ! PGPASSWORD="$password" "$bindir/psql" -X -q -h 127.0.0.1 -p "$port" -U peelora -d postgres \
    -v ON_ERROR_STOP=1 -c 'CREATE DATABASE peelora' >"$workdir/createdb.log" 2>&1; then
  cat "$workdir/createdb.log" >&2
  echo "with-postgres: could not create the database" >&2
  exit 1
fi

export PEELORA_TEST_POSTGRES_URL="postgresql://peelora:$password@127.0.0.1:$port/peelora"
# The command runs in the background so that a signal to this script is handled at once;
# it gets back the default reaction to SIGINT, which bash takes from background commands.
( trap - INT QUIT; exec "$@" ) <&0 &
child=$!
set +e
wait "$child"
rc=$?
set -e
child=""
exit "$rc"
