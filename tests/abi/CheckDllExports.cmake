# cmake -DOBJDUMP=<objdump> -DDLL=<cusOmni2.dll> -P CheckDllExports.cmake
#
# The host finds the factory by the plain name CreateObjClass: the export
# table must list it exactly so (no leading underscore, no @N), and list no
# other C name; the SDK classes' members are exported under C++ names.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)*)" table "${dump}")
# "\t[   0] name" lines to a list of names (brackets would keep CMake from
# splitting the list).
string(REGEX REPLACE "[ \t]+\\[[ 0-9]+\\] ([^\n]+)\n" "\\1;" names "${CMAKE_MATCH_1}")
set(c_names "")
set(count 0)
foreach(name IN LISTS names)
  if(name STREQUAL "")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  if(NOT name MATCHES "^_Z")
    list(APPEND c_names "${name}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${DLL} has no export table")
endif()
if(NOT c_names STREQUAL "CreateObjClass")
  message(FATAL_ERROR "${DLL} exports the C names [${c_names}]; expected exactly [CreateObjClass]")
endif()
message(STATUS "${DLL}: CreateObjClass and ${count} names in all")
