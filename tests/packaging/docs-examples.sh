#!/usr/bin/env bash
# Every shell example of the README and docs/ works as written: each command of a ```sh block is
# run by a test or a script of the repository (found there word for word), or is itself one of
# the tools/ scripts. The examples that start the programs from the build folder are run here.
# usage: docs-examples.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$source_dir"

missing=0
while IFS=$'\t' read -r doc command; do
  if [[ "$command" =~ ^bash\ (tools/[a-z-]+\.sh) ]] && [ -f "${BASH_REMATCH[1]}" ]; then
    continue
  fi
  # A variable set for the lines after it (state=/var/lib/...) is the reader's to choose.
  if [[ "$command" =~ ^[a-z_]+=[^\ ]+$ ]]; then
    continue
  fi
  if ! grep -rqF --include='*.sh' --exclude=docs-examples.sh -e "$command" tests tools \
      && ! grep -qF -e "$command" "$0"; then
    echo "$doc: no test or script runs: $command" >&2
    missing=1
  fi
done < <(awk '
  FNR == 1 { block = 0; line = "" }
  /^```(sh|bash)$/ { block = 1; next }
  /^```/ { block = 0; next }
  block {
    text = $0
    sub(/[ \t]+# .*$/, "", text)             # a comment after the command
    if (text ~ /^[ \t]*(#|$)/) next
    if (text ~ /\\$/) { sub(/[ \t]*\\$/, "", text); line = line text " "; next }
    line = line text
    gsub(/[ \t]+/, " ", line)
    sub(/^ /, "", line)
    printf "%s\t%s\n", FILENAME, line
    line = ""
  }' README.md docs/*.md)
[ "$missing" -eq 0 ] || fail "shell examples that nothing runs"

# The examples that start the programs, from a folder that has the build as build/.
ln -s "$(cd "$build" && pwd)" "$scratch/build"
cd "$scratch"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_STATE_HOME="$scratch/home/.state"
unset PEELORA_BACKEND_URL PEELORA_CONFIG PEELORA_DATA_DIR
build/peelora --headless --frames 60 --screenshot out.png >game.log 2>&1 || { cat game.log >&2; fail "build/peelora --headless"; }
[ -s out.png ] || fail "no out.png"
# The README's pair: the backend on its default address, the game against it.
if (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then fail "port 8787 is taken; the README's example needs it"; fi
start_server build/peelora-server --catalogue build/catalogue/catalogue.json
[ "$server_url" = http://127.0.0.1:8787 ] || fail "the default address is $server_url"
PEELORA_BACKEND_URL=http://127.0.0.1:8787 build/peelora --headless --frames 30 --data-dir "$scratch/data" >game.log 2>&1 ||
  { cat game.log >&2; fail "the game against the README's backend"; }
stop_server
[ -f "$XDG_STATE_HOME/peelora-server/peelora-server.db" ] || fail "the default database is not in the state folder"
echo "docs examples: ok"
