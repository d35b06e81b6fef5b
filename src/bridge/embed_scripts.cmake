# Turns the page scripts into C++ string constants, byte for byte.
#
# Run with cmake -P and these variables:
#   SCRIPT_DIR    directory holding the .js files
#   SCRIPT_NAMES  comma-separated file stems, e.g. "core,print"
#   OUTPUT_HEADER header to write (declarations in zarv::bridge::script_text)
#   OUTPUT_SOURCE source to write (the definitions)
#   HEADER_NAME   how the source includes the header
cmake_minimum_required(VERSION 3.25)

foreach(var SCRIPT_DIR SCRIPT_NAMES OUTPUT_HEADER OUTPUT_SOURCE HEADER_NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_scripts.cmake: ${var} is not set")
  endif()
endforeach()

string(REPLACE "," ";" names "${SCRIPT_NAMES}")

set(header "// Generated from src/bridge/scripts by embed_scripts.cmake. Do not edit.\n")
string(APPEND header "#pragma once\n\n#include <string_view>\n\nnamespace zarv::bridge::script_text {\n\n")
set(source "// Generated from src/bridge/scripts by embed_scripts.cmake. Do not edit.\n")
string(APPEND source "#include \"${HEADER_NAME}\"\n\nnamespace zarv::bridge::script_text {\nnamespace {\n\n")
set(views "")

foreach(name IN LISTS names)
  if(NOT name MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "embed_scripts.cmake: '${name}' is not a usable script name")
  endif()
  file(READ "${SCRIPT_DIR}/${name}.js" bytes HEX)
  string(LENGTH "${bytes}" hex_length)
  math(EXPR length "${hex_length} / 2")
  # Sixteen bytes a line keeps the generated file readable in a diff.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${bytes}")
  string(REGEX REPLACE "(('[^']*',){16})" "\\1\n    " chars "${chars}")
  string(APPEND source "constexpr char k_${name}[] = {\n    ${chars}'\\0'};\n\n")
  string(APPEND views "const std::string_view ${name}{k_${name}, ${length}};\n")
  string(APPEND header "extern const std::string_view ${name};\n")
endforeach()

string(APPEND source "}  // namespace\n\n${views}\n}  // namespace zarv::bridge::script_text\n")
string(APPEND header "\n}  // namespace zarv::bridge::script_text\n")

# file(CONFIGURE) writes a file only when its text changes, so that a rebuild does not recompile
# what did not change; @ONLY leaves the generated C++ as it is apart from the one variable.
file(CONFIGURE OUTPUT "${OUTPUT_HEADER}" CONTENT "@header@" @ONLY)
file(CONFIGURE OUTPUT "${OUTPUT_SOURCE}" CONTENT "@source@" @ONLY)
