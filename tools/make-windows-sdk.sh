#!/usr/bin/env bash
# tools/make-windows-sdk.sh [OUT_DIR]
# The SDK for Windows authors as one zip, OUT_DIR/vekSDK-<version>-win32.zip
# (default OUT_DIR: build/package): the presets sdk-mingw (vekhost.exe and
# the engine stand-in DLLs) and sdk-msvc (the import libraries and the
# Microsoft-ABI cusOmni2.dll) built and installed into one prefix, the msvc
# one last, so the package's CMake files and the cusOmni2.dll beside
# vekhost.exe are those of the engine's ABI; then the author's README,
# LICENSE and CHANGELOG.md, and the pages of share/doc without their
# repository parts (<!-- repository --> to <!-- /repository -->: how to build
# the tree, its CI), which the zip's reader has no use for.
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build/package}" && cd "${1:-build/package}" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

for preset in sdk-mingw sdk-msvc; do
  cmake --preset "$preset" --no-warn-unused-cli >/dev/null
  cmake --build --preset "$preset" -j"$jobs" >/dev/null
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/sdk-msvc/CMakeCache.txt)
[ -n "$version" ] || { echo "make-windows-sdk.sh: no project version in build/sdk-msvc" >&2; exit 1; }
name=vekSDK-$version-win32

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The mingw binaries lose their DWARF debug information, which no Windows
# debugger reads (vekhost.exe: 24 MB to 2); the msvc DLL stays as linked,
# its debug information being in its PDB. The msvc files replace the mingw
# ones whatever their times: a stripped mingw cusOmni2.dll is newer than
# the msvc one, which cmake --install would otherwise leave out.
cmake --install build/sdk-mingw --prefix "$stage/$name" --strip >/dev/null
CMAKE_INSTALL_ALWAYS=1 cmake --install build/sdk-msvc --prefix "$stage/$name" >/dev/null
sed "s/@VEK_SDK_VERSION@/$version/g" tools/windows-sdk/README.md.in >"$stage/$name/README.md"
cp LICENSE "$stage/$name/LICENSE"
# The changelog from its first release on: an empty "Unreleased" is left out.
awk '/^## Unreleased$/ { held = $0 "\n"; next }
     held != "" && /^## / { held = "" }
     held != "" { if ($0 != "") { printf "%s", held; held = ""; print } else held = held "\n"; next }
     { print }' CHANGELOG.md >"$stage/$name/CHANGELOG.md"
for page in "$stage/$name"/share/doc/vekSDK/*.md; do
  sed -i -e '/^ *<!-- repository -->$/,/^ *<!-- \/repository -->$/d' \
         -e 's/ *(see \[[^]]*\](engine-dll-under-wine\.md))//' "$page"
done

rm -f "$out/$name.zip"
# CMake's own archiver: no zip program needed, Unix modes kept (wine-run.sh).
(cd "$stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
echo "$out/$name.zip"
