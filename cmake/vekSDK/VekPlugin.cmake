# VekPlugin.cmake - how a plug-in binary is made from the SDK. This file is
# the same in the source tree (code/CMakeLists.txt builds cusOmni2 with it)
# and in the installed package (vekSDKConfig.cmake includes it).
#
#   vek_sdk_sources(OUT ROOT)      the SDK's sources under ROOT, the
#                                  platform side of this target included,
#                                  the platform front excluded
#   vek_sdk_requirements(TARGET SCOPE)
#                                  the definitions and flags that every
#                                  translation unit of a plug-in needs
#   vek_add_plugin(NAME SOURCES ... [EXPORT_CLASSES class...] [DLLMAIN file])
#                                  a plug-in module from the author's
#                                  sources and the target vekSDK::plugin
#   vek_add_validate_test(TARGET [NAME test] [HOST vekhost] [JUNIT file]
#                         [ARGS option...])
#                                  a CTest test, NAME (default
#                                  TARGET.validate), that runs
#                                  `vekhost validate` on the plug-in TARGET
#                                  builds, with the options ARGS; JUNIT
#                                  writes the results also as JUnit XML to
#                                  file, in the build folder when relative.
#                                  The vekhost is HOST, or
#                                  VEKHOST_EXECUTABLE (the package's own,
#                                  or one a -D names); it runs through
#                                  CMAKE_CROSSCOMPILING_EMULATOR when that
#                                  is set, so a Windows plug-in built on
#                                  Linux is validated under wine
#
# vekSDK::plugin carries the SDK's sources (or objects) with the direct
# platform front, its include folder, vek_sdk_requirements and the four
# engine libraries, and names the SDK folder in its property VEK_SDK_ROOT.
#
#   VEK_PLUGIN_NO_RUNTIME          (option, Microsoft's ABI) a DLL that
#                                  links no compiler runtime, with the
#                                  SDK's entry point; on by default but
#                                  for Microsoft's cl.exe
include_guard(GLOBAL)

