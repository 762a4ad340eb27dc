#!/usr/bin/env bash
# Renders the icons drawn in assets/Icons/src/*.svg to 256 x 256 PNGs in assets/Icons/
# (resource paths "Icons/gold_medal", "Icons/silver_medal", "Icons/bronze_medal", "Icons/100", and
# "Icons/app_icon", the window's icon), the application icon in the desktop's icon sizes to
# assets/Icons/hicolor/ (installed to share/icons/hicolor/), and the house interstitials drawn in
# assets/Ads/src/*.svg to 1080 x 1920 PNGs in assets/Ads/.
# The results are committed; run this again after changing an SVG. Needs rsvg-convert.
# Text in the SVGs uses the bundled font, found through a fontconfig file made for this run.
set -euo pipefail
cd "$(dirname "$0")/.."

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$PWD/assets/fonts</dir>
  <cachedir>$work/cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$work/fonts.conf"

for svg in assets/Icons/src/*.svg; do
  name="$(basename "$svg" .svg)"
  rsvg-convert -f png -w 256 -h 256 -o "assets/Icons/$name.png" "$svg"
done
for size in 48 64 128 256 512; do
  mkdir -p "assets/Icons/hicolor/${size}x${size}/apps"
  rsvg-convert -f png -w "$size" -h "$size" -o "assets/Icons/hicolor/${size}x${size}/apps/com.tollbeck.peelora.png" \
    assets/Icons/src/app_icon.svg
done
for svg in assets/Ads/src/*.svg; do
  name="$(basename "$svg" .svg)"
  rsvg-convert -f png -w 1080 -h 1920 -o "assets/Ads/$name.png" "$svg"
done
ls -l assets/Icons/*.png assets/Icons/hicolor/*/apps/*.png assets/Ads/*.png
