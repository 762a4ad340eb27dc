#!/usr/bin/env bash
# The installed desktop entry and AppStream metainfo pass Debian's validators, and the icon they
# name is installed in every hicolor size.
# usage: desktop-files.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build="$(cd "$1" && pwd)"
cmake --install "$build" --prefix "$scratch/p" --component game >/dev/null
desktop="$scratch/p/share/applications/com.tollbeck.peelora.desktop"
metainfo="$scratch/p/share/metainfo/com.tollbeck.peelora.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"
grep -qx "Icon=com.tollbeck.peelora" "$desktop" || fail "the desktop entry names another icon"
for size in 48 64 128 256 512; do
  icon="$scratch/p/share/icons/hicolor/${size}x${size}/apps/com.tollbeck.peelora.png"
  [ -s "$icon" ] || fail "no ${size}x${size} icon"
  file "$icon" | grep -q "${size} x ${size}" || fail "the ${size}x${size} icon has another size"
done
[ -s "$scratch/p/share/peelora/assets/Icons/app_icon.png" ] || fail "no window icon"
echo "desktop files: ok"
