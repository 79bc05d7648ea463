#!/usr/bin/env bash
# The DLL the engine loads, driven the way the engine drives it: the mingw
# build's vekhost.exe, under wine, calls Microsoft's-ABI cusOmni2.dll
# (build/msvc) by slot number.
#   run       the showroom with --save --backup gives the native run's report
#             (console, entities, projectors with all twelve arguments,
#             lights, shaders, brush models, leak tracker; text and JSON) and
#             the same autosave and backup bytes, with CRLF line ends;
#   validate  passes every check, the binary-interface check included, the
#             plug-in's own heap, file and clock calls watched;
#   watch     every seeded fault's DLL of the mingw build (tests/fixture-plugins)
#             fails the checks its row of SeededFaults.def names and no
#             other (but binary-interface: they are g++'s ABI), the watch's
#             faults among them: a malloc block never freed named by size
#             and caller, a backup month written with %d at 1 January;
#             run names the block, --no-watch leaves it unjudged;
#   release   the template plug-in (examples/template-plugin) from the
#             installed msvc SDK, linked as a Visual Studio Release build
#             links (each function in a section of its own, identical code
#             folded: clang -ffunction-sections, lld-link /OPT:REF /OPT:ICF),
#             passes the binary-interface check with its folded slots named;
#             the same with its class left unexported fails it naming the
#             fix, and the same built against an SDK whose AddRef and Release
#             trade slots fails it naming both slots.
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

# A report with the plug-in's path and the autosave's absolute path (each
# run's own folder, a drive path under wine) taken out, line ends made LF.
normalised() {
  tr -d '\r' <"$1" | sed -e 's|^  plug-in   .*|  plug-in   PLUGIN|' -e 's|^  "plugin": .*|  "plugin": PLUGIN,|' \
    -e 's|[^ "]*omni2\.txt|AUTOSAVE|g'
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
  if tr -d '\r' <"$out" | grep 'not watched'; then
    echo "validate of $dll: the plug-in's own calls are not watched" >&2
    return 1
  fi
  tr -d '\r' <"$out" | grep -E '^(PASS binary-interface|[0-9]+ passed)'
}

# Each row of SeededFaults.def: the name, a part of the first check's
# message and the checks that fail, one line of tab-separated fields.
fault_rows() {
  python3 - tests/fixture-plugins/SeededFaults.def <<'PY'
import ast, re, sys
text = open(sys.argv[1]).read()
for row in re.finditer(r"^VEK_SEEDED_FAULT\((\w+),((?:\s*\"(?:[^\"\\]|\\.)*\",?)+)\)", text, re.M):
    strings = [ast.literal_eval(s) for s in re.findall(r'"(?:[^"\\]|\\.)*"', row.group(2))]
    print("\t".join([row.group(1), strings[1]] + strings[2:]))
PY
}

# validate of every seeded fault's DLL under wine: exit status 1 (2 when
# the factory fails, which leaves nothing to check), the failing checks
# those of its row (binary-interface aside), the first check's line holding
# the row's text. A fault that throws is the exception: each DLL links its
# own C++ runtime, as a plug-in beside the engine does, so an exception
# cannot leave it; std::terminate calls abort, which the check's process
# names, and its checks are CRASH.
seeded_faults() {
  local name part checks out failing wanted expected count=0
  while IFS=$'\t' read -r name part checks; do
    expected=1
    [ "${checks%%$'\t'*}" = factory ] && expected=2
    out=$scratch/fault-$name
    local status=0
    (cd "$scratch" && "$root/${wine_host[0]}" "${wine_host[@]:1}" validate \
       "$root/build/mingw/bin/Fault_$name.dll" >"$out" </dev/null) || status=$?
    tr -d '\r' <"$out" >"$out.lf"
    local verdict=FAIL words=$part
    if [[ $part == *" threw"* ]]; then
      verdict=CRASH words="abort() at "
    fi
    failing=$({ sed -n "s/^$verdict \\([a-z-]*\\).*/\\1/p" "$out.lf" | grep -vx binary-interface || true; } |
      sort | tr '\n' ' ')
    wanted=$(tr '\t' '\n' <<<"$checks" | sort | tr '\n' ' ')
    if [ "$status" -ne "$expected" ] || [ "$failing" != "$wanted" ] ||
       ! grep "^$verdict ${checks%%$'\t'*}[ :]" "$out.lf" | grep -qF -- "$words"; then
      grep -v '^PASS' "$out.lf" >&2
      echo "Fault_$name.dll: exit status $status, failing '$failing'; must be $expected, failing '$wanted' with '$part'" >&2
      return 1
    fi
    count=$((count + 1))
  done < <(fault_rows)
  echo "$count seeded faults fail their checks under wine"
}

