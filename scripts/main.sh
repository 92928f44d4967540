#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Sunderix and shows where the plug-in bundles are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$SUNDERIX_ROOT/scripts/install-deps.sh"

build="$SUNDERIX_ROOT/build/release"
sunderix_configure "$build" -DCMAKE_BUILD_TYPE=Release -DSUNDERIX_BUILD_TESTS=OFF
sunderix_build "$build" --target Sunderix_VST3 Sunderix_LV2

echo
echo "Sunderix is built:"
echo "  VST3: $build/Sunderix_artefacts/Release/VST3/Sunderix.vst3"
echo "  LV2:  $build/Sunderix_artefacts/Release/LV2/Sunderix.lv2"
echo "Install them into ~/.vst3 and ~/.lv2 with: cmake --install $build"
