# 32-bit Windows in Microsoft's C++ ABI with clang-cl, the compiler driver
# that takes cl.exe's options, and lld-link: the toolchain of a plug-in
# author's "clang-cl" presets (examples/template-plugin/CMakePresets.json).
#
#   cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=<SDK>/lib/cmake/vekSDK/toolchains/clang-cl-i686.cmake
#
# On Linux the C runtime is wine's headers and mingw-w64's import libraries
# (msvc-i686-runtime.cmake, which the tree's msvc-i686.cmake shares), and
# the image links no compiler runtime. On Windows, from a Visual Studio x86
# developer prompt, the headers and libraries are the ones that prompt names
# (INCLUDE, LIB), and this file only picks the compiler and the target.
#
# Release links with /OPT:REF /OPT:ICF, as Visual Studio's Release does.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

set(VEK_MSVC_TRIPLE i686-pc-windows-msvc)
# clang-cl or a versioned clang-cl-NN, the newest first; lld-link and, off
# Windows, the LLVM tools that stand in for lib.exe, rc.exe and mt.exe.
set(_vek_llvm_versions "")
foreach(version RANGE 30 14 -1)
  list(APPEND _vek_llvm_versions ${version})
endforeach()
function(_vek_find_llvm_tool variable tool)
  set(names ${tool})
  foreach(version IN LISTS _vek_llvm_versions)
    list(APPEND names ${tool}-${version})
  endforeach()
  find_program(${variable} NAMES ${names} NAMES_PER_DIR HINTS "$ENV{ProgramFiles}/LLVM/bin" REQUIRED)
endfunction()
_vek_find_llvm_tool(VEK_CLANG_CL clang-cl)
_vek_find_llvm_tool(VEK_LLD_LINK lld-link)

set(CMAKE_C_COMPILER ${VEK_CLANG_CL})
set(CMAKE_CXX_COMPILER ${VEK_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${VEK_MSVC_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${VEK_MSVC_TRIPLE})
set(CMAKE_LINKER ${VEK_LLD_LINK})

foreach(kind SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "/OPT:REF /OPT:ICF")
endforeach()

if(CMAKE_HOST_WIN32)
  return()
endif()
# The programs the build's tests run, vekhost.exe for vek_add_validate_test
# among them, run under wine unless the author names another runner: in one
# prefix per user, made once (about 600 MB) and shared by every build folder,
# or the one the environment variable VEK_WINE_PREFIX names. The runner goes
# through sh, so an unzip tool that drops its run bit does not matter.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  if(DEFINED ENV{VEK_WINE_PREFIX} AND NOT "$ENV{VEK_WINE_PREFIX}" STREQUAL "")
    set(_vek_wine_prefix "$ENV{VEK_WINE_PREFIX}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_vek_wine_prefix "$ENV{XDG_CACHE_HOME}/vekSDK/wineprefix")
  else()
    set(_vek_wine_prefix "$ENV{HOME}/.cache/vekSDK/wineprefix")
  endif()
  find_program(VEK_SH sh REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEK_SH} ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${_vek_wine_prefix})
endif()

_vek_find_llvm_tool(VEK_LLVM_LIB llvm-lib)
_vek_find_llvm_tool(VEK_LLVM_RC llvm-rc)
_vek_find_llvm_tool(VEK_LLVM_MT llvm-mt)
set(CMAKE_AR ${VEK_LLVM_LIB})
set(CMAKE_RC_COMPILER ${VEK_LLVM_RC})
set(CMAKE_MT ${VEK_LLVM_MT})

# The compiler checks would link a program, which needs a C runtime start-up
# this toolchain does not have.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

include(${CMAKE_CURRENT_LIST_DIR}/msvc-i686-runtime.cmake)
# The C runtime's folders go before clang's own headers, as -isystem puts
# them with clang's GNU driver (msvc-i686.cmake); clang-cl's /imsvc would
# put them after.
set(VEK_MSVC_COMPILE_FLAGS "")
foreach(define IN LISTS VEK_MSVC_DEFINES)
  list(APPEND VEK_MSVC_COMPILE_FLAGS -D${define})
endforeach()
foreach(include IN LISTS VEK_MSVC_SYSTEM_INCLUDES)
  list(APPEND VEK_MSVC_COMPILE_FLAGS /clang:-isystem${include})
endforeach()
list(JOIN VEK_MSVC_COMPILE_FLAGS " " VEK_MSVC_COMPILE_FLAGS)
set(CMAKE_C_FLAGS_INIT "${VEK_MSVC_COMPILE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VEK_MSVC_COMPILE_FLAGS}")

# No default library is searched (the objects name Microsoft's runtime
# libraries, which are not here), only the C runtime and the system's import
# libraries. The image is not marked SafeSEH: mingw-w64's import libraries
# carry no SafeSEH tables, and the image registers no exception handler.
foreach(kind SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "/nodefaultlib /safeseh:no")
endforeach()
list(JOIN VEK_MSVC_LIBRARIES " " VEK_MSVC_LIBRARIES_TEXT)
set(CMAKE_C_STANDARD_LIBRARIES "${VEK_MSVC_LIBRARIES_TEXT}"
    CACHE STRING "The C runtime and the system's import libraries")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}"
    CACHE STRING "The C runtime and the system's import libraries")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
