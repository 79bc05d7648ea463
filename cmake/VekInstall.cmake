# What `cmake --install` gives a plug-in author, in the prefix:
#
#   include/vekSDK/              the SDK as a plug-in builds it: its headers
#                                and its sources (code/_INCLUDE), without
#                                the test builds' platform front, and the
#                                generated vekVersion.h
#   lib/cmake/vekSDK/            the package: vekSDKConfig.cmake and its
#                                version file, VekPlugin.cmake, the
#                                toolchain files of the presets and
#                                clang-cl-i686.cmake, which the template's
#                                clang-cl presets use
#   lib/                         the engine libraries to link against: the
#                                stand-ins (ELF), their import libraries
#                                (libname.dll.a for mingw, name.lib for
#                                Microsoft's linker and mingw's)
#   bin/                         vekhost, the engine stand-ins (Windows),
#                                cusOmni2 beside vekhost as its default
#   share/vekSDK/examples/       the showroom and the template plug-in
#   share/doc/vekSDK/            the author's pages of docs/
#
# The Windows SDK package (tools/make-windows-sdk.sh) is the mingw prefix
# with the msvc prefix installed over it.
include(CMakePackageConfigHelpers)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/code/_INCLUDE/ DESTINATION include/vekSDK
  PATTERN "vekPlatformFaults.*" EXCLUDE
  PATTERN "*.in" EXCLUDE)
# The version header generated from project(VERSION) (VekVersion.cmake), in
# its place among the others.
install(FILES ${VEK_SDK_GENERATED_INCLUDE_DIR}/vekVersion.h DESTINATION include/vekSDK)

set(VEK_SDK_PACKAGE_DIR lib/cmake/vekSDK)
if(VEK_MSVC_ABI)
  set(VEK_SDK_INSTALLED_BY "Microsoft-ABI (clang, lld-link)")
elseif(WIN32)
  set(VEK_SDK_INSTALLED_BY "mingw")
else()
  set(VEK_SDK_INSTALLED_BY "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vekSDK/vekSDKConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/vekSDKConfig.cmake
  INSTALL_DESTINATION ${VEK_SDK_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vekSDKConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/vekSDKConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/vekSDKConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/vekSDK/VekPlugin.cmake
  ${PROJECT_SOURCE_DIR}/cmake/vekSDK/vekPlugin.map.in
  ${PROJECT_SOURCE_DIR}/cmake/vekSDK/vekFactoryLinkage.cpp
  DESTINATION ${VEK_SDK_PACKAGE_DIR})
# A Windows prefix carries the Windows toolchains and the wine runner; a
# native one all of them.
set(VEK_SDK_TOOLCHAIN_FILTER "")
if(WIN32)
  set(VEK_SDK_TOOLCHAIN_FILTER PATTERN "linux-*" EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/cmake/toolchains/ DESTINATION ${VEK_SDK_PACKAGE_DIR}/toolchains
  USE_SOURCE_PERMISSIONS ${VEK_SDK_TOOLCHAIN_FILTER})

set(VEK_ENGINE_NAMES nyKernel nyMemLeak nysh nyWorld)
if(VEK_MSVC_ABI)
  foreach(name IN LISTS VEK_ENGINE_NAMES)
    install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/${name}.lib DESTINATION lib)
  endforeach()
else()
  set_target_properties(${VEK_ENGINE_NAMES} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${VEK_ENGINE_NAMES} RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
  if(WIN32 AND VEK_DLLTOOL)
    foreach(name IN LISTS VEK_ENGINE_NAMES)
      install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/${name}.lib DESTINATION lib)
    endforeach()
  endif()
endif()

# vekhost finds its default plug-in beside itself.
#
# The installed binaries are built with the run path they are installed
# with, one that holds for both trees (the engine's libraries beside them
# in the build tree, in ../lib once installed): a build run path that the
# install step edits in place is padded with empty entries, each of which
# means the working folder.
set(VEK_INSTALLED_RPATH "$ORIGIN:$ORIGIN/../lib")
set_target_properties(cusOmni2 PROPERTIES INSTALL_RPATH "${VEK_INSTALLED_RPATH}" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS cusOmni2 LIBRARY DESTINATION bin)
if(TARGET vekhost)
  set_target_properties(vekhost PROPERTIES INSTALL_RPATH "${VEK_INSTALLED_RPATH}" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS vekhost RUNTIME DESTINATION bin)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/examples/showroom.map ${PROJECT_SOURCE_DIR}/examples/showroom.params
  DESTINATION share/vekSDK/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/template-plugin DESTINATION share/vekSDK/examples
  PATTERN "build" EXCLUDE PATTERN "CMakeUserPresets.json" EXCLUDE)
install(FILES
  ${PROJECT_SOURCE_DIR}/docs/writing-a-plugin.md
  ${PROJECT_SOURCE_DIR}/docs/vekhost.md
  ${PROJECT_SOURCE_DIR}/docs/vekhost-run.md
  ${PROJECT_SOURCE_DIR}/docs/vekhost-reports.md
  ${PROJECT_SOURCE_DIR}/docs/vekhost-validate.md
  ${PROJECT_SOURCE_DIR}/docs/vekhost-watch.md
  ${PROJECT_SOURCE_DIR}/docs/map-format.md
  ${PROJECT_SOURCE_DIR}/docs/shipping-your-plugin.md
  DESTINATION share/doc/vekSDK)
