# Turns the grammar's rule lines into a C++ source file (run with cmake -P at build time), so the
# binary carries the grammar and never reads it from the source tree.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/EmbedBytes.cmake)
vorn_embed_literal("${IN}" literal size)
vorn_write_if_changed("${OUT}" "// Generated from vorn.peg at build time; do not edit.
#include <cstddef>
namespace vorn {
extern const char vorn_peg_text[];
extern const std::size_t vorn_peg_size;
const char vorn_peg_text[] =
    ${literal};
const std::size_t vorn_peg_size = ${size};
}  // namespace vorn
")
