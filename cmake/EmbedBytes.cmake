# Helpers of the build steps that compile data files into the binary (run under cmake -P).

# vorn_embed_literal(FILE OUT_LITERAL OUT_SIZE): the bytes of FILE as a C++ string literal, every
# byte a hex escape so that none needs care (32 to a line), and the number of bytes.
function(vorn_embed_literal file out_literal out_size)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REPEAT "\\\\x[0-9a-f][0-9a-f]" 32 line_of_bytes)
  string(REGEX REPLACE "(${line_of_bytes})" "\\1\"\n    \"" escaped "${escaped}")
  set(${out_literal} "\"${escaped}\"" PARENT_SCOPE)
  set(${out_size} ${size} PARENT_SCOPE)
endfunction()

# vorn_write_if_changed(PATH CONTENT): rewrites PATH only when CONTENT differs, so unchanged data
# does not recompile.
function(vorn_write_if_changed path content)
  file(WRITE "${path}.tmp" "${content}")
  file(COPY_FILE "${path}.tmp" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.tmp")
endfunction()