# The watch's own faults, to the word: the block's size and its caller, the
# backup month at 1 January; run names the block; --no-watch judges nothing.
watch_faults() {
  local bin=$root/build/mingw/bin out=$scratch/watch
  (cd "$scratch" && "$root/${wine_host[0]}" "${wine_host[@]:1}" validate "$bin/Fault_entity_malloc_kept.dll" |
     tr -d '\r' >"$out-heap") || true
  local heap='^FAIL plugin-heap: 200 heap blocks of the plug-in.s own \(3200 bytes\) still live after its class object '
  heap+='was deleted: 200 of 16 bytes taken at .*CreateCustomStatic.*\+0x[0-9a-f]+ in Fault_entity_malloc_kept\.dll'
  grep -E "$heap" "$out-heap" || { cat "$out-heap" >&2; echo "no plug-in-heap line naming size and caller" >&2; return 1; }
  (cd "$scratch" && "$root/${wine_host[0]}" "${wine_host[@]:1}" validate "$bin/Fault_backup_month_unpadded.dll" |
     tr -d '\r' >"$out-month") || true
  grep -F "FAIL backup-name: at 1.1.2004 00:00:00 (set through the plug-in's clock) the backup is named \
'vekcheck-backup.txt.2004y1m01d_00_00_00' where it must be 'vekcheck-backup.txt.2004y01m01d_00_00_00'" "$out-month" ||
    { cat "$out-month" >&2; echo "no backup-name line for the unpadded month" >&2; return 1; }
  local status=0
  (cd "$scratch" && "$root/${wine_host[0]}" "${wine_host[@]:1}" run "$root/examples/showroom.map" \
     --plugin "$bin/Fault_entity_malloc_kept.dll" | tr -d '\r' >"$out-run") || status=$?
  if ! grep -q "heap blocks of the plug-in's own .* taken at .*CreateCustomStatic" "$out-run"; then
    cat "$out-run" >&2; echo "run of Fault_entity_malloc_kept.dll names no heap block" >&2; return 1
  fi
  (cd "$scratch" && "$root/${wine_host[0]}" "${wine_host[@]:1}" validate "$bin/Fault_entity_malloc_kept.dll" \
     --no-watch | tr -d '\r' >"$out-unwatched") || true
  grep -x 'PASS plugin-heap: not watched (--no-watch)' "$out-unwatched" ||
    { cat "$out-unwatched" >&2; echo "--no-watch: plugin-heap not left unjudged" >&2; return 1; }
}

# The template from the installed SDK prefix, changed by the commands
# given (run in its folder), built as Release links it.
release_template() {
  local prefix=$1 name=$2
  shift 2
  local source=$scratch/release/$name
  cp -r "$prefix/share/vekSDK/examples/template-plugin" "$source"
  (cd "$source" && "$@")
  cmake -S "$source" -B "$source/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/vekSDK/toolchains/msvc-i686.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG -ffunction-sections" \
    "-DCMAKE_MODULE_LINKER_FLAGS_RELWITHDEBINFO=-Xlinker /OPT:REF -Xlinker /OPT:ICF" >/dev/null
  cmake --build "$source/build" -j"$jobs" >/dev/null
}

unexport_class() {
  sed -i 's/^class VEK_SDK_API vekSpotClass /class vekSpotClass /' cusSpot.h
  sed -i 's/ EXPORT_CLASSES vekSpotClass//' CMakeLists.txt
  ! grep -q '^class VEK_SDK_API' cusSpot.h && ! grep -q EXPORT_CLASSES CMakeLists.txt
}

# AddRef's and Release's declarations traded in vekModuleClass.
swap_addref_release() {
  local header=$1
  python3 - "$header" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
addref = re.search(r"^ *virtual void AddRef\(\);[^\n]*$", text, re.M)
release = re.search(r"^ *virtual void Release\(\);[^\n]*$", text, re.M)
if not addref or not release or addref.end() + 1 != release.start():
    sys.exit(path + ": no AddRef declaration right before Release's")
open(path, "w").write(text[:addref.start()] + release.group(0) + "\n" + addref.group(0) + text[release.end():])
PY
}

# One validate line of the DLL under wine: its binary-interface line must
# start with $2 and hold $3.
expect_interface() {
  local dll=$1 status=$2 part=$3 out line
  out=$(cd "$scratch" && "$root/${wine_host[0]}" "${wine_host[@]:1}" validate "$dll" | tr -d '\r') || true
  line=$(grep '^[A-Z]* binary-interface' <<<"$out" || true)
  if [[ "$line" != "$status binary-interface: "* || "$line" != *"$part"* ]]; then
    echo "$out" >&2
    echo "$dll: the binary-interface check must say $status with '$part'" >&2
    return 1
  fi
  echo "${line:0:160}..."
}

release_links() {
  local sdk=$scratch/sdk-msvc swapped=$scratch/sdk-msvc-swapped
  mkdir -p "$scratch/release"
  cmake --install build/msvc --prefix "$sdk" >/dev/null
  cp -r "$sdk" "$swapped"
  swap_addref_release "$swapped/include/vekSDK/vekQModule.h"

  release_template "$sdk" folded true
  release_template "$sdk" unexported unexport_class
  release_template "$swapped" swapped true
  local dll=build/cusSpot.dll
  expect_interface "$scratch/release/folded/$dll" PASS \
    "of vekSpotClass's table (??_7vekSpotClass@@6B@) hold the functions the engine calls there; identical code folded"
  expect_interface "$scratch/release/unexported/$dll" FAIL \
    "is not exported: declare the class VEK_SDK_API (the SDK's __declspec(dllexport)), which exports its members from the DLL; EXPORT_CLASSES does nothing on Windows; slots 5, 6, 11 and 29"
  expect_interface "$scratch/release/swapped/$dll" FAIL \
    "slot 5 holds vekSpotClass::Release() where the engine calls AddRef(); slot 6 holds vekSpotClass::AddRef() where the engine calls Release()"
}

step "build: default, mingw, msvc" build
step "run: $dll under wine against the native run" compare_runs
step "validate: $dll under wine" validate_dll
step "watch: every seeded fault's DLL under wine" seeded_faults
step "watch: a malloc block never freed, an unpadded backup month, under wine" watch_faults
step "release: the template as Release links it, unexported, with two slots swapped" release_links