set(VEK_PLUGIN_RULES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Microsoft's C++ ABI: clang with an msvc target, clang-cl or cl.
if(CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
  set(VEK_PLUGIN_MSVC_ABI ON)
else()
  set(VEK_PLUGIN_MSVC_ABI OFF)
endif()

# In Microsoft's ABI a plug-in DLL links no compiler runtime by default: the
# toolchains of this kit (clang for i686-pc-windows-msvc, clang-cl) have the
# C runtime's import libraries and no C++ library, and the engine's own DLL
# is built that way. The SDK then brings the entry point (vekDllStartUp,
# vekPlugin/DllStartUp.cpp: static objects' constructors and destructors)
# and the compiler is told that nothing of the runtime is there. Microsoft's
# own cl.exe comes with its runtime, so there the default is off and
# vek_add_plugin leaves the runtime, the entry point, exceptions and RTTI to
# the compiler's defaults and the author's flags.
if(VEK_PLUGIN_MSVC_ABI)
  if(MSVC AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(VEK_PLUGIN_NO_RUNTIME_DEFAULT OFF)
  else()
    set(VEK_PLUGIN_NO_RUNTIME_DEFAULT ON)
  endif()
  option(VEK_PLUGIN_NO_RUNTIME
    "Plug-in DLLs link no compiler runtime: the SDK's entry point, no exceptions or RTTI"
    ${VEK_PLUGIN_NO_RUNTIME_DEFAULT})
else()
  set(VEK_PLUGIN_NO_RUNTIME OFF)  # ELF and mingw: the toolchain's runtime
endif()

function(vek_sdk_sources out root)
  set(sources
    ${root}/vekQModule/TrackedMemory.cpp
    ${root}/vekQModule/Text.cpp
    ${root}/vekQModule/Param.cpp
    ${root}/vekQModule/ModuleClass.cpp
    ${root}/vekQModule/KeptOverwrite.cpp
    ${root}/vekQModule/ModuleAutosave.cpp
    ${root}/vekQObjClass/ObjClass.cpp
    ${root}/vekQObjClass/Obj.cpp
    ${root}/vekQObjClass/CustomClass.cpp)
  if(WIN32)
    list(APPEND sources ${root}/platform/vekPlatformWin32.cpp)
  else()
    list(APPEND sources ${root}/platform/vekPlatformPosix.cpp)
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(vek_sdk_requirements target scope)
  target_compile_features(${target} ${scope} cxx_std_17)
  # The SDK classes are defined here and exported from the plug-in binary.
  target_compile_definitions(${target} ${scope} VEK_BUILDING_SDK)
  # The constructors leave fields to the zero fill of the tracked block they
  # run in. g++ otherwise treats an object's storage as undefined when its
  # constructor starts, so such a field need not read as the block's zeros.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} ${scope} -fno-lifetime-dse)
  endif()
  # A DLL in Microsoft's ABI with VEK_PLUGIN_NO_RUNTIME links no compiler
  # runtime and has the SDK's entry point, so nothing may need what that
  # runtime would bring:
  #   no exceptions           no unwind tables, no __CxxFrameHandler import
  #   no RTTI                 no type descriptors, which pull in type_info's
  #                           virtual table from vcruntime140.dll
  #   no stack protector      no security cookie (__security_cookie lives
  #                           in the compiler's static runtime)
  #   no thread-safe statics  no _Init_thread_header guards
  if(VEK_PLUGIN_NO_RUNTIME)
    if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
      target_compile_options(${target} ${scope} /EHs-c- /GR- /GS- /Zc:threadSafeInit-)
    else()
      target_compile_options(${target} ${scope}
        -fno-exceptions -fno-rtti -fno-stack-protector -fno-threadsafe-statics)
    endif()
  endif()
endfunction()

function(vek_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 VEK_PLUGIN "" "DLLMAIN" "SOURCES;EXPORT_CLASSES")
  if(NOT VEK_PLUGIN_SOURCES)
    message(FATAL_ERROR "vek_add_plugin(${name}): no SOURCES")
  endif()
  if(VEK_PLUGIN_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vek_add_plugin(${name}): unknown arguments ${VEK_PLUGIN_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET vekSDK::plugin)
    message(FATAL_ERROR "vek_add_plugin(${name}): no target vekSDK::plugin; find_package(vekSDK) first")
  endif()
  get_target_property(sdk_root vekSDK::plugin VEK_SDK_ROOT)

  # Loaded by name, never linked against: libNAME.so, NAME.dll.
  add_library(${name} MODULE ${VEK_PLUGIN_SOURCES})
  target_link_libraries(${name} PRIVATE vekSDK::plugin)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  # A member that hides a virtual function of the SDK's classes instead of
  # overriding it (a CreateCustomStatic with another signature) is never
  # called by the host: the author's sources warn of it. The SDK's own
  # sources are left out.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    set(hiding_warnings /w14263 /w14264 /w14266)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
    set(hiding_warnings -Woverloaded-virtual)
  else()
    set(hiding_warnings "")
  endif()
  if(hiding_warnings)
    set_property(SOURCE ${VEK_PLUGIN_SOURCES} APPEND PROPERTY COMPILE_OPTIONS ${hiding_warnings})
    # g++ reports the hidden function where the SDK declares it, and says
    # nothing of a declaration in a system header: the SDK's folder is an
    # ordinary include folder here.
    set_target_properties(${name} PROPERTIES NO_SYSTEM_FROM_IMPORTED ON)
  endif()

  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "")
    if(VEK_PLUGIN_DLLMAIN)
      target_sources(${name} PRIVATE ${VEK_PLUGIN_DLLMAIN})
    else()
      target_sources(${name} PRIVATE ${sdk_root}/vekPlugin/DllMain.cpp)
    endif()
    if(VEK_PLUGIN_NO_RUNTIME)
      # With no compiler runtime, the SDK's start-up is the entry point: it
      # runs the static objects' constructors, DllMain, and their
      # destructors.
      target_sources(${name} PRIVATE ${sdk_root}/vekPlugin/MsvcImage.cpp
                                     ${sdk_root}/vekPlugin/DllStartUp.cpp)
      target_link_options(${name} PRIVATE "LINKER:/entry:vekDllStartUp")
    endif()
  elseif(NOT APPLE)
    # ELF: the factory and the SDK classes (and EXPORT_CLASSES) are the
    # binary's only exports; an undefined name fails the link, not the load.
    set(VEK_PLUGIN_EXTRA_EXPORTS "")
    foreach(class IN LISTS VEK_PLUGIN_EXPORT_CLASSES)
      string(APPEND VEK_PLUGIN_EXTRA_EXPORTS
        "      ${class}::*;\n"
        "      \"vtable for ${class}\";\n"
        "      \"typeinfo for ${class}\";\n"
        "      \"typeinfo name for ${class}\";\n")
    endforeach()
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    configure_file(${VEK_PLUGIN_RULES_DIR}/vekPlugin.map.in ${map} @ONLY)
    target_link_options(${name} PRIVATE LINKER:--version-script=${map})
    # Under clang's sanitizers (preset fuzz) their runtime comes with the
    # executable that loads the binary, so its references stay undefined.
    if(NOT DEFINED VEK_LINK_NO_UNDEFINED OR VEK_LINK_NO_UNDEFINED)
      target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    # The factory must be defined with C linkage: a reference to the plain
    # name fails the link otherwise, in a function named for the fix.
    target_sources(${name} PRIVATE ${VEK_PLUGIN_RULES_DIR}/vekFactoryLinkage.cpp)
  endif()
endfunction()

function(vek_add_validate_test target)
  cmake_parse_arguments(PARSE_ARGV 1 VEK_VALIDATE "" "NAME;HOST;JUNIT" "ARGS")
  if(VEK_VALIDATE_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vek_add_validate_test(${target}): unknown arguments ${VEK_VALIDATE_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "vek_add_validate_test(${target}): no target ${target}; vek_add_plugin(${target} ...) first")
  endif()
  set(name ${target}.validate)
  if(VEK_VALIDATE_NAME)
    set(name ${VEK_VALIDATE_NAME})
  endif()
  set(host ${VEK_VALIDATE_HOST})
  if(NOT host)
    set(host ${VEKHOST_EXECUTABLE})
  endif()
  # No test rather than one that cannot start: said at configure time, and
  # ctest --no-tests=error notices.
  if(NOT host)
    message(WARNING "vek_add_validate_test(${target}): no test: this SDK prefix holds no vekhost; "
      "name one with HOST or -DVEKHOST_EXECUTABLE=<path>")
    return()
  endif()
  set(command ${host} validate $<TARGET_FILE:${target}>)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(command ${CMAKE_CROSSCOMPILING_EMULATOR} ${command})
  elseif(WIN32 AND NOT CMAKE_HOST_WIN32)
    message(WARNING "vek_add_validate_test(${target}): no test: a Windows vekhost needs a runner here; "
      "set CMAKE_CROSSCOMPILING_EMULATOR, e.g. to "
      "\"${VEK_PLUGIN_RULES_DIR}/toolchains/wine-run.sh;<a wine prefix folder>\"")
    return()
  endif()
  if(VEK_VALIDATE_JUNIT)
    cmake_path(ABSOLUTE_PATH VEK_VALIDATE_JUNIT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND command --junit ${VEK_VALIDATE_JUNIT})
  endif()
  add_test(NAME ${name} COMMAND ${command} ${VEK_VALIDATE_ARGS})
endfunction()
