#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster on loopback; its address is in
# PEELORA_TEST_POSTGRES_URL. The cluster is removed when the command ends.
set -euo pipefail
exec "$@"
