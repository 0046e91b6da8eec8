# Fails when one of FILES (a list) includes a header whose path contains FORBIDDEN (run under
# cmake -P).
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*${FORBIDDEN}")
  if(hits)
    message(FATAL_ERROR "${file} includes ${FORBIDDEN}: ${hits}")
  endif()
endforeach()
