#!/usr/bin/env bash
# The Windows SDK package as a Windows author gets it: made by
# tools/make-windows-sdk.sh, unzipped into an empty folder outside the tree,
# and from there alone
#   - bin/ holds the Microsoft-ABI cusOmni2.dll, and every DLL that a
#     program or DLL of bin/ imports is in bin/ or one of Windows' own;
#   - a native configure against the package fails with the package's
#     not-found message in one piece;
#   - the template, copied out of the package, built with its presets
#     clang-cl-debug and clang-cl-release (the package's clang-cl toolchain;
#     Release linked with /OPT:REF /OPT:ICF), each validated by ctest (the
#     template's vek_add_validate_test, the package's vekhost.exe under the
#     wine runner the clang-cl toolchain names) and run on its map by that
#     vekhost.exe under wine.
set -euo pipefail
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
# The wine server of the scratch prefix goes before the prefix does.
cleanup() {
  local prefix
  for prefix in "$scratch/wineprefix" "$scratch"/cusSpot/build/*/wineprefix; do
    if [ -d "$prefix" ]; then WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; fi
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

source .ci/lib/step.bash

sdk=""
make_and_unzip() {
  local zip
  zip=$(tools/make-windows-sdk.sh "$scratch/out")
  ls -l "$zip"
  mkdir "$scratch/unzipped"
  (cd "$scratch/unzipped" && cmake -E tar xf "$zip")
  sdk=$(echo "$scratch"/unzipped/vekSDK-*-win32)
  [ -d "$sdk" ] || { echo "$zip: no folder vekSDK-<version>-win32 inside" >&2; return 1; }
}

# Windows' own DLLs; anything else a program or DLL of bin/ imports must
# be in bin/. The cusOmni2.dll beside vekhost.exe is the engine's, in
# Microsoft's ABI, not the mingw build's.
package_binaries() {
  if ! llvm-readobj --coff-exports "$sdk/bin/cusOmni2.dll" | grep -q 'Name: ??_7'; then
    echo "bin/cusOmni2.dll exports no Microsoft virtual table: not the msvc build's" >&2; return 1
  fi
  local binary dll missing=0
  for binary in "$sdk"/bin/*.exe "$sdk"/bin/*.dll; do
    while read -r dll; do
      case "${dll,,}" in
        kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|shell32.dll|ntdll.dll|ucrtbase.dll|api-ms-win-*) ;;
        *) [ -f "$sdk/bin/$dll" ] || { echo "$(basename "$binary") imports $dll, which bin/ lacks" >&2; missing=1; } ;;
      esac
    done < <(llvm-readobj --coff-imports "$binary" | sed -n 's/^ *Name: //p')
  done
  return "$missing"
}

check_run_report() {
  local report=$1 expected
  tr -d '\r' <"$report" >"$report.lf"
  for expected in '^  class     spot: 3 of 4 map entities$' '^projectors \(3\)$' '^result: clean$'; do
    if ! grep -Eq "$expected" "$report.lf"; then
      cat "$report.lf" >&2
      echo "$report: no line matching '$expected'" >&2
      return 1
    fi
  done
}

template() {
  local source=$scratch/cusSpot config status=0
  cp -r "$sdk/share/vekSDK/examples/template-plugin" "$source"
  local wine=("$sdk/lib/cmake/vekSDK/toolchains/wine-run.sh" "$scratch/wineprefix" "$sdk/bin/vekhost.exe")
  for config in debug release; do
    local preset=clang-cl-$config
    (cd "$source" && VEK_SDK=$sdk cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null &&
      cmake --build --preset "$preset" >/dev/null)
    local plugin=$source/build/$preset/cusSpot.dll
    if [ $config = release ] && ! grep -q '/OPT:REF /OPT:ICF' "$source/build/$preset/build.ninja"; then
      echo "$preset: cusSpot.dll not linked with /OPT:REF /OPT:ICF" >&2; return 1
    fi
    local build=$source/build/$preset
    if ctest --test-dir "$build" --no-tests=error >"$scratch/ctest-$config" &&
       grep -q '<testsuites [^>]*failures="0" errors="0"' "$build/cusSpot-validate.xml"; then
      tr -d '\r' <"$build/Testing/Temporary/LastTest.log" | grep -E '^(PASS binary-interface|[0-9]+ passed)' |
        sed "s/^/$preset: /"
    else
      cat "$scratch/ctest-$config" >&2
      tr -d '\r' <"$build/Testing/Temporary/LastTest.log" | grep -Ev '^PASS' >&2
      echo "$preset: the validate test failed" >&2
      status=1
    fi
    (cd "$source" && "${wine[@]}" run spots.map --plugin "$plugin" --class spot \
       --params spots.params >"$scratch/run-$config")
    check_run_report "$scratch/run-$config"
    echo "$preset: run clean"
  done
  return "$status"
}

# The package holds no ELF library: the native build of the template must
# say so in one text, not a list whose parts are joined with semicolons
# ("installed by the ;Microsoft-ABI ... build").
not_found_message() {
  local log=$scratch/native-configure
  if cmake -S "$sdk/share/vekSDK/examples/template-plugin" -B "$scratch/native" \
       -DCMAKE_PREFIX_PATH="$sdk" >"$log" 2>&1; then
    echo "the native template configured against the Windows package" >&2; return 1
  fi
  local message
  message=$(sed -n '/Reason given by package:/,/Configuring incomplete/{/Reason given/d;/Configuring incomplete/d;p}' "$log" |
    tr -s ' \n' ' ')
  case "$message" in
    *"libnyKernel.so"*"installed by the"*) ;;
    *) cat "$log" >&2; echo "no not-found message naming libnyKernel.so" >&2; return 1 ;;
  esac
  case "$message" in
    *" ;"*) echo "the not-found message has a list's semicolon:$message" >&2; return 1 ;;
  esac
  echo "not-found message:$message"
}

step "make the Windows SDK package, unzip it outside the tree" make_and_unzip
step "bin/: the msvc cusOmni2.dll, every import in bin/ or Windows'" package_binaries
step "the package's not-found message for a native build" not_found_message
step "template with clang-cl, Debug and Release, validated and run under wine" template
