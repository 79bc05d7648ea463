# Run as a script (cmake -P) at build time: the explorer page's style and
# script as C++ string constants in one header, so that vekhost writes the
# page without any data file beside it.
#
#   cmake -DCSS=explore.css -DJS=explore.js -DOUTPUT=ExplorePage.h -P EmbedPage.cmake
#
# Either file would end its <style> or <script> element early if it held
# "</": refused here, where the mistake is made.
foreach(input CSS JS)
  file(READ "${${input}}" text)
  string(FIND "${text}" "</" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${${input}}: \"</\" would end the page's element early; write it as \"<\\/\"")
  endif()
  string(FIND "${text}" ")vekpage\"" delimiter)
  if(NOT delimiter EQUAL -1)
    message(FATAL_ERROR "${${input}}: holds the header's raw-string delimiter")
  endif()
  set(${input}_TEXT "${text}")
endforeach()
# Each text as pieces of at most 12000 bytes, joined where it is used: no
# compiler takes string literals of any length (65535 bytes is what the C++
# standard asks of one, MSVC stops at 16380).
set(header "// Generated from ${CSS} and ${JS} at build time; edit those.\n")
string(APPEND header "#pragma once\n\nnamespace vekHost {\n")
set(CSS_NAME kExploreCss)
set(JS_NAME kExploreJs)
foreach(input CSS JS)
  set(name ${${input}_NAME})
  string(APPEND header "\ninline constexpr const char* ${name}[] = {\n")
  string(LENGTH "${${input}_TEXT}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${${input}_TEXT}" ${at} 12000 piece)
    string(APPEND header "R\"vekpage(${piece})vekpage\",\n")
    math(EXPR at "${at} + 12000")
  endwhile()
  string(APPEND header "};\n")
endforeach()
string(APPEND header "\n}  // namespace vekHost\n")
# Written only when it changes, so that an unchanged page compiles nothing.
set(current "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" current)
endif()
if(NOT current STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
