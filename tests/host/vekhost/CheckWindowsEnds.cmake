# cmake -DWINE_RUN=wine-run.sh -DWINE_PREFIX=DIR -DHOST=vekhost.exe
#       -DPLUGIN_DIR=DIR -DMAP=FILE -P CheckWindowsEnds.cmake
# vekhost run and validate under wine, in the current folder, on each plug-in
# of tests/fixture-plugins/EndingPlugin.cpp, whose CreateCustomStatic ends its
# process a way Windows has: run exits 3 with the report so far, its result
# naming how and where, and the same as stderr's last line; validate's
# custom-static check is CRASH with the same words, no debugger started.
cmake_minimum_required(VERSION 3.25)

set(place "[^;\n]+ in Ending_[a-z_]+\\.dll")
set(endings
  "exit_process_thread|ended the process|it called ExitProcess at \\(anonymous namespace\\)::ExitFromThread\\(void\\*\\)\\+0x[0-9a-f]+ in Ending_exit_process_thread\\.dll"
  "terminate_self|ended the process|it called TerminateProcess at ${place}"
  "underscore_exit|ended the process|it called _exit at ${place}"
  "crt_exit|ended the process|it called exit at ${place}"
  "exit_thread|ended the process|it called ExitThread at ${place}"
  "stack_overflow|crashed|stack overflow at \\(anonymous namespace\\)::Recurse\\(int\\)\\+0x[0-9a-f]+ in Ending_stack_overflow\\.dll"
  "abort_call|crashed|abort\\(\\) at ${place}"
  "access_violation|crashed|access violation at \\(anonymous namespace\\)::EndingClass::CreateCustomStatic\\(vekQEntityRef\\*, void\\*\\)\\+0x[0-9a-f]+ in Ending_access_violation\\.dll")
set(problems "")
foreach(row IN LISTS endings)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 ending)
  list(GET row 1 verb)
  list(GET row 2 how)
  set(plugin ${PLUGIN_DIR}/Ending_${ending}.dll)
  set(ended "the plug-in ${verb} in CreateCustomStatic of entity [0-9]+: ${how}")
  execute_process(
    COMMAND ${WINE_RUN} ${WINE_PREFIX} ${HOST} run ${MAP} --plugin ${plugin} --autosave ending.txt
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE "\r" "" errors "${errors}")
  string(STRIP "${errors}" errors)
  string(REGEX REPLACE ".*\n" "" last_line "${errors}")
  if(NOT result EQUAL 3)
    string(APPEND problems "\n  ${ending}: run exited with '${result}', not 3")
  endif()
  if(NOT output MATCHES "\nresult: FAILED: ${ended}")
    string(APPEND problems "\n  ${ending}: the report's result does not say how the plug-in ended:\n${output}")
  endif()
  if(NOT last_line MATCHES "^vekhost: ${ended}$")
    string(APPEND problems "\n  ${ending}: stderr's last line is '${last_line}'")
  endif()
  execute_process(
    COMMAND ${WINE_RUN} ${WINE_PREFIX} ${HOST} validate ${plugin} --include custom-static
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
  string(REPLACE "\r" "" output "${output}")
  if(NOT result EQUAL 1 OR NOT output MATCHES "\nCRASH custom-static: the plug-in ${verb} in CreateCustomStatic: ${how}\n")
    string(APPEND problems "\n  ${ending}: validate exited with '${result}' and said:\n${output}")
  endif()
  if(errors MATCHES "debugger")
    string(APPEND problems "\n  ${ending}: validate started a debugger:\n${errors}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
