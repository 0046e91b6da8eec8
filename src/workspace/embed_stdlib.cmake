# Build step: turns the standard library files into constant data of the server.
#   cmake -DSTDLIB_DIR=<folder> -DOUTPUT=<file.cpp> -P embed_stdlib.cmake
# Fails naming the first file that is missing, so a broken stdlib folder stops the build.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/stdlib_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/EmbedBytes.cmake)

if(NOT STDLIB_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "embed_stdlib.cmake needs -DSTDLIB_DIR=... and -DOUTPUT=...")
endif()

foreach(rel IN LISTS VORN_STDLIB_FILES)
  if(NOT EXISTS "${STDLIB_DIR}/${rel}" OR IS_DIRECTORY "${STDLIB_DIR}/${rel}")
    message(FATAL_ERROR "built-in standard library file missing: ${STDLIB_DIR}/${rel}")
  endif()
endforeach()

set(out "// Generated from the stdlib folder by embed_stdlib.cmake; do not edit.\n")
string(APPEND out "#include \"workspace/embedded_stdlib.hpp\"\n\nnamespace vorn {\nnamespace {\n\n")

# One string literal per file.
set(index 0)
set(top_entries "")
set(dirs "")
foreach(rel IN LISTS VORN_STDLIB_FILES)
  vorn_embed_literal("${STDLIB_DIR}/${rel}" literal size)
  string(APPEND out "// ${rel}\nconstexpr char file_${index}[] =\n    ${literal};\n\n")
  set(entry "    {EmbeddedKind::File, \"${rel}\", {file_${index}, ${size}}, nullptr, 0},\n")

  string(FIND "${rel}" "/" slash)
  if(slash EQUAL -1)
    string(APPEND top_entries "${entry}")
  else()
    string(SUBSTRING "${rel}" 0 ${slash} dir)
    string(MAKE_C_IDENTIFIER "${dir}" dir_id)
    if(NOT dir IN_LIST dirs)
      list(APPEND dirs "${dir}")
      set(children_${dir_id} "")
      set(count_${dir_id} 0)
      string(APPEND top_entries "@DIR_${dir_id}@")
    endif()
    string(APPEND children_${dir_id} "${entry}")
    math(EXPR count_${dir_id} "${count_${dir_id}} + 1")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

foreach(dir IN LISTS dirs)
  string(MAKE_C_IDENTIFIER "${dir}" dir_id)
  string(APPEND out "constexpr EmbeddedEntry dir_${dir_id}[] = {\n${children_${dir_id}}};\n\n")
  string(REPLACE "@DIR_${dir_id}@"
    "    {EmbeddedKind::Directory, \"${dir}\", {}, dir_${dir_id}, ${count_${dir_id}}},\n"
    top_entries "${top_entries}")
endforeach()

string(APPEND out "constexpr EmbeddedEntry top_level[] = {\n${top_entries}};\n\n")
string(APPEND out "}  // namespace\n\n")
string(APPEND out "std::span<const EmbeddedEntry> embedded_stdlib_tree() { return top_level; }\n\n")
string(APPEND out "}  // namespace vorn\n")

vorn_write_if_changed("${OUTPUT}" "${out}")
