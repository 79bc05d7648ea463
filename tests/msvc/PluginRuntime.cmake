# cmake -DSOURCE_DIR=DIR -DTOOLCHAIN=FILE -DWORK_DIR=DIR -P PluginRuntime.cmake
# The engine's DLL has one rule set (cmake/vekSDK/VekPlugin.cmake): a plug-in
# target configured with TOOLCHAIN (this build's) gets the SDK's entry point
# and start-up, its build mark, no debug runtime, and the compiler told of
# no exceptions or RTTI, with no option to turn that off; a source two
# plug-ins compile carries the hiding warning once.
cmake_minimum_required(VERSION 3.25)

set(problems "")
set(wanted "DllStartUp.cpp" "MsvcImage.cpp" "BuildMark.cpp" "DllMain.cpp" "/entry:vekDllStartUp"
           "-fno-exceptions" "-fno-rtti" "runtime=MultiThreadedDLL")
set(build ${WORK_DIR}/probe)
file(REMOVE_RECURSE ${build})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/plugin-runtime -B ${build}
          -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DVEK_SOURCE_DIR=${SOURCE_DIR}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${output}")
endif()
file(READ ${build}/runtime.txt carried)
message("${carried}")
foreach(text IN LISTS wanted)
  string(FIND "${carried}" "${text}" at)
  if(at EQUAL -1)
    string(APPEND problems "\n  no ${text}")
  endif()
endforeach()
string(REGEX MATCHALL "-Woverloaded-virtual" hiding "${carried}")
list(LENGTH hiding hiding_count)
if(NOT hiding_count EQUAL 1)
  string(APPEND problems "\n  -Woverloaded-virtual ${hiding_count} times on the source of two plug-ins")
endif()
if(problems)
  message(FATAL_ERROR "the plug-in target:${problems}")
endif()
