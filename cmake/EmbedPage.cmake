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
set(header "// Generated from ${CSS} and ${JS} at build time; edit those.\n")
string(APPEND header "#pragma once\n\nnamespace vekHost {\n\n")
string(APPEND header "inline constexpr const char* kExploreCss = R\"vekpage(${CSS_TEXT})vekpage\";\n\n")
string(APPEND header "inline constexpr const char* kExploreJs = R\"vekpage(${JS_TEXT})vekpage\";\n\n")
string(APPEND header "}  // namespace vekHost\n")
# Written only when it changes, so that an unchanged page compiles nothing.
set(current "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" current)
endif()
if(NOT current STREQUAL header)
  file(WRITE "${OUTPUT}" "${header}")
endif()
