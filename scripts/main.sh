#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Sunderix (the plug-in bundles and the command-line
# renderer) and its Debian package, and runs the renderer's demo, which synthesises a music bed
# and a kick and ducks one by the other with both engines.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bash "$SUNDERIX_ROOT/scripts/install-deps.sh"

build="$SUNDERIX_ROOT/build/release"
sunderix_configure "$build" -DCMAKE_BUILD_TYPE=Release -DSUNDERIX_BUILD_TESTS=OFF
sunderix_build "$build" --target Sunderix_VST3 Sunderix_LV2 SunderixVstPresets SunderixLv2Presets sunderix-render

# The package needs the system layout, so it comes from a tree of its own; built with the same
# flags, it takes its objects from ccache.
package="$SUNDERIX_ROOT/build/package"
sunderix_configure "$package" -DCMAKE_BUILD_TYPE=Release -DSUNDERIX_BUILD_TESTS=OFF -DSUNDERIX_SYSTEM_INSTALL=ON
sunderix_build "$package"
rm -f "$package"/sunderix_*.deb
(cd "$package" && cpack -G DEB > "$package/cpack.log")
deb="$(ls "$package"/sunderix_*.deb)"

echo
echo "Sunderix is built:"
echo "  VST3:        $build/Sunderix_artefacts/Release/VST3/Sunderix.vst3"
echo "  LV2:         $build/Sunderix_artefacts/Release/LV2/Sunderix.lv2"
echo "  Presets:     $build/tools/presets/vstpresets (VST3), $build/tools/presets/Sunderix-presets.lv2 (LV2)"
echo "  Renderer:    $build/tools/sunderix-render"
echo "  The package: $deb"
echo "Install the plug-ins (and the presets) for every user with: sudo apt install $deb"
echo "or into your own ~/.vst3 and ~/.lv2 with: cmake --install $build"

echo
echo "Rendering the demo (a music bed ducked by a kick, envelope mode and spectral mode, with plots"
echo "and snapshots of the plug-in window):"
"$build/tools/sunderix-render" --demo "$SUNDERIX_ROOT/build/demo"
