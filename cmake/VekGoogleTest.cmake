# GoogleTest for the test suite: the installed package, or, with
# VEK_GTEST_FROM_SOURCE, built here from Debian's sources (for targets the
# installed libraries were not built for: -m32, MinGW). Either way the
# suite links GTest::gtest, GTest::gmock and GTest::gtest_main.
option(VEK_GTEST_FROM_SOURCE "Build GoogleTest from its sources instead of find_package(GTest)" OFF)
set(VEK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for VEK_GTEST_FROM_SOURCE")

if(VEK_GTEST_FROM_SOURCE)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    # SYSTEM: the project's warnings-as-errors must not apply to its headers.
    add_subdirectory(${VEK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
