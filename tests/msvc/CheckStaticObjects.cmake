# cmake -DWINE_RUN=wine-run.sh -DWINE_PREFIX=DIR -DHOST=vekhost.exe
#       -DHOST_REQUIRED=ON|OFF -DPLUGIN=DLL -DMAP=FILE -DPARAMS=FILE
#       -P CheckStaticObjects.cmake
# Runs the static-objects plug-in (StaticObjects.cpp) with vekhost run under
# wine, in the current folder, and checks that its static objects' traces
# each appear once, in their order, and that the run ends clean. Prints
# "skipped: ..." (the test's skip pattern) when HOST is missing and not
# required.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/WineHost.cmake)
if(VEK_HOST_MISSING)
  return()
endif()

execute_process(
  COMMAND ${WINE_RUN} ${WINE_PREFIX} ${HOST} run ${MAP} --plugin ${PLUGIN} --class spot --params ${PARAMS}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
string(REPLACE "\r" "" output "${output}")
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vekhost run exited with ${result}: ${errors}")
endif()

# What the constructors print, and what the destructors print as the plug-in
# unloads, both go to the report's console section, never in front of the
# report. Each group is in the order the objects were made and unmade.
set(constructed
  "static objects: file-scope constructed, seed 7, C initializer before it"
  "static objects: function-local constructed")
set(destroyed
  "static objects: file-scope destroyed, seed 7"
  "static objects: atexit functions run: 40 of 40"
  "static objects: function-local destroyed")
set(problems "")
string(FIND "${output}" "console (what the plug-in printed)" console_at)
foreach(group constructed destroyed)
  set(previous ${console_at})
  foreach(trace IN LISTS ${group})
    string(FIND "${output}" "${trace}" at)
    string(FIND "${output}" "${trace}" last REVERSE)
    if(at EQUAL -1)
      string(APPEND problems "\n  missing: '${trace}'")
    elseif(NOT at EQUAL last)
      string(APPEND problems "\n  more than once: '${trace}'")
    elseif(at LESS console_at)
      string(APPEND problems "\n  outside the report's console section: '${trace}'")
    elseif(at LESS previous)
      string(APPEND problems "\n  before the trace listed above it: '${trace}'")
    endif()
    if(NOT at EQUAL -1)
      set(previous ${at})
    endif()
  endforeach()
endforeach()
if(NOT output MATCHES "\nresult: clean\n")
  string(APPEND problems "\n  the run did not end clean")
endif()
if(problems)
  message(FATAL_ERROR "the static objects' traces differ:${problems}")
endif()
message("every static object constructed and destroyed once, in order")
