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
#                         [SHIP] [ARGS option...])
#                                  a CTest test, NAME (default
#                                  TARGET.validate), that runs
#                                  `vekhost validate` on the plug-in TARGET
#                                  builds, with the options ARGS; JUNIT
#                                  writes the results also as JUnit XML to
#                                  file, in the build folder when relative;
#                                  SHIP adds `--ship`, the check that the
#                                  DLL is one to hand to the engine's users
#                                  (a Release build, allowed imports only).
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
# The engine's DLL (Microsoft's ABI) has one set of rules whatever the
# compiler, clang-cl, clang or Microsoft's cl.exe: no compiler runtime, so
# no exceptions, no RTTI and no C++ standard library; the C runtime through
# the UCRT's DLLs, and the SDK's entry point (vekPlugin.h, "Rules for the
# engine's DLL", says why). There is no switch to lift them: a DLL that
# needs vcruntime140.dll or msvcp140.dll needs them on every machine that
# runs the engine, and the engine's users do not have them.
include_guard(GLOBAL)

set(VEK_PLUGIN_RULES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Microsoft's C++ ABI: clang with an msvc target, clang-cl or cl. Told again
# in each function, which may be called from a folder this file was not
# included in (include_guard keeps it to one include).
macro(_vek_plugin_msvc_abi out)
  if(CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    set(${out} ON)
  else()
    set(${out} OFF)
  endif()
endmacro()
_vek_plugin_msvc_abi(VEK_PLUGIN_MSVC_ABI)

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
  _vek_plugin_msvc_abi(VEK_PLUGIN_MSVC_ABI)
  target_compile_features(${target} ${scope} cxx_std_17)
  # The SDK classes are defined here and exported from the plug-in binary.
  target_compile_definitions(${target} ${scope} VEK_BUILDING_SDK)
  # The constructors leave fields to the zero fill of the tracked block they
  # run in. g++ otherwise treats an object's storage as undefined when its
  # constructor starts, so such a field need not read as the block's zeros.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} ${scope} -fno-lifetime-dse)
  endif()
  # A DLL in Microsoft's ABI links no compiler runtime and has the SDK's
  # entry point, so nothing may need what that runtime would bring:
  #   no exceptions           no unwind tables, no __CxxFrameHandler import
  #   no RTTI                 no type descriptors, which pull in type_info's
  #                           virtual table from vcruntime140.dll
  #   no stack protector      no security cookie (__security_cookie lives
  #                           in the compiler's static runtime)
  #   no thread-safe statics  no _Init_thread_header guards
  # These come after the author's flags (CMake's default /EHsc among them),
  # so they hold; vekAbi.h refuses a build that turns exceptions or RTTI
  # back on, saying why. cl.exe would compile a throw with exceptions off
  # and fail only at the link, on the runtime's _CxxThrowException: C4530
  # is made an error there, so the throw itself is named.
  if(VEK_PLUGIN_MSVC_ABI)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
      target_compile_options(${target} ${scope} /EHs-c- /GR- /GS- /Zc:threadSafeInit- /we4530)
    elseif(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
      target_compile_options(${target} ${scope} /EHs-c- /GR- /GS- /Zc:threadSafeInit-)
    else()
      target_compile_options(${target} ${scope}
        -fno-exceptions -fno-rtti -fno-stack-protector -fno-threadsafe-statics)
    endif()
  endif()
endfunction()

function(vek_add_plugin name)
  _vek_plugin_msvc_abi(VEK_PLUGIN_MSVC_ABI)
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
    # Once per source, however many plug-ins of this folder compile it.
    foreach(source IN LISTS VEK_PLUGIN_SOURCES)
      get_property(options SOURCE ${source} PROPERTY COMPILE_OPTIONS)
      foreach(warning IN LISTS hiding_warnings)
        if(NOT warning IN_LIST options)
          set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${warning})
        endif()
      endforeach()
    endforeach()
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
    # Which build made the DLL, Release or Debug, for vekhost validate --ship.
    target_sources(${name} PRIVATE ${sdk_root}/vekPlugin/BuildMark.cpp)
    if(VEK_PLUGIN_MSVC_ABI)
      # With no compiler runtime, the SDK's start-up is the entry point: it
      # runs the static objects' constructors, DllMain, and their
      # destructors. The runtime library setting names no debug runtime in
      # any configuration, so that no object asks for one.
      target_sources(${name} PRIVATE ${sdk_root}/vekPlugin/MsvcImage.cpp
                                     ${sdk_root}/vekPlugin/DllStartUp.cpp)
      target_link_options(${name} PRIVATE "LINKER:/entry:vekDllStartUp")
      set_target_properties(${name} PROPERTIES MSVC_RUNTIME_LIBRARY MultiThreadedDLL)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
        # cl.exe's link would take vcruntime.lib and msvcrt.lib, so
        # vcruntime140.dll: instead the UCRT's DLLs (ucrt.lib), and the
        # memory and string functions the compiler calls itself from the
        # static libvcruntime.lib, which no DLL stands behind.
        target_link_options(${name} PRIVATE /NODEFAULTLIB)
        target_link_libraries(${name} PRIVATE ucrt.lib libvcruntime.lib kernel32.lib)
      endif()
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
  cmake_parse_arguments(PARSE_ARGV 1 VEK_VALIDATE "SHIP" "NAME;HOST;JUNIT" "ARGS")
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
      "\"sh;${VEK_PLUGIN_RULES_DIR}/toolchains/wine-run.sh;<a wine prefix folder>\"")
    return()
  endif()
  if(VEK_VALIDATE_JUNIT)
    cmake_path(ABSOLUTE_PATH VEK_VALIDATE_JUNIT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND command --junit ${VEK_VALIDATE_JUNIT})
  endif()
  if(VEK_VALIDATE_SHIP)
    list(APPEND command --ship)
  endif()
  add_test(NAME ${name} COMMAND ${command} ${VEK_VALIDATE_ARGS})
endfunction()
