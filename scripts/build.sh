#!/usr/bin/env bash
# Configures (once) and builds one flavour of the project into build/<flavour>: every
# target, or only the targets named after the flavour.
#   build.sh release [target...]
#   release: optimised, warnings are errors (what the program and benchmarks use)
#   asan:    AddressSanitizer + UndefinedBehaviorSanitizer, for the second test run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
shift || true
dir="$root/build/$flavour"
case "$flavour" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DFEXLO_WERROR=ON) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DFEXLO_SANITIZE=ON -DFEXLO_BUILD_BENCH=OFF) ;;
  *) echo "build.sh: unknown flavour '$flavour' (release or asan)" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" "${targets[@]}"
