# VekVersion.cmake - the SDK's version header, vekVersion.h, from
# project(VERSION): generated into VEK_SDK_GENERATED_INCLUDE_DIR, which
# vekSdk and the engine libraries carry as an include folder, and installed
# beside the SDK's headers (VekInstall.cmake). A version without a minor or
# patch number counts them as 0 in the numbers: 1.0 is 1, 0, 0. The header
# is generated: edit code/_INCLUDE/vekVersion.h.in, never the generated file.
set(VEK_SDK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(VEK_SDK_VERSION_MINOR 0)
set(VEK_SDK_VERSION_PATCH 0)
if(NOT "${PROJECT_VERSION_MINOR}" STREQUAL "")
  set(VEK_SDK_VERSION_MINOR ${PROJECT_VERSION_MINOR})
endif()
if(NOT "${PROJECT_VERSION_PATCH}" STREQUAL "")
  set(VEK_SDK_VERSION_PATCH ${PROJECT_VERSION_PATCH})
endif()
# As the project writes it, as vekhost --version and the package's version
# file give it.
set(VEK_SDK_VERSION_STRING "${PROJECT_VERSION}")

set(VEK_SDK_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/code/_INCLUDE)
configure_file(${PROJECT_SOURCE_DIR}/code/_INCLUDE/vekVersion.h.in
  ${VEK_SDK_GENERATED_INCLUDE_DIR}/vekVersion.h @ONLY)

# The SDK's headers, the written ones and the generated one, for targets that
# read the SDK's declarations without linking its objects (the engine
# stand-ins, the host, the benchmarks).
add_library(vekSdkHeaders INTERFACE)
target_include_directories(vekSdkHeaders INTERFACE
  ${PROJECT_SOURCE_DIR}/code/_INCLUDE ${VEK_SDK_GENERATED_INCLUDE_DIR})
