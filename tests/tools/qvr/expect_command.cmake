# Runs COMMAND (a list) and fails unless it exits with STATUS and what it prints, on either
# stream, matches PATTERN; on failure the whole output is shown.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "${COMMAND}: exit status ${status}, expected ${STATUS}\n${out}\n${err}")
endif()
if(NOT "${out}${err}" MATCHES "${PATTERN}")
  message(FATAL_ERROR "${COMMAND}: the output does not match [${PATTERN}]:\n${out}\n${err}")
endif()
