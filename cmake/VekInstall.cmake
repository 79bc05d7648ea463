# What `cmake --install` gives a plug-in author, in the prefix:
#
#   include/vekSDK/              the SDK as a plug-in builds it: its headers
#                                and its sources (code/_INCLUDE), without
#                                the test builds' platform front, and the
#                                generated vekVersion.h
#   lib/cmake/vekSDK/            the package: vekSDKConfig.cmake and its
#                                version file, VekPlugin.cmake, the
#                                toolchain files of the presets
#   lib/                         the engine libraries to link against: the
#                                stand-ins (ELF), their import libraries
#                                (libname.dll.a for mingw, name.lib for
#                                Microsoft's linker and mingw's)
#   bin/                         vekhost, the engine stand-ins (Windows),
#                                cusOmni2 beside vekhost as its default
#   share/vekSDK/examples/       the showroom and the template plug-in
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
install(DIRECTORY ${PROJECT_SOURCE_DIR}/cmake/toolchains/ DESTINATION ${VEK_SDK_PACKAGE_DIR}/toolchains
  USE_SOURCE_PERMISSIONS)

set(VEK_ENGINE_NAMES nyKernel nyMemLeak nysh nyWorld)
if(VEK_MSVC_ABI)
  foreach(name IN LISTS VEK_ENGINE_NAMES)
    install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/${name}.lib DESTINATION lib)
  endforeach()
else()
  set_target_properties(${VEK_ENGINE_NAMES} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${VEK_ENGINE_NAMES} RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
  if(WIN32 AND VEK_DLLTOOL)
    foreach(name IN LISTS VEK_ENGINE_NAMES)
      install(FILES ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/${name}.lib DESTINATION lib)
    endforeach()
  endif()
endif()

# vekhost finds its default plug-in beside itself.
install(TARGETS cusOmni2 LIBRARY DESTINATION bin)
if(TARGET vekhost)
  set_target_properties(vekhost PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS vekhost RUNTIME DESTINATION bin)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/examples/showroom.map ${PROJECT_SOURCE_DIR}/examples/showroom.params
  DESTINATION share/vekSDK/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/template-plugin DESTINATION share/vekSDK/examples)
