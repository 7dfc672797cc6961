#!/usr/bin/env bash
# Builds the libFuzzer entry points with clang (+ASan/UBSan) and runs each for a few
# seconds; any crash fails. FEXLO_FUZZ_SECONDS sets the time per target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
seconds=${FEXLO_FUZZ_SECONDS:-5}
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$dir"
status=0
for target in "$dir"/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if "$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$dir/" "${args[@]}" >"$dir/$name.log" 2>&1; then
    echo "fuzz $name: ok ($(grep -o 'DONE.*' "$dir/$name.log" | head -1 || true))"
  else
    echo "fuzz $name: FAILED"
    tail -n 60 "$dir/$name.log"
    status=1
  fi
done
exit $status
