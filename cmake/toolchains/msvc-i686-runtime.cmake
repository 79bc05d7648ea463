# The C runtime of 32-bit Windows in Microsoft's C++ ABI on a machine
# without Microsoft's own: included by both toolchains of that ABI,
# msvc-i686.cmake (clang's GNU driver, the tree's preset msvc) and
# clang-cl-i686.cmake (clang-cl, the one an author's CMakePresets.json uses).
#
# There is no C++ standard library for this target, so a plug-in is built on
# the C runtime alone:
#   - headers: wine's C runtime and Windows headers (libwine-dev), in their
#     UCRT mode, whose printf family is the C99 one (exact decimal digits,
#     snprintf always terminates);
#   - imports: the UCRT's api-ms-win-crt-*.dll and KERNEL32.dll, through
#     mingw-w64's import libraries (libucrt.a, libkernel32.a), and the four
#     engine DLLs through import libraries made from their export lists.
# The image links no compiler runtime: no default libraries and the SDK's
# entry point, which runs static objects' constructors and destructors
# (vekPlugin/DllStartUp.cpp), so nothing may need exception tables,
# run-time type information, stack cookies, stack probes or thread-local
# data.
#
# Gives
#   VEK_MSVC_DEFINES          the definitions every translation unit needs
#   VEK_MSVC_SYSTEM_INCLUDES  the C runtime's and Windows' header folders
#   VEK_MSVC_LIBRARIES        the C runtime's and the system's import libraries
# Another Linux may keep them elsewhere: -DVEK_WINE_INCLUDE=<folder holding
# msvcrt/ and windows/> and -DVEK_MINGW_LIB=<folder holding libucrt.a>.
if(NOT VEK_WINE_INCLUDE)
  set(VEK_WINE_INCLUDE /usr/include/wine/wine)
endif()
if(NOT VEK_MINGW_LIB)
  set(VEK_MINGW_LIB /usr/i686-w64-mingw32/lib)
endif()
# The compiler checks configure their own projects with this file.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEK_WINE_INCLUDE VEK_MINGW_LIB)

foreach(needed "${VEK_WINE_INCLUDE}/msvcrt/stdio.h" "${VEK_WINE_INCLUDE}/windows/windows.h"
               "${VEK_MINGW_LIB}/libucrt.a" "${VEK_MINGW_LIB}/libkernel32.a")
  if(NOT EXISTS "${needed}")
    message(FATAL_ERROR "No ${needed}: the C runtime of this toolchain is wine's headers "
      "(Debian: libwine-dev) and mingw-w64's import libraries (Debian: mingw-w64-i686-dev); "
      "-DVEK_WINE_INCLUDE=... and -DVEK_MINGW_LIB=... name other folders")
  endif()
endforeach()

# Why each definition (what a plug-in needs beyond them, no exceptions,
# RTTI, stack cookies or thread-safe statics and the SDK's entry point,
# is added by vek_add_plugin, VekPlugin.cmake):
#   _UCRT                    wine's headers declare the UCRT's entry points
#   _Interlocked...=...      wine's winnt.h defines eight 64-bit interlocked
#                            functions that clang has as builtins; renamed,
#                            they stay unused inline functions
set(VEK_MSVC_DEFINES _UCRT)
foreach(builtin _InterlockedAnd64 _InterlockedCompareExchangePointer _InterlockedDecrement64
                _InterlockedExchangeAdd64 _InterlockedExchangePointer _InterlockedIncrement64
                _InterlockedOr64 _InterlockedXor64)
  list(APPEND VEK_MSVC_DEFINES ${builtin}=vekWine${builtin})
endforeach()
set(VEK_MSVC_SYSTEM_INCLUDES ${VEK_WINE_INCLUDE}/msvcrt ${VEK_WINE_INCLUDE}/windows)
set(VEK_MSVC_LIBRARIES ${VEK_MINGW_LIB}/libucrt.a ${VEK_MINGW_LIB}/libkernel32.a)
