#!/usr/bin/env bash
# The plug-in author's kit, used as an author uses it: the SDK installed
# into a temporary prefix by each of the default, mingw and msvc builds, the
# template plug-in (examples/template-plugin) copied out of the prefix into
# a folder outside the tree and built from the prefix alone, then
#   native  ctest, whose test vek_add_validate_test made runs vekhost
#           validate on it and writes its JUnit file; vekhost run on its map;
#   wine    the template built with the installed Microsoft-ABI toolchain
#           against the msvc prefix, validated by ctest through the mingw
#           prefix's vekhost.exe under wine (named by VEKHOST_EXECUTABLE and
#           CMAKE_CROSSCOMPILING_EMULATOR) and run by it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=$(nproc)

scratch=$(mktemp -d)
# The wine server of the scratch prefix goes before the prefix does.
cleanup() {
  if [ -d "$scratch/wineprefix" ]; then WINEPREFIX=$scratch/wineprefix wineserver -k 2>/dev/null || true; fi
  WINEPREFIX=$scratch/wineprefix wineserver -w 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

source .ci/lib/step.bash

install_sdks() {
  for preset in default mingw msvc; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs" >/dev/null
    cmake --install "build/$preset" --prefix "$scratch/sdk-$preset" >/dev/null
  done
}

# The template as the prefix holds it, in a folder of its own.
template_from() {
  local prefix=$1 into=$2
  cp -r "$prefix/share/vekSDK/examples/template-plugin" "$into"
}

# The run must find every spot of the map, give each a projector and end clean.
check_run_report() {
  local report=$1
  tr -d '\r' <"$report" >"$report.lf"
  local expected
  for expected in '^  class     spot: 3 of 4 map entities$' '^projectors \(3\)$' '^result: clean$'; do
    if ! grep -Eq "$expected" "$report.lf"; then
      cat "$report.lf" >&2
      echo "$report: no line matching '$expected'" >&2
      return 1
    fi
  done
}

# The template's validate test, run by ctest: it must pass and leave its
# JUnit file; the closing count and the binary-interface line are shown.
validate_by_ctest() {
  local build=$1 junit=$1/cusSpot-validate.xml
  if ! ctest --test-dir "$build" --no-tests=error --output-on-failure >"$build/ctest.out"; then
    tr -d '\r' <"$build/ctest.out" >&2; echo "$build: the validate test failed" >&2; return 1
  fi
  [ -s "$junit" ] || { echo "$junit: not written by the validate test" >&2; return 1; }
  grep -Eq '<testsuites [^>]*tests="[1-9][0-9]*" failures="0" errors="0"' "$junit" ||
    { cat "$junit" >&2; echo "$junit: not every check passed" >&2; return 1; }
  tr -d '\r' <"$build/Testing/Temporary/LastTest.log" | grep -E '^(PASS binary-interface|[0-9]+ passed)'
}

native() {
  local sdk=$scratch/sdk-default source=$scratch/native-src build=$scratch/native-build
  template_from "$sdk" "$source"
  cmake -S "$source" -B "$build" -DCMAKE_PREFIX_PATH="$sdk" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  local plugin=$build/libcusSpot.so
  validate_by_ctest "$build"
  (cd "$source" && "$sdk/bin/vekhost" run spots.map --plugin "$plugin" --class spot \
     --params spots.params >"$scratch/native-run")
  check_run_report "$scratch/native-run"
  echo "native template: validated and run clean"
}

wine_msvc() {
  local sdk=$scratch/sdk-msvc hosts=$scratch/sdk-mingw
  local source=$scratch/msvc-src build=$scratch/msvc-build
  template_from "$sdk" "$source"
  cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$sdk/lib/cmake/vekSDK/toolchains/msvc-i686.cmake" \
    -DCMAKE_PREFIX_PATH="$sdk" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DVEKHOST_EXECUTABLE="$hosts/bin/vekhost.exe" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$hosts/lib/cmake/vekSDK/toolchains/wine-run.sh;$scratch/wineprefix" >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
  local plugin=$build/cusSpot.dll
  local wine=("$hosts/lib/cmake/vekSDK/toolchains/wine-run.sh" "$scratch/wineprefix" "$hosts/bin/vekhost.exe")
  validate_by_ctest "$build"
  (cd "$source" && "${wine[@]}" run spots.map --plugin "$plugin" --class spot \
     --params spots.params >"$scratch/wine-run")
  check_run_report "$scratch/wine-run"
  echo "Microsoft-ABI template: validated and run clean under wine"
}

# The template broken as an author might break it must fail its build with
# the fix named: a factory with C++ linkage fails the link, and a member
# that hides a virtual function instead of overriding it warns (an error
# under CMAKE_COMPILE_WARNING_AS_ERROR), with g++ and with clang.
build_guards() {
  local sdk=$scratch/sdk-default compiler
  for compiler in g++ clang++; do
    local linkage=$scratch/guard-linkage-$compiler hiding=$scratch/guard-hiding-$compiler
    template_from "$sdk" "$linkage"
    sed -i 's/^VEK_DECLARE_FACTORY(vekSpotClass);/vekSpotClass* CreateObjClass();/' "$linkage/cusSpot.h"
    sed -i 's/^VEK_DEFINE_FACTORY(vekSpotClass)/vekSpotClass* CreateObjClass() { return nullptr; }/' \
      "$linkage/SpotClass.cpp"
    template_from "$sdk" "$hiding"
    sed -i 's/CreateCustomStatic(vekQEntityRef\* entity, void\* keySource) override;/CreateCustomStatic(vekQEntityRef* entity, const void* keySource);/' \
      "$hiding/cusSpot.h"
    sed -i 's|CreateCustomStatic(vekQEntityRef\* entity, void\* /\*keySource\*/)|CreateCustomStatic(vekQEntityRef* entity, const void* /*keySource*/)|' \
      "$hiding/SpotEntity.cpp"
    local source expected
    for source in "$linkage" "$hiding"; do
      if [ "$source" = "$linkage" ]; then
        expected='CreateObjClass_needs_C_linkage__declare_it_with_VEK_DECLARE_FACTORY_from_vekPlugin_h'
      else
        expected='overloaded-virtual'
      fi
      cmake -S "$source" -B "$source/build" -DCMAKE_PREFIX_PATH="$sdk" -DCMAKE_CXX_COMPILER="$compiler" \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
      if cmake --build "$source/build" >"$source/build.log" 2>&1; then
        echo "$source: the broken template built with $compiler" >&2; return 1
      fi
      grep -q -- "$expected" "$source/build.log" || {
        cat "$source/build.log" >&2; echo "$source: no '$expected' in the failed build" >&2; return 1; }
    done
  done
  echo "a factory with C++ linkage fails the link, a hiding member warns, with g++ and clang++"
}

step "install the SDK of default, mingw and msvc" install_sdks
step "template, native, from the installed SDK" native
step "the build's guards on a broken template" build_guards
step "template in Microsoft's ABI, under wine" wine_msvc
