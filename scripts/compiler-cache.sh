# Sourced by the build scripts: compile through ccache when it is installed, so that CI on a
# fresh clone of an unchanged file reuses the object it built before. The cache is keyed
# on paths relative to the clone, so clones in different folders share it; a cold cache
# only costs the usual build.
# Sets CACHE_LAUNCHER: the cmake arguments to add (none without ccache).
CACHE_LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  CACHE_LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
