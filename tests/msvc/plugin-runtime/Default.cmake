# cmake -DVEK_SOURCE_DIR=DIR [-D<compiler variables>] -P Default.cmake
# Prints VEK_PLUGIN_NO_RUNTIME as VekPlugin.cmake sets it for a compiler the
# -D variables describe (CMAKE_CXX_COMPILER_ID, CMAKE_CXX_SIMULATE_ID, MSVC).
cmake_minimum_required(VERSION 3.25)
include(${VEK_SOURCE_DIR}/cmake/vekSDK/VekPlugin.cmake)
message("no_runtime=${VEK_PLUGIN_NO_RUNTIME}")
