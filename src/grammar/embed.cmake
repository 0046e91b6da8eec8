# Turns the grammar's rule lines into a C++ source file (run with cmake -P at build time), so the
# binary carries the grammar and never reads it from the source tree.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Generated from vorn.peg at build time; do not edit.\n#include <cstddef>\nnamespace vorn {\nextern const char vorn_peg_text[];\nextern const std::size_t vorn_peg_size;\nconst char vorn_peg_text[] = {\n${bytes}0x00};\nconst std::size_t vorn_peg_size = ${size};\n}  // namespace vorn\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
