# Runs an example in FOLDER, compares what it prints with EXPECTED, then checks that each of
# PICTURES (comma-separated) was written there as a PNG file.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${QVR} run ${SCRIPT} WORKING_DIRECTORY ${FOLDER}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with status ${status}:\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "${SCRIPT} printed:\n${out}\nexpected:\n${expected}")
endif()
string(REPLACE "," ";" pictures "${PICTURES}")
foreach(picture ${pictures})
  if(NOT EXISTS ${FOLDER}/${picture})
    message(FATAL_ERROR "${SCRIPT} wrote no ${picture}")
  endif()
  # The eight bytes every PNG file begins with.
  file(READ ${FOLDER}/${picture} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${picture} is not a PNG file")
  endif()
endforeach()
