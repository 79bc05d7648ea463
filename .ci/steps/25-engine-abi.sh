#!/usr/bin/env bash
# The DLL the engine loads, driven the way the engine drives it: the mingw
# build's vekhost.exe, under wine, calls Microsoft's-ABI cusOmni2.dll
# (build/msvc) by slot number.
#   run       the showroom with --save --backup gives the native run's report
#             (console, entities, projectors with all twelve arguments,
#             lights, shaders, brush models, leak tracker; text and JSON) and
#             the same autosave and backup bytes, with CRLF line ends;
#   validate  passes every check, the binary-interface check included.
# VEK_ENGINE_DLL names another DLL to hold against the native run.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=$(nproc)
dll=${VEK_ENGINE_DLL:-$root/build/msvc/bin/cusOmni2.dll}

source .ci/lib/step.bash

build() {
  for preset in default mingw msvc; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs" >/dev/null
  done
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
native_host=$root/build/default/bin/vekhost
wine_host=(cmake/toolchains/wine-run.sh "$root/build/mingw/wineprefix" "$root/build/mingw/bin/vekhost.exe")
run_args=(run "$root/examples/showroom.map" --params "$root/examples/showroom.params" --save --backup)

# A report with the plug-in's path taken out and line ends made LF.
normalised() {
  tr -d '\r' <"$1" | sed -e 's|^  plug-in   .*|  plug-in   PLUGIN|' -e 's|^  "plugin": .*|  "plugin": PLUGIN,|'
}

# The Windows file must be the native one with every LF written as CRLF.
same_but_crlf() {
  local native=$1 windows=$2
  if grep -q $'\r' "$native"; then echo "$native has CR bytes" >&2; return 1; fi
  if [ "$(grep -c $'\r$' "$windows")" != "$(wc -l <"$windows")" ]; then
    echo "$windows: not every line ends in CRLF" >&2; return 1
  fi
  if ! cmp -s "$native" <(tr -d '\r' <"$windows"); then
    echo "$windows differs from $native beyond line ends:" >&2
    diff "$native" <(tr -d '\r' <"$windows") >&2 || true
    return 1
  fi
}

compare_runs() {
  local form
  for form in text json; do
    local extra=()
    [ "$form" = json ] && extra=(--json)
    mkdir -p "$scratch/$form/native" "$scratch/$form/wine"
    (cd "$scratch/$form/native" && "$native_host" "${run_args[@]}" "${extra[@]}" >report)
    local status=0
    (cd "$scratch/$form/wine" && "$root/${wine_host[0]}" "${wine_host[@]:1}" "${run_args[@]}" \
       --plugin "$dll" "${extra[@]}" >report) || status=$?
    if [ "$status" -ne 0 ]; then
      echo "vekhost.exe run of $dll exited with status $status; the native run with 0" >&2
      return 1
    fi
    if ! diff -u <(normalised "$scratch/$form/native/report") <(normalised "$scratch/$form/wine/report"); then
      echo "the $form report of $dll under wine differs from the native run's" >&2
      return 1
    fi
    same_but_crlf "$scratch/$form/native/omni2.txt" "$scratch/$form/wine/omni2.txt"
    local native_backup wine_backup
    native_backup=$(ls "$scratch/$form/native"/omni2.txt.*)
    wine_backup=$(ls "$scratch/$form/wine"/omni2.txt.*)
    same_but_crlf "$native_backup" "$wine_backup"
  done
  echo "reports, autosave and backup of $dll match the native run"
}

validate_dll() {
  local out=$scratch/validate
  if ! (cd "$scratch" && "$root/${wine_host[0]}" "${wine_host[@]:1}" validate "$dll" >"$out"); then
    tr -d '\r' <"$out" >&2
    echo "validate of $dll failed" >&2
    return 1
  fi
  tr -d '\r' <"$out" | grep -E '^(PASS binary-interface|[0-9]+ passed)'
}

step "build: default, mingw, msvc" build
step "run: $dll under wine against the native run" compare_runs
step "validate: $dll under wine" validate_dll
