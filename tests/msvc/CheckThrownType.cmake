# cmake -DWINE_RUN=wine-run.sh -DWINE_PREFIX=DIR -DHOST=vekhost.exe
#       -DHOST_REQUIRED=ON|OFF -DPLUGIN=DLL -DMAP=FILE -P CheckThrownType.cmake
# Runs vekhost run and validate under wine, in the current folder, on the
# plug-in whose CreateCustomStatic lets a GlowError leave it
# (ThrowingGlow.cpp, GlowErrorThrow.cpp). run: exit status 3, the report's
# result naming the exception, its type, the call and entity, and the
# file-local function it was thrown from (named from the PDB beside the
# DLL), then the same as stderr's last line. validate: each check that creates entities CRASH with
# the same words, exit status 1, and no debugger started. Prints
# "skipped: ..." (the test's skip pattern) when HOST is missing and not
# required.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/WineHost.cmake)
if(VEK_HOST_MISSING)
  return()
endif()

set(thrown "a C\\+\\+ exception left the plug-in: GlowError, thrown at `anonymous namespace'::ThrowGlowError\\+0x[0-9a-f]+ in cusThrowingGlow\\.dll")
set(problems "")
foreach(form text json)
  set(extra "")
  if(form STREQUAL json)
    set(extra --json)
  endif()
  execute_process(
    COMMAND ${WINE_RUN} ${WINE_PREFIX} ${HOST} run ${MAP} --plugin ${PLUGIN} --class spot ${extra}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE "\r" "" errors "${errors}")
  string(STRIP "${errors}" errors)
  string(REGEX REPLACE ".*\n" "" last_line "${errors}")
  set(ended "the plug-in crashed in CreateCustomStatic of entity [0-9]+: ${thrown}")
  if(NOT result EQUAL 3)
    string(APPEND problems "\n  run ${extra}: exit status ${result}, not 3")
  endif()
  if(form STREQUAL text AND NOT output MATCHES "\nresult: FAILED: ${ended}")
    string(APPEND problems "\n  run: the report's result does not name the exception:\n${output}")
  endif()
  if(form STREQUAL json AND NOT output MATCHES "\"problems\": \\[\n +\"${ended}")
    string(APPEND problems "\n  run --json: the problems do not start with the exception:\n${output}")
  endif()
  if(NOT last_line MATCHES "^vekhost: ${ended}$")
    string(APPEND problems "\n  run ${extra}: stderr's last line is not the exception's: '${last_line}'")
  endif()
endforeach()

execute_process(
  COMMAND ${WINE_RUN} ${WINE_PREFIX} ${HOST} validate ${PLUGIN}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
string(REPLACE "\r" "" output "${output}")
message("${output}")
if(NOT result EQUAL 1)
  string(APPEND problems "\n  validate: exit status ${result}, not 1")
endif()
foreach(check custom-static world)
  if(NOT output MATCHES "\nCRASH ${check}[^:]*: the plug-in crashed in CreateCustomStatic[^:]*: ${thrown}\n")
    string(APPEND problems "\n  validate: no CRASH ${check} line naming the exception")
  endif()
endforeach()
if(errors MATCHES "debugger")
  string(APPEND problems "\n  validate: a debugger was started:\n${errors}")
endif()
if(problems)
  message(FATAL_ERROR "${PLUGIN}:${problems}")
endif()
