# cmake -DSOURCE_DIR=DIR -DTOOLCHAIN=FILE -DWORK_DIR=DIR -P PluginRuntime.cmake
# VEK_PLUGIN_NO_RUNTIME (cmake/vekSDK/VekPlugin.cmake):
#   - its default, by the compiler: on for clang in Microsoft's ABI (the
#     kit's toolchains), off for Microsoft's cl.exe, which brings its
#     runtime, and off outside Microsoft's ABI; an author's value stands;
#   - what a plug-in target gets, configured with TOOLCHAIN (this build's):
#     on, the SDK's entry point and start-up and the compiler told of no
#     exceptions or RTTI; off, none of it.
cmake_minimum_required(VERSION 3.25)

set(problems "")

# Each case: its name, the value expected, then the -D variables, "|"
# between the three and " " between the variables.
set(cases
  "cl.exe|OFF|-DCMAKE_CXX_COMPILER_ID=MSVC -DMSVC=1"
  "cl.exe, author's ON|ON|-DCMAKE_CXX_COMPILER_ID=MSVC -DMSVC=1 -DVEK_PLUGIN_NO_RUNTIME=ON"
  "clang-cl|ON|-DCMAKE_CXX_COMPILER_ID=Clang -DCMAKE_CXX_SIMULATE_ID=MSVC -DMSVC=1"
  "clang, msvc target|ON|-DCMAKE_CXX_COMPILER_ID=Clang -DCMAKE_CXX_SIMULATE_ID=MSVC"
  "clang-cl, author's OFF|OFF|-DCMAKE_CXX_COMPILER_ID=Clang -DCMAKE_CXX_SIMULATE_ID=MSVC -DMSVC=1 -DVEK_PLUGIN_NO_RUNTIME=OFF"
  "g++, mingw or ELF|OFF|-DCMAKE_CXX_COMPILER_ID=GNU")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 expected)
  list(GET case 2 variables)
  separate_arguments(variables UNIX_COMMAND "${variables}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DVEK_SOURCE_DIR=${SOURCE_DIR} ${variables}
            -P ${CMAKE_CURRENT_LIST_DIR}/plugin-runtime/Default.cmake
    ERROR_VARIABLE printed RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT printed MATCHES "no_runtime=${expected}\n")
    string(APPEND problems "\n  ${name}: default ${printed}, expected ${expected}")
  else()
    message("${name}: VEK_PLUGIN_NO_RUNTIME ${expected}")
  endif()
endforeach()

# A plug-in target with the mode on and off. Each wanted text must be in
# what the target carries (runtime.txt) when on, and none of it when off.
set(wanted "DllStartUp.cpp" "MsvcImage.cpp" "/entry:vekDllStartUp" "-fno-exceptions" "-fno-rtti")
foreach(mode ON OFF)
  set(build ${WORK_DIR}/${mode})
  file(REMOVE_RECURSE ${build})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/plugin-runtime -B ${build}
            -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DVEK_SOURCE_DIR=${SOURCE_DIR}
            -DVEK_PLUGIN_NO_RUNTIME=${mode}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(APPEND problems "\n  configure with ${mode} failed:\n${output}")
    continue()
  endif()
  file(READ ${build}/runtime.txt carried)
  message("VEK_PLUGIN_NO_RUNTIME=${mode}:\n${carried}")
  if(NOT carried MATCHES "no_runtime=${mode}\n")
    string(APPEND problems "\n  ${mode}: the option reads otherwise")
  endif()
  if(NOT carried MATCHES "DllMain.cpp")
    string(APPEND problems "\n  ${mode}: no DllMain.cpp")
  endif()
  foreach(text IN LISTS wanted)
    string(FIND "${carried}" "${text}" at)
    if(mode AND at EQUAL -1)
      string(APPEND problems "\n  on: no ${text}")
    elseif(NOT mode AND NOT at EQUAL -1)
      string(APPEND problems "\n  off: ${text} all the same")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "VEK_PLUGIN_NO_RUNTIME:${problems}")
endif()
