#!/usr/bin/env bash
# The demo as a returning player who finished last week 4th: a new data folder is seeded with a
# few players' points of last week and this week (peelora-demo-seed), and the game plays GAMES
# games in it with the embedded backend, saving its screenshots into DIR. Beside the states of a
# new player's demo these show the weekly-position dialog, last week's winner and the medals.
#
#   bash tools/demo/returning-player.sh DIR [GAMES] [GAME OPTIONS...]
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 DIR [GAMES] [GAME OPTIONS...]" >&2
  exit 2
fi
cd "$(dirname "$0")/../.."
shots=$1
games=${2:-1}
shift $(( $# >= 2 ? 2 : 1 ))
build=${PEELORA_BUILD_DIR:-build}

cmake --build "$build" --target peelora peelora-demo-seed catalogue >/dev/null
data=$(mktemp -d "${TMPDIR:-/tmp}/peelora-returning.XXXXXX")
trap 'rm -rf "$data"' EXIT
"$build/peelora-demo-seed" "$data"
"$build/peelora" --headless --data-dir "$data" --autoplay "$games" --screenshot-dir "$shots" "$@"
