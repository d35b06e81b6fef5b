# Page scripts compiled into the program as string constants.
set(ZARV_EMBED_SCRIPTS_TOOL ${CMAKE_CURRENT_LIST_DIR}/embed_scripts.cmake)

# Builds every generated source of the tree and nothing else, so that tools reading the
# compilation database (tools/lint) find each generated header before they parse.
add_custom_target(zarv_generated_sources)

# zarv_embed_scripts(<target> DIRECTORY <dir> HEADER <name.hpp> NAMESPACE <ns> SCRIPTS <stem>...)
#
# Adds to <target> a generated header and source that hold <dir>/<stem>.js as
# `const std::string_view <stem>` in <ns>; the target includes the header as <name.hpp>. The
# generated files are rebuilt whenever one of the scripts changes.
function(zarv_embed_scripts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;HEADER;NAMESPACE" "SCRIPTS")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  string(REGEX REPLACE "\\.hpp$" "" stem "${arg_HEADER}")
  set(header ${generated}/${stem}.hpp)
  set(source ${generated}/${stem}.cpp)
  set(files ${arg_SCRIPTS})
  list(TRANSFORM files PREPEND ${arg_DIRECTORY}/)
  list(TRANSFORM files APPEND .js)
  list(JOIN arg_SCRIPTS "," names)
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND}
            -DSCRIPT_DIR=${arg_DIRECTORY}
            -DSCRIPT_NAMES=${names}
            -DOUTPUT_HEADER=${header}
            -DOUTPUT_SOURCE=${source}
            -DHEADER_NAME=${arg_HEADER}
            -DNAMESPACE=${arg_NAMESPACE}
            -P ${ZARV_EMBED_SCRIPTS_TOOL}
    DEPENDS ${files} ${ZARV_EMBED_SCRIPTS_TOOL}
    COMMENT "Embedding the scripts of ${arg_HEADER}"
    VERBATIM)
  # A custom command only runs for targets of its own directory, so a target here carries it.
  string(MAKE_C_IDENTIFIER "zarv_${stem}" carrier)
  add_custom_target(${carrier} DEPENDS ${header} ${source})
  add_dependencies(${target} ${carrier})
  add_dependencies(zarv_generated_sources ${carrier})
  target_sources(${target} PRIVATE ${header} ${source})
  target_include_directories(${target} PRIVATE ${generated})
endfunction()
