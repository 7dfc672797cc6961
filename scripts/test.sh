#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build (warnings are errors), then an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then a short fuzzing run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

# strict_string_checks is off: libxkbcommon-x11 hands strndup unterminated buffers.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.qpa.*=false}"

status=0
for flavour in release asan; do
  echo "== build: $flavour"
  "$root/scripts/build.sh" "$flavour"
  echo "== test: $flavour"
  if ! (cd "$root/build/$flavour" && ctest --output-on-failure -j "$jobs"); then
    status=1
  fi
done

echo "== fuzz"
if ! "$root/scripts/fuzz.sh"; then
  status=1
fi
exit $status
