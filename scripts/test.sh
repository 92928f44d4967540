#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, then builds and runs the whole test suite twice:
# once optimised, as users get it, and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$SUNDERIX_ROOT/scripts/install-deps.sh"

release="$SUNDERIX_ROOT/build/test-release"
sanitize="$SUNDERIX_ROOT/build/test-sanitize"

echo "== Optimised build"
sunderix_configure "$release" -DCMAKE_BUILD_TYPE=Release -DSUNDERIX_BUILD_BENCH=ON
sunderix_build "$release"
(cd "$release" && ctest --output-on-failure -j "$SUNDERIX_JOBS")

echo "== Sanitizer build (ASan + UBSan)"
sunderix_configure "$sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNDERIX_SANITIZE=ON
sunderix_build "$sanitize"
(cd "$sanitize" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j "$SUNDERIX_JOBS")
