# Sourced by scripts/run and scripts/test.
# The same sources in another checkout share the compiler cache. Sourced by hand, $root is
# this checkout.
root="${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export CCACHE_BASEDIR="$root"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export CCACHE_NOHASHDIR=1
# Without these ccache passes every compile that reads a precompiled header straight through.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# Each compile hashes the precompiled header it reads (up to 270 MB): kept by inode, a cached
# build hashes each once instead of once a source (37 s against 7 s for the program).
export CCACHE_INODECACHE="${CCACHE_INODECACHE:-true}"
# The sanitizers stop at the first fault and say where it was.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:handle_sigill=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
