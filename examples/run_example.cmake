# Runs one example through `qvr run` in FOLDER (made anew), checks that it ends with status 0
# and writes nothing to its error output, compares what it prints with EXPECTED, checks that
# each of FILES (comma-separated) was written there and that each of PICTURES ("|"-separated) is
# a PNG file of its size with the colours expected at its probes, then runs AFTER, a script of
# the example's own checks, if one is given.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${QVR} run ${SCRIPT} WORKING_DIRECTORY ${FOLDER}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Every failure shows the whole of what the run printed, on both streams; the streams also stay
# in the folder, beside what the run wrote.
file(WRITE ${FOLDER}/output.txt "${out}")
file(WRITE ${FOLDER}/errors.txt "${err}")
set(printed "printed:\n${out}\nerror output:\n${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with status ${status}; it ${printed}")
endif()
# A run that reports a failure of its own (an entry point that failed, a warning) is no success.
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${SCRIPT} wrote to its error output; it ${printed}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "${SCRIPT} printed:\n${out}\nexpected:\n${expected}")
endif()
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "|" ";" pictures "${PICTURES}")
foreach(written ${files})
  if(NOT EXISTS ${FOLDER}/${written})
    message(FATAL_ERROR "${SCRIPT} wrote no ${written}; it ${printed}")
  endif()
endforeach()
# Each picture: "NAME WIDTHxHEIGHT probes...", read back by qvr-png-probe.
foreach(picture ${pictures})
  separate_arguments(probe UNIX_COMMAND "${picture}")
  list(POP_FRONT probe name)
  if(NOT EXISTS ${FOLDER}/${name})
    message(FATAL_ERROR "${SCRIPT} wrote no ${name}; it ${printed}")
  endif()
  execute_process(COMMAND ${PROBE} ${FOLDER}/${name} ${probe} RESULT_VARIABLE status
                  OUTPUT_VARIABLE found ERROR_VARIABLE found)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} is not the picture expected:\n${found}")
  endif()
endforeach()
if(AFTER)
  include(${AFTER})
endif()
