#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, checks the sources' formatting, then builds and runs the whole
# test suite: optimised, as users get it, with the Debian package made from that tree and checked;
# the session-restore fuzzer for a minute; everything again under AddressSanitizer and
# UndefinedBehaviorSanitizer; and the plug-in with every test that runs more than one thread under
# ThreadSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$SUNDERIX_ROOT/scripts/install-deps.sh"

echo "== Formatting"
# Every source follows .clang-format, so that formatting a file touches only what changed.
(cd "$SUNDERIX_ROOT" && find bench controls displays engine model plugin tests tools -name '*.cpp' -o -name '*.h' |
    sort | xargs clang-format --dry-run -Werror)

release="$SUNDERIX_ROOT/build/test-release"
sanitize="$SUNDERIX_ROOT/build/test-sanitize"

echo "== Optimised build"
# Laid out for the system, so that the Debian package comes from this very tree: the layout
# changes only what an install copies where, not what is built.
sunderix_configure "$release" -DCMAKE_BUILD_TYPE=Release -DSUNDERIX_BUILD_BENCH=ON -DSUNDERIX_SYSTEM_INSTALL=ON
sunderix_build "$release"
(cd "$release" && ctest --output-on-failure -j "$SUNDERIX_JOBS")

echo "== Debian package"
bash "$SUNDERIX_ROOT/scripts/check-package.sh" "$release"

echo "== Fuzzing the session restore (libFuzzer, Clang, ASan + UBSan)"
# Only the fuzzer is built: the plug-in formats and the other tests stay out of this tree.
fuzz="$SUNDERIX_ROOT/build/test-fuzz"
CC=clang CXX=clang++ sunderix_configure "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNDERIX_FUZZ=ON -DSUNDERIX_BUILD_TESTS=ON
sunderix_build "$fuzz" --target StateFuzzer
# libFuzzer adds what it learns to its corpus directory, so every run starts from a fresh copy
# of the committed seeds: the saved fixtures and the hand-made edge blocks. A restore that takes
# more than 10 s counts as a hang.
corpus="$fuzz/state-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$SUNDERIX_ROOT"/tests/fixtures/*.state "$SUNDERIX_ROOT"/tests/fuzz/corpus/* "$corpus"/
fuzz_log="$fuzz/state-fuzzer.log"
rm -f "$fuzz"/crash-* "$fuzz"/timeout-* "$fuzz"/oom-* "$fuzz"/leak-*
if ! (cd "$fuzz" && "$fuzz/tests/fuzz/StateFuzzer" -seed=1 -max_total_time=60 -max_len=65536 -timeout=10 \
        -dict="$SUNDERIX_ROOT/tests/fuzz/state.dict" -print_final_stats=1 "$corpus" > "$fuzz_log" 2>&1); then
    grep -m 1 -A 24 -E '^==[0-9]+== ?ERROR|^StateFuzzer:|runtime error' "$fuzz_log" || true
    grep -E '^stat::' "$fuzz_log" || true
    echo "StateFuzzer failed: the input that broke it is $(ls "$fuzz"/crash-* "$fuzz"/timeout-* "$fuzz"/oom-* "$fuzz"/leak-* 2> /dev/null | head -n 1), the full log $fuzz_log"
    exit 1
fi
grep -E '^Done [0-9]+ runs|^stat::' "$fuzz_log"

echo "== Sanitizer build (ASan + UBSan)"
sunderix_configure "$sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNDERIX_SANITIZE=ON
sunderix_build "$sanitize"
(cd "$sanitize" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j "$SUNDERIX_JOBS")

echo "== ThreadSanitizer build (Clang): every test that runs more than one thread"
# The plug-in and the programs that drive it from several threads: the processor's own threaded
# tests, the host tests and the window and stress tests through the built bundles. The first
# report stops the test that made it; tests/tsan.supp names the few reports inside JUCE that are
# benign, each with its reason.
tsan="$SUNDERIX_ROOT/build/test-tsan"
CC=clang CXX=clang++ sunderix_configure "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNDERIX_TSAN=ON -DSUNDERIX_BUILD_TOOLS=OFF
sunderix_build "$tsan"
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUNDERIX_ROOT/tests/tsan.supp" \
    ctest --output-on-failure -j "$SUNDERIX_JOBS")
