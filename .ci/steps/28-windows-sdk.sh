#!/usr/bin/env bash
# The Windows SDK package as a Windows author gets it: made by
# tools/make-windows-sdk.sh, unzipped into an empty folder outside the tree,
# and from there alone
#   - bin/ holds the Microsoft-ABI cusOmni2.dll, and every DLL that a
#     program or DLL of bin/ imports is in bin/ or one of Windows' own;
#   - the docs are the zip's: LICENSE, a CHANGELOG section for the version,
#     no repository command and no link to a page the zip lacks;
#   - a native configure against the package fails with the package's
#     not-found message in one piece;
#   - the template's presets with VEK_SDK unset or wrong say so in one line;
#   - the template, copied out of the package, built with its presets
#     clang-cl-debug and clang-cl-release (Release linked with /OPT:REF
#     /OPT:ICF), each tested with `ctest --preset` (the template's
#     vek_add_validate_test, with --ship in Release, the package's
#     vekhost.exe under the wine runner the clang-cl toolchain names) and
#     run on its map under wine; `validate --ship` names the Debug DLL's
#     reason;
#   - a second plug-in, cusGlow, written here as the zip's README says,
#     built Debug and Release and tested the same way; the variant that
#     imports user32.dll fails `validate --ship` naming it, the one compiled
#     with exceptions on fails to build saying the SDK forbids them, and the variant
#     whose CreateCustomStatic raises a C++ exception is named by
#     `vekhost run` as one, with its type.
# The runner's wine prefix is this step's own (VEK_WINE_PREFIX), not the
# user's.
set -euo pipefail
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
export VEK_WINE_PREFIX=$scratch/wineprefix
# The wine server of the scratch prefix goes before the prefix does.
cleanup() {
  if [ -d "$VEK_WINE_PREFIX" ]; then WINEPREFIX=$VEK_WINE_PREFIX wineserver -k 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

source .ci/lib/step.bash

sdk=""
version=""
make_and_unzip() {
  local zip
  zip=$(tools/make-windows-sdk.sh "$scratch/out")
  ls -l "$zip"
  mkdir "$scratch/unzipped"
  (cd "$scratch/unzipped" && cmake -E tar xf "$zip")
  sdk=$(echo "$scratch"/unzipped/vekSDK-*-win32)
  [ -d "$sdk" ] || { echo "$zip: no folder vekSDK-<version>-win32 inside" >&2; return 1; }
  version=${sdk##*/vekSDK-}
  version=${version%-win32}
  # What an unzip tool that drops Unix modes leaves: the runner goes through sh.
  chmod -x "$sdk/lib/cmake/vekSDK/toolchains/wine-run.sh"
}

# What a DLL's file says, for a finding about it: its machine, its size and
# time, and its first exports.
describe_dll() {
  local dll=$1
  ls -l --time-style=full-iso "$dll" >&2
  llvm-readobj --file-headers "$dll" | grep -E '^ *(Machine|Characteristics):' >&2 || true
  llvm-readobj --coff-exports "$dll" | sed -n 's/^ *Name: /  export /p' | head -5 >&2
}

# Windows' own DLLs; anything else a program or DLL of bin/ imports must
# be in bin/. The cusOmni2.dll beside vekhost.exe is the engine's, in
# Microsoft's ABI, not the mingw build's. The export list is read whole
# before it is searched: `llvm-readobj | grep -q` under pipefail fails when
# grep stops at the first match and llvm-readobj, still writing, gets
# SIGPIPE, which reads as "no such export" though the DLL has it.
package_binaries() {
  local exports
  exports=$(llvm-readobj --coff-exports "$sdk/bin/cusOmni2.dll")
  if ! grep -q 'Name: ??_7' <<<"$exports"; then
    echo "bin/cusOmni2.dll exports no Microsoft virtual table: not the msvc build's" >&2
    describe_dll "$sdk/bin/cusOmni2.dll"
    return 1
  fi
  local binary dll missing=0 imports
  for binary in "$sdk"/bin/*.exe "$sdk"/bin/*.dll; do
    imports=$(llvm-readobj --coff-imports "$binary")
    while read -r dll; do
      case "${dll,,}" in
        kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|shell32.dll|ntdll.dll|ucrtbase.dll|api-ms-win-*) ;;
        *) [ -f "$sdk/bin/$dll" ] || { echo "$(basename "$binary") imports $dll, which bin/ lacks" >&2; missing=1; } ;;
      esac
    done < <(sed -n 's/^ *Name: //p' <<<"$imports")
  done
  return "$missing"
}

# The docs are written for the zip: what they name is in it.
package_docs() {
  local problems=0 pattern page
  [ -f "$sdk/LICENSE" ] && grep -q '^MIT License' "$sdk/LICENSE" || { echo "no MIT LICENSE" >&2; problems=1; }
  grep -q "^## $version - " "$sdk/CHANGELOG.md" || { echo "CHANGELOG.md has no section ## $version - <date>" >&2; problems=1; }
  [ -f "$sdk/share/doc/vekSDK/shipping-your-plugin.md" ] || { echo "no shipping-your-plugin.md" >&2; problems=1; }
  for pattern in 'tools/' '\.ci/' 'cmake --preset default' 'engine-dll-under-wine' 'vekVersion\.h\.in' \
                 'native-release' '<!-- repository'; do
    for page in "$sdk/README.md" "$sdk"/share/doc/vekSDK/*.md "$sdk/include/vekSDK/vekVersion.h" \
                "$sdk/share/vekSDK/examples/template-plugin/CMakeLists.txt"; do
      if grep -nE "$pattern" "$page" >&2; then
        echo "${page#"$sdk"/} names '$pattern', which the zip's reader has no use for" >&2; problems=1
      fi
    done
  done
  # README table rows fit a screen.
  if awk '/^\|/ && length > 100 { print FILENAME ":" FNR ": " length " characters"; bad = 1 } END { exit !bad }' \
       "$sdk/README.md" >&2; then
    problems=1
  fi
  return "$problems"
}

check_run_report() {
  local report=$1 class=$2 entities=$3 expected
  tr -d '\r' <"$report" >"$report.lf"
  for expected in "^  class +$class: $entities of 4 map entities\$" '^result: clean$'; do
    if ! grep -Eq "$expected" "$report.lf"; then
      cat "$report.lf" >&2
      echo "$report: no line matching '$expected'" >&2
      return 1
    fi
  done
}

vekhost() {
  sh "$sdk/lib/cmake/vekSDK/toolchains/wine-run.sh" "$VEK_WINE_PREFIX" "$sdk/bin/vekhost.exe" "$@"
}

# Configure, build and ctest a plug-in source folder with one of its
# presets, from the unzipped SDK alone; extra arguments go to the configure.
build_and_test() {
  local source=$1 preset=$2
  shift 2
  (cd "$source" && VEK_SDK=$sdk cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null &&
    cmake --build --preset "$preset" >/dev/null)
  if ! (cd "$source" && ctest --preset "$preset" --no-tests=error >"$scratch/ctest-${source##*/}-$preset"); then
    cat "$scratch/ctest-${source##*/}-$preset" >&2
    echo "${source##*/} $preset: the validate test failed" >&2
    return 1
  fi
  tr -d '\r' <"$source/build/$preset/Testing/Temporary/LastTest.log" |
    grep -E '^(PASS (ship|binary-interface)|[0-9]+ passed)' | sed "s/^/${source##*/} $preset: /"
}

# `validate --ship` fails on plugin, naming expected.
ship_fails() {
  local plugin=$1 expected=$2 output
  if output=$(vekhost validate --ship --include ship "$plugin" 2>&1); then
    echo "$output" >&2; echo "validate --ship passed $plugin" >&2; return 1
  fi
  output=$(tr -d '\r' <<<"$output")
  if ! grep -q "^FAIL ship: .*$expected" <<<"$output"; then
    echo "$output" >&2; echo "validate --ship on $plugin does not name '$expected'" >&2; return 1
  fi
  grep '^FAIL ship' <<<"$output" | sed "s|^|${plugin#"$scratch"/}: |"
}

template() {
  local source=$scratch/cusSpot config
  cp -r "$sdk/share/vekSDK/examples/template-plugin" "$source"
  # VEK_SDK unset, or naming no SDK: one line that says so, before CMake
  # looks for the toolchain file under it.
  local setting log=$scratch/configure-without-sdk
  for setting in "" "$scratch"; do
    if (cd "$source" && VEK_SDK=$setting cmake --preset clang-cl-debug -B "$scratch/no-sdk") >"$log" 2>&1 ||
       ! tr -s ' \n' ' ' <"$log" | grep -q 'set it to the folder the SDK was unzipped into' ||
       grep -q 'Could not find toolchain file' "$log"; then
      cat "$log" >&2; echo "VEK_SDK='$setting': no clear message" >&2; return 1
    fi
    rm -rf "$scratch/no-sdk"
  done
  for config in debug release; do
    local preset=clang-cl-$config
    build_and_test "$source" "$preset"
    if [ $config = release ] && ! grep -q '/OPT:REF /OPT:ICF' "$source/build/$preset/build.ninja"; then
      echo "$preset: cusSpot.dll not linked with /OPT:REF /OPT:ICF" >&2; return 1
    fi
    (cd "$source" && vekhost run spots.map --plugin "build/$preset/cusSpot.dll" --class spot \
       --params spots.params >"$scratch/run-spot-$config")
    check_run_report "$scratch/run-spot-$config" spot 3
    echo "$preset: run clean"
  done
  ship_fails "$source/build/clang-cl-debug/cusSpot.dll" 'it is a Debug build'
}

# A plug-in as the zip's README describes one: its own class with a color
# parameter, looked up by a string literal (GetParam's constant form; a
# char* member would warn, and warnings are errors here), one omni light per
# entity. GLOW_IMPORTS_USER32 makes it call user32.dll; GLOW_RAISES makes its
# CreateCustomStatic raise a C++ exception as cl.exe's `throw GlowError()`
# raises one (RaiseException with Microsoft's throw information), since the
# SDK's rules leave no runtime to throw with.
write_glow() {
  local source=$1
  mkdir -p "$source"
  cat >"$source/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(cusGlow LANGUAGES C CXX)
find_package(vekSDK 1 REQUIRED)
vek_add_plugin(cusGlow SOURCES Glow.cpp)
option(GLOW_IMPORTS_USER32 "call user32.dll" OFF)
option(GLOW_RAISES "raise a C++ exception from CreateCustomStatic" OFF)
if(GLOW_IMPORTS_USER32)
  target_compile_definitions(cusGlow PRIVATE GLOW_IMPORTS_USER32)
  # On Linux the clang-cl toolchain links mingw-w64's import libraries.
  if(VEK_MINGW_LIB)
    target_link_libraries(cusGlow PRIVATE ${VEK_MINGW_LIB}/libuser32.a)
  else()
    target_link_libraries(cusGlow PRIVATE user32)
  endif()
endif()
if(GLOW_RAISES)
  target_compile_definitions(cusGlow PRIVATE GLOW_RAISES)
endif()
option(GLOW_EXCEPTIONS "compile Glow.cpp with exceptions on, after the SDK's flags" OFF)
if(GLOW_EXCEPTIONS)
  set_source_files_properties(Glow.cpp PROPERTIES COMPILE_OPTIONS /EHsc)
endif()
enable_testing()
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  vek_add_validate_test(cusGlow SHIP)
else()
  vek_add_validate_test(cusGlow)
endif()
EOF
  cp "$sdk/share/vekSDK/examples/template-plugin/CMakePresets.json" "$source/"
  cat >"$source/Glow.cpp" <<'EOF'
#include <stdint.h>
#include <windows.h>

#include "vekPlugin.h"

class VEK_SDK_API vekGlowClass : public vekCustomClass {
public:
    vekGlowClass() : glow(0xFF80C0FFu), radius(200.0f), shaderHandle(nullptr) {
        AddParam(NewColorParam("glow", &glow, -1));
        AddParam(new vekParam("radius", &radius, -1));
    }
    vekGlowClass(const vekGlowClass&) = delete;
    vekGlowClass& operator=(const vekGlowClass&) = delete;
    void AddRef() override {
        vekCustomClass::AddRef();
        if (refCount == 1) vekQShader_CreateShader("white", 0, DEFAULT_TYPE_0, &shaderHandle, 0);
    }
    void Release() override {
        vekCustomClass::Release();
        if (refCount == 0) vekQShader_DestroyShader(&shaderHandle);
    }
    long Create() override {
        const long result = vekCustomClass::Create();
        vekParam* radiusParam = GetParam("radius");
        if (radiusParam != nullptr && !(radius > 0.0f)) radius = 1.0f;
#if defined(GLOW_IMPORTS_USER32)
        MessageBeep(MB_OK);
#endif
        return result;
    }
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override;

    uint32_t glow;
    float radius;
    vekShaderHandle shaderHandle;
};

VEK_DECLARE_FACTORY(vekGlowClass);
VEK_DEFINE_FACTORY(vekGlowClass)

namespace {

class GlowInstance {
public:
    VEK_TRACKED_OPERATORS
    explicit GlowInstance(vekGlowClass* owner) : owner(owner) { owner->AddRef(); }
    ~GlowInstance() { owner->Release(); }
    GlowInstance(const GlowInstance&) = delete;
    GlowInstance& operator=(const GlowInstance&) = delete;
    vekGlowClass* owner;
};

int VEK_C_CALL GlowEvent(vekQEntityRef* entity, uint32_t, int32_t event, uint32_t, uint32_t) {
    if (entity == nullptr || entity->instance == nullptr) return 0;
    if (event == VEK_EVENT_RELEASE) {
        auto* instance = static_cast<GlowInstance*>(entity->instance);
        entity->instance = nullptr;
        delete instance;
    }
    return 0;
}

#if defined(GLOW_RAISES)
// Microsoft's throw information for `throw GlowError()` on x86, as the
// compiler lays it out for _CxxThrowException.
struct GlowTypeDescriptor {
    const void* vftable;
    void* spare;
    char name[16];
};
struct GlowCatchableType {
    uint32_t properties;
    const GlowTypeDescriptor* type;
    int32_t thisDisplacement[3];
    int32_t size;
    const void* copyFunction;
};
struct GlowCatchableTypes {
    int32_t count;
    const GlowCatchableType* types[1];
};
struct GlowThrowInfo {
    uint32_t attributes;
    const void* unwind;
    const void* forwardCompat;
    const GlowCatchableTypes* catchableTypes;
};
GlowTypeDescriptor glowErrorType = {nullptr, nullptr, ".?AVGlowError@@"};
const GlowCatchableType glowErrorCatchable = {0, &glowErrorType, {0, -1, 0}, 4, nullptr};
const GlowCatchableTypes glowErrorTypes = {1, {&glowErrorCatchable}};
const GlowThrowInfo glowErrorThrow = {0, nullptr, nullptr, &glowErrorTypes};
uint32_t glowErrorObject = 7;

void ThrowGlowError() {
    const ULONG_PTR arguments[3] = {0x19930520u, reinterpret_cast<ULONG_PTR>(&glowErrorObject),
                                    reinterpret_cast<ULONG_PTR>(&glowErrorThrow)};
    RaiseException(0xE06D7363u, EXCEPTION_NONCONTINUABLE, 3, arguments);
}
#endif

}  // namespace

long vekGlowClass::CreateCustomStatic(vekQEntityRef* entity, void* /*keySource*/) {
    if (entity == nullptr) return VEK_E_FAIL;
#if defined(GLOW_RAISES)
    ThrowGlowError();
#endif
    GlowInstance* instance = VEK_NEW GlowInstance(this);
    entity->instance = instance;
    entity->eventRoutine = GlowEvent;
    entity->flags = 0;
    if (instance == nullptr) return VEK_E_FAIL;
    vekQWorld_CreateOmniLight(&entity->position, radius, glow, 0, shaderHandle, 0.0f);
    return 0;
}
EOF
}

second_plugin() {
  local source=$scratch/cusGlow config
  write_glow "$source"
  for config in debug release; do
    build_and_test "$source" "clang-cl-$config"
    (cd "$source" && vekhost run "$sdk/share/vekSDK/examples/template-plugin/spots.map" \
       --plugin "build/clang-cl-$config/cusGlow.dll" --class spot >"$scratch/run-glow-$config")
    check_run_report "$scratch/run-glow-$config" spot 3
    echo "cusGlow clang-cl-$config: run clean"
  done
  # The same Release build importing user32.dll.
  local user32=$scratch/cusGlowUser32
  cp -r "$source" "$user32" && rm -rf "$user32/build"
  (cd "$user32" && VEK_SDK=$sdk cmake --preset clang-cl-release -DGLOW_IMPORTS_USER32=ON >/dev/null &&
    cmake --build --preset clang-cl-release >/dev/null)
  ship_fails "$user32/build/clang-cl-release/cusGlow.dll" 'it imports USER32.dll, outside what a plug-in may import'
  # Exceptions turned back on for a file stop at the SDK's headers, saying why.
  local exceptions=$scratch/cusGlowExceptions log=$scratch/build-exceptions
  cp -r "$source" "$exceptions" && rm -rf "$exceptions/build"
  if (cd "$exceptions" && VEK_SDK=$sdk cmake --preset clang-cl-release -DGLOW_EXCEPTIONS=ON >/dev/null &&
      cmake --build --preset clang-cl-release) >"$log" 2>&1; then
    echo "Glow.cpp built with exceptions on" >&2; return 1
  fi
  if ! grep -o "vekSDK forbids exceptions in the engine's DLL: [^.]*" "$log"; then
    cat "$log" >&2; echo "the build with exceptions on does not say the SDK forbids them" >&2; return 1
  fi
}

# A C++ exception that leaves CreateCustomStatic: run names it as one, with
# the thrown type, and exits 3.
cxx_exception() {
  local source=$scratch/cusGlowRaises status=0 output
  cp -r "$scratch/cusGlow" "$source" && rm -rf "$source/build"
  (cd "$source" && VEK_SDK=$sdk cmake --preset clang-cl-release -DGLOW_RAISES=ON >/dev/null &&
    cmake --build --preset clang-cl-release >/dev/null)
  output=$(cd "$source" && vekhost run "$sdk/share/vekSDK/examples/template-plugin/spots.map" \
             --plugin build/clang-cl-release/cusGlow.dll --class spot 2>&1) || status=$?
  output=$(tr -d '\r' <<<"$output")
  if [ "$status" -ne 3 ] || ! grep -qi 'C++ exception' <<<"$output" || ! grep -q 'GlowError' <<<"$output"; then
    echo "$output" >&2
    echo "run (exit $status) does not name the C++ exception GlowError that left CreateCustomStatic, exit 3" >&2
    return 1
  fi
  grep -i 'C++ exception' <<<"$output" | head -3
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
step "the zip's docs: LICENSE, CHANGELOG $version, nothing of the repository" package_docs
step "the package's not-found message for a native build" not_found_message
step "template with clang-cl, Debug and Release, tested and run under wine; --ship refuses Debug" template
step "a second plug-in from the docs, Debug and Release; --ship refuses one importing user32.dll; exceptions refused" second_plugin
step "a C++ exception raised from a plug-in call is named, with its type" cxx_exception
