# 32-bit Windows in Microsoft's C++ ABI, the engine's own: clang for
# i686-pc-windows-msvc and lld-link, with Debian's packages only.
#
# There is no C++ standard library for this target, so only the SDK and the
# plug-in are built here, on the C runtime alone:
#   - headers: wine's C runtime and Windows headers (libwine-dev), in their
#     UCRT mode, whose printf family is the C99 one (exact decimal digits,
#     snprintf always terminates);
#   - imports: the UCRT's api-ms-win-crt-*.dll and KERNEL32.dll, through
#     mingw-w64's import libraries (libucrt.a, libkernel32.a), and the four
#     engine DLLs through import libraries made from engine/exports/*.def.
# The image links no compiler runtime: no default libraries and the SDK's
# entry point, which runs static objects' constructors and destructors
# (vekPlugin/DllStartUp.cpp), so nothing may need exception tables,
# run-time type information, stack cookies, stack probes or thread-local
# data.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

set(VEK_MSVC_TRIPLE i686-pc-windows-msvc)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${VEK_MSVC_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${VEK_MSVC_TRIPLE})
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-ar)
set(CMAKE_RANLIB llvm-ranlib)
set(CMAKE_RC_COMPILER llvm-rc)
# The compiler checks would link a program, which needs a C runtime start-up
# this toolchain does not have.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(VEK_WINE_INCLUDE /usr/include/wine/wine)
set(VEK_MINGW_LIB /usr/i686-w64-mingw32/lib)

# Why each flag (what a plug-in needs beyond them, no exceptions, RTTI,
# stack cookies or thread-safe statics and the SDK's entry point, is
# added by vek_add_plugin, cmake/vekSDK/VekPlugin.cmake):
#   -D_UCRT                  wine's headers declare the UCRT's entry points
#   -D_Interlocked...=...    wine's winnt.h defines eight 64-bit interlocked
#                            functions that clang has as builtins; renamed,
#                            they stay unused inline functions
set(VEK_MSVC_COMPILE_FLAGS -D_UCRT)
foreach(builtin _InterlockedAnd64 _InterlockedCompareExchangePointer _InterlockedDecrement64
                _InterlockedExchangeAdd64 _InterlockedExchangePointer _InterlockedIncrement64
                _InterlockedOr64 _InterlockedXor64)
  list(APPEND VEK_MSVC_COMPILE_FLAGS -D${builtin}=vekWine${builtin})
endforeach()
list(APPEND VEK_MSVC_COMPILE_FLAGS
  -isystem ${VEK_WINE_INCLUDE}/msvcrt -isystem ${VEK_WINE_INCLUDE}/windows)
list(JOIN VEK_MSVC_COMPILE_FLAGS " " VEK_MSVC_COMPILE_FLAGS)
set(CMAKE_C_FLAGS_INIT "${VEK_MSVC_COMPILE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VEK_MSVC_COMPILE_FLAGS}")

# No default library is searched: there are none here, only the C runtime
# and system import libraries below. The image is not marked SafeSEH:
# mingw-w64's import libraries carry no SafeSEH tables, and the image
# registers no exception handler.
foreach(kind SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Xlinker /nodefaultlib -Xlinker /safeseh:no")
endforeach()
set(CMAKE_C_STANDARD_LIBRARIES "${VEK_MINGW_LIB}/libucrt.a ${VEK_MINGW_LIB}/libkernel32.a"
    CACHE STRING "The C runtime and the system's import libraries")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}"
    CACHE STRING "The C runtime and the system's import libraries")

# Import libraries of the engine DLLs are made from their export lists.
find_program(VEK_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
