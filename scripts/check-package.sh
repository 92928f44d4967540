#!/usr/bin/env bash
# Builds the Debian package from an optimised tree that is already built and configured with
# SUNDERIX_SYSTEM_INSTALL=ON, and checks it the way a user would meet it, without installing it:
# every file where hosts look for it and nothing in a home folder, no lintian errors, and the
# bundles unpacked from it loading in the host tests and listed with their presets by lv2info.
#
# usage: scripts/check-package.sh BUILD_TREE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tree="$(cd "$1" && pwd)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")"
deb="$tree/sunderix_${version}_amd64.deb"
company="Orvelle Technologies LLC"
uri="https://orvelle.example/plugins/sunderix"
failures=0

fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

rm -f "$tree"/sunderix_*.deb
if ! (cd "$tree" && cpack -G DEB > "$tree/cpack.log" 2>&1); then
    cat "$tree/cpack.log" >&2
    echo "check-package: cpack failed" >&2
    exit 1
fi
[[ -f "$deb" ]] || { echo "check-package: cpack made no $deb" >&2; exit 1; }
echo "Package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb -f "$deb" Package Version Architecture Depends

# The file list: the bundles, both formats' presets (one per preset file in presets/), the
# renderer with its man page and the copyright, and nothing in anybody's home.
files="$(dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|')"
expect() {
    grep -qxF -- "$1" <<< "$files" || fail "the package lacks $1"
}
expect "/usr/lib/vst3/Sunderix.vst3/Contents/x86_64-linux/Sunderix.so"
expect "/usr/lib/lv2/Sunderix.lv2/manifest.ttl"
expect "/usr/lib/lv2/Sunderix.lv2/dsp.ttl"
expect "/usr/lib/lv2/Sunderix-presets.lv2/manifest.ttl"
expect "/usr/bin/sunderix-render"
expect "/usr/share/man/man1/sunderix-render.1.gz"
expect "/usr/share/doc/sunderix/copyright"
expect "/usr/share/doc/sunderix/changelog.gz"
grep -q '^/usr/lib/lv2/Sunderix.lv2/.*\.so$' <<< "$files" || fail "the package lacks the LV2 plug-in's library"

presets=0
for preset_file in "$SUNDERIX_ROOT"/presets/*.xml; do
    name="$(sed -n 's/.*<SunderixPreset name="\([^"]*\)".*/\1/p' "$preset_file")"
    [[ -n "$name" ]] || { fail "no name in $preset_file"; continue; }
    expect "/usr/share/vst3/presets/$company/Sunderix/$name.vstpreset"
    presets=$((presets + 1))
done
lv2_presets="$(grep -c '^/usr/lib/lv2/Sunderix-presets.lv2/.*\.ttl$' <<< "$files" || true)"
((lv2_presets == presets + 1)) || fail "the LV2 preset bundle holds $lv2_presets files, not a manifest and $presets presets"
if grep -E '^/(home|root)(/|$)' <<< "$files"; then
    fail "the package puts files into a home folder"
fi

# Debian's own checks. Errors fail; the warnings and notes that remain are shown.
lintian_log="$tree/lintian.log"
lintian_status=0
lintian --tag-display-limit 0 --info "$deb" > "$lintian_log" 2>&1 || lintian_status=$?
grep -E '^[EWI]: ' "$lintian_log" | sed 's/^/  lintian: /' || true
if grep -q '^E: ' "$lintian_log"; then
    fail "lintian reports errors (see $lintian_log)"
elif ((lintian_status != 0)); then
    # lintian exits with 1 for errors in the package; anything else means it did not check it.
    cat "$lintian_log" >&2
    fail "lintian could not check the package (exit status $lintian_status)"
fi

# The bundles as the package holds them, unpacked into a scratch folder (not installed).
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

host_tests="$(find "$tree/tests/e2e" -type f -name SunderixHostTests -perm -u+x | head -n 1)"
lv2_preset_tests="$(find "$tree/tests/e2e" -type f -name SunderixLv2PresetTests -perm -u+x | head -n 1)"
if ! SUNDERIX_VST3_BUNDLE="$unpacked/usr/lib/vst3/Sunderix.vst3" SUNDERIX_LV2_BUNDLE="$unpacked/usr/lib/lv2/Sunderix.lv2" \
        "$host_tests" --gtest_brief=1 --gtest_filter='Formats/HostedBundle.*' > "$tree/package-host-tests.log" 2>&1; then
    cat "$tree/package-host-tests.log" >&2
    fail "the packaged bundles fail the host tests"
fi
if ! SUNDERIX_LV2_PATH="$unpacked/usr/lib/lv2" "$lv2_preset_tests" --gtest_brief=1 > "$tree/package-lv2-preset-tests.log" 2>&1; then
    cat "$tree/package-lv2-preset-tests.log" >&2
    fail "the packaged LV2 presets fail the LV2 preset tests"
fi

# lv2info lists the plug-in's presets, one indented name per line after "Presets:".
info="$(LV2_PATH="$unpacked/usr/lib/lv2" lv2info "$uri")"
listed="$(awk '/^\tPresets:/ { on = 1; next } on && /^\t  +[^ ]/ { sub (/^[ \t]+/, ""); print; next } on { exit }' <<< "$info")"
echo "lv2info lists these presets of the packaged plug-in:"
sed 's/^/  /' <<< "$listed"
count="$(grep -c . <<< "$listed" || true)"
((count == presets + 1)) || fail "lv2info lists $count presets, not Default and $presets factory presets"
grep -qx "Default" <<< "$listed" || fail "lv2info does not list Default"

if ((failures > 0)); then
    echo "check-package: $failures problem(s) with $deb" >&2
    exit 1
fi
echo "The package is sound: $deb"
