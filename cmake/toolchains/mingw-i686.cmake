# 32-bit Windows with MinGW-w64 (i686), the host's architecture. Tests run
# under wine through wine-run.sh, which keeps a private prefix in the build
# folder.
#
# The posix thread model (i686-w64-mingw32-g++-posix) gives the whole C++11
# thread library (std::thread, std::mutex, std::condition_variable), which
# GCC 12's win32 model lacks, so test and host code may use it freely. Its
# one cost, libwinpthread-1.dll, goes away with -static below: every binary
# links libgcc, libstdc++ and winpthread statically and needs no MinGW DLL
# at run time, so cusOmni2.dll imports only system DLLs and the four engine
# libraries, as it will beside the real engine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VEK_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VEK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VEK_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${VEK_MINGW_TRIPLE}-objdump)

foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -static)
endforeach()

# Libraries and headers from the MinGW sysroot only; CMake package files
# from both, so header-only packages of the build machine (nlohmann_json)
# are found. No compiled package is looked up for this target: GoogleTest is
# built from source and the benchmarks are off.
set(CMAKE_FIND_ROOT_PATH /usr/${VEK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every program the build or the tests run goes through wine. Test lists are
# read when ctest starts rather than after each link, so a build needs no
# wine at all.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
