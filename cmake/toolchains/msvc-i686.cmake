# 32-bit Windows in Microsoft's C++ ABI, the engine's own: clang for
# i686-pc-windows-msvc and lld-link, with Debian's packages only.
#
# The C runtime it builds on, wine's headers and mingw-w64's import
# libraries, and why: msvc-i686-runtime.cmake, shared with clang-cl-i686.cmake.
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

include(${CMAKE_CURRENT_LIST_DIR}/msvc-i686-runtime.cmake)
set(VEK_MSVC_COMPILE_FLAGS "")
foreach(define IN LISTS VEK_MSVC_DEFINES)
  list(APPEND VEK_MSVC_COMPILE_FLAGS -D${define})
endforeach()
foreach(include IN LISTS VEK_MSVC_SYSTEM_INCLUDES)
  list(APPEND VEK_MSVC_COMPILE_FLAGS -isystem ${include})
endforeach()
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
list(JOIN VEK_MSVC_LIBRARIES " " VEK_MSVC_LIBRARIES_TEXT)
set(CMAKE_C_STANDARD_LIBRARIES "${VEK_MSVC_LIBRARIES_TEXT}"
    CACHE STRING "The C runtime and the system's import libraries")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}"
    CACHE STRING "The C runtime and the system's import libraries")

# Import libraries of the engine DLLs are made from their export lists.
find_program(VEK_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
