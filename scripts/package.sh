#!/usr/bin/env bash
# Builds the Debian package quorvane_<version>_<arch>.deb from a build folder (the one
# scripts/test.sh builds, configured here first when there is none) and checks it with
# desktop-file-validate, appstreamcli and lintian: any error fails. What it holds is said in
# cmake/Packaging.cmake.
# Usage: scripts/package.sh [build folder] [output folder]
# (defaults: build, and the current folder). Prints the package's path last.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build}")
out=$(realpath -m "${2:-.}")

"$here/scripts/setup.sh"
# The release date in the metainfo, the changelog's and the man pages' dates: those of the
# last commit, so that the same tree gives the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
if [ -f "$build/CMakeCache.txt" ]; then
  cmake "$build" >/dev/null
else
  . "$here/scripts/compiler-cache.sh"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_WERROR=ON "${CACHE_LAUNCHER[@]}" >/dev/null
fi
# Only what the package holds; cpack then installs without building the rest (the tests).
cmake --build "$build" --target quorvane quorvane-cli quorvane-package-data >/dev/null

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
(cd "$build" && cpack --config CPackConfig.cmake -B "$staging" >"$staging/cpack.log") ||
  { cat "$staging/cpack.log" >&2; exit 1; }
deb=$(find "$staging" -maxdepth 1 -name 'quorvane_*.deb')
[ -n "$deb" ] || { echo "cpack made no package" >&2; exit 1; }

# The checks read the files as the package holds them.
dpkg-deb -x "$deb" "$staging/root"
desktop-file-validate "$staging/root/usr/share/applications/org.quorvane.Quorvane.desktop"
appstreamcli validate --no-net "$staging/root/usr/share/metainfo/org.quorvane.Quorvane.metainfo.xml" >"$staging/appstream.log" ||
  { cat "$staging/appstream.log" >&2; exit 1; }
# Errors fail; warnings are printed.
lintian --fail-on error "$deb"

mkdir -p "$out"
mv "$deb" "$out/"
echo "$out/$(basename "$deb")"
