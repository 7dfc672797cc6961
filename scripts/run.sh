#!/usr/bin/env bash
# Sets up, builds and starts Fexlo; arguments are passed on to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release >&2
exec "$root/build/release/app/Fexlo" "$@"
