#!/usr/bin/env bash
# The two Debian packages: built by CPack, checked by lintian (no errors) and the unit by
# systemd-analyze, installed into a throwaway root (the test never changes this machine), then the
# installed backend started as its unit would start it and the installed game started from its
# desktop entry against it.
# usage: debian-packages.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build="$(cd "$1" && pwd)"
[ -f "$build/catalogue/catalogue.json" ] || fail "build the catalogue first: cmake --build $build --target catalogue"

ln -s "$(cd "$build" && pwd)" "$scratch/build"
(cd "$scratch" && cd build && cpack -B "$scratch/packages" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
game_deb="$(ls "$scratch"/packages/peelora_*.deb)"
server_deb="$(ls "$scratch"/packages/peelora-server_*.deb)"

lintian --tag-display-limit 0 "$game_deb" "$server_deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
if grep -q '^E: ' "$scratch/lintian.log"; then fail "lintian found errors"; fi
dpkg-deb -f "$server_deb" Depends | grep -q 'libsqlite3-0' || fail "peelora-server lacks its library dependencies"
dpkg-deb -f "$server_deb" Depends | grep -q 'libjs-chart.js' || fail "peelora-server lacks the console's chart library"
dpkg-deb -f "$game_deb" Depends | grep -q 'libsdl2-2.0-0' || fail "peelora lacks its library dependencies"

# A throwaway root with an empty package database; the maintainer scripts run outside a chroot
# with DPKG_ROOT set, so the system user is made in the root's /etc/passwd.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
touch "$root/var/lib/dpkg/status"
cp /etc/passwd /etc/group "$root/etc/"
dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null -i "$server_deb" "$game_deb" \
  >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i"; }
grep -q '^peelora-server:' "$root/etc/passwd" || fail "no system user peelora-server"
secret="$root/etc/peelora-server/admin-secret"
[ "$(stat -c %a "$secret")" = 600 ] || fail "the generated secret is readable by others"
[ "$(head -1 "$secret" | tr -d '\n' | wc -c)" = 73 ] || fail "the generated secret is not two UUIDs"

# The unit, with its programs pointed into the root.
unit="$scratch/peelora-server.service"
sed "s|/usr/bin/peelora-server|$root/usr/bin/peelora-server|" "$root/lib/systemd/system/peelora-server.service" >"$unit"
systemd-analyze verify "$unit" || fail "systemd-analyze verify"

# The backend as its unit starts it: the packaged settings file, the state folder from systemd.
mkdir -p "$root/var/lib/peelora-server"
STATE_DIRECTORY="$root/var/lib/peelora-server" start_server "$root/usr/bin/peelora-server" \
  --config "$root/etc/peelora-server/peelora-server.conf" --listen 127.0.0.1:0 \
  --catalogue "$root/usr/share/peelora-server/catalogue/catalogue.json" --admin-secret-file "$secret"
[ "$(http_status "$server_url/healthz")" = 200 ] || fail "/healthz"
[ "$(http_status "$server_url/console/")" = 200 ] || fail "the installed console's pages"

# The game from its desktop entry.
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/com.tollbeck.peelora.desktop")"
read -r -a command <<<"$exec_line"
PEELORA_BACKEND_URL="$server_url" "$root/usr/bin/${command[0]}" "${command[@]:1}" --headless --frames 30 \
  --screenshot "$scratch/shot.png" --data-dir "$scratch/data" >"$scratch/game.log" 2>&1 ||
  { cat "$scratch/game.log" >&2; fail "the installed game did not run"; }
[ -s "$scratch/shot.png" ] || fail "no screenshot from the installed game"
grep -q "font: $root/usr/share/peelora/assets/fonts/" "$scratch/game.log" || fail "the installed game's assets"
stop_server
echo "debian packages: ok"
