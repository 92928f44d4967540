#!/usr/bin/env bash
# Installs, as root on Debian 12, whatever Sunderix needs to build, test and render that is not there yet.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source
    libfftw3-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libgl-dev
    libgtest-dev libbenchmark-dev
    clang clang-format
    # lilv hosts the built LV2 bundle for its presets and their tests, and lists them (lv2info);
    # CPack's Debian generator needs file and dpkg-dev (dpkg-shlibdeps), lintian checks the package.
    liblilv-dev lilv-utils file dpkg-dev lintian
    # A default font, so that the window's text renders the same on every machine; a private X
    # server with its property tool, a mouse and keyboard driver and a screen grabber for the tests
    # that open the window.
    fonts-dejavu-core xvfb xauth x11-utils xdotool imagemagick
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
