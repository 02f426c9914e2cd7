# Runs one example through `qvr run` and compares what it prints with the expected output.
execute_process(COMMAND ${QVR} run ${SCRIPT} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with status ${status}:\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "${SCRIPT} printed:\n${out}\nexpected:\n${expected}")
endif()
