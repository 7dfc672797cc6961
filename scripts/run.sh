#!/usr/bin/env bash
# Sets up, builds and starts Fexlo; arguments are passed on to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Only the program: the tests and benchmarks are the test command's to build.
"$root/scripts/build.sh" release Fexlo >&2
exec "$root/build/release/app/Fexlo" "$@"
