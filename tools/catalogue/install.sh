#!/usr/bin/env bash
# Set-up step before building the catalogue: installs the pinned artwork packages (openmoji,
# flag-icons) into tools/catalogue/node_modules exactly as package-lock.json records them.
# npm checks each package against the lock file's integrity hash; install scripts are not run,
# since the packages are only artwork and data. Skips the work when the lock file is unchanged.
set -euo pipefail
cd "$(dirname "$0")"

marker=node_modules/.peelora-installed
wanted="$(sha256sum package-lock.json | cut -d' ' -f1)"
if [ -f "$marker" ] && [ "$(cat "$marker")" = "$wanted" ] \
   && [ -d node_modules/openmoji ] && [ -d node_modules/flag-icons ]; then
  exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
  # Debian's nodejs comes without npm; its own package brings it.
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "installing: npm"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
fi

npm ci --ignore-scripts --no-audit --no-fund
echo "$wanted" > "$marker"
