# Shared by the scripts: configure and build one tree with ccache when it is there.
SUNDERIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SUNDERIX_JOBS="${SUNDERIX_JOBS:-$(nproc)}"
# Paths relative to the checkout let ccache reuse objects between clones in other folders, and
# leaving the build folder out of the hash lets it do so for builds with debug information too.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$SUNDERIX_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

sunderix_configure() {
    local dir="$1"
    shift
    local launcher=()
    if command -v ccache > /dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$SUNDERIX_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" > /dev/null
}

sunderix_build() {
    local dir="$1"
    shift
    cmake --build "$dir" -j "$SUNDERIX_JOBS" "$@"
}
