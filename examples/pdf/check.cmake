# Runs the report example in FOLDER, compares what it prints with EXPECTED, then has qpdf check
# the documents it wrote: the report opens as it is, the protected copy only with its user
# password.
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
foreach(written report.pdf report-protected.pdf report-page1.png logo.pdf)
  if(NOT EXISTS ${FOLDER}/${written})
    message(FATAL_ERROR "${SCRIPT} wrote no ${written}")
  endif()
endforeach()
if(QPDF)
  foreach(check "report.pdf" "--password=reader-secret;report-protected.pdf")
    execute_process(COMMAND ${QPDF} --check ${check} WORKING_DIRECTORY ${FOLDER}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "qpdf --check ${check}: status ${status}\n${out}${err}")
    endif()
  endforeach()
  execute_process(COMMAND ${QPDF} --check report-protected.pdf WORKING_DIRECTORY ${FOLDER}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "report-protected.pdf opens without its password")
  endif()
endif()
