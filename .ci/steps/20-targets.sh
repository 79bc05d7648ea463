#!/usr/bin/env bash
# The host's own target, 32-bit x86 Windows, four ways:
#   m32    everything built with g++ -m32 and the whole suite run natively;
#   mingw  the DLLs, the host and the suite built for i686 Windows and run
#          under wine (the prefix lives in build/mingw/wineprefix);
#   msvc   cusOmni2.dll in Microsoft's C++ ABI, the one the engine loads,
#          with the checks of its export and import tables, and a plug-in
#          with static objects run by the mingw build's vekhost.exe under
#          wine (tests/msvc);
#   MSVC   clang's Microsoft-ABI layouts of the SDK classes against the
#          hand-written tables in tests/abi/expected.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

source .ci/lib/step.bash

m32() {
  cmake --preset m32
  cmake --build --preset m32 -j"$jobs"
  ctest --preset m32 -j"$jobs"
}

mingw() {
  cmake --preset mingw
  cmake --build --preset mingw -j"$jobs"
  ctest --preset mingw -j"$jobs"
}

msvc() {
  cmake --preset msvc -DVEK_WINE_HOST="$PWD/build/mingw/bin/vekhost.exe"
  cmake --build --preset msvc -j"$jobs"
  ctest --preset msvc -j"$jobs"
}

step "m32: g++ -m32 build and tests" m32
step "mingw: i686 Windows build, tests under wine" mingw
step "msvc: cusOmni2.dll in Microsoft's C++ ABI, its export and import tables, static objects under wine" msvc
# The headers include the version header the msvc build generated.
step "MSVC layout check" python3 tests/abi/check_msvc_layout.py --include-dir build/msvc/code/_INCLUDE
