# After the report example: the report opens as it is, the protected copy only with its user
# password. qpdf comes with the set-up: without it the check fails rather than pass unseen.
if(NOT QPDF)
  message(FATAL_ERROR "qpdf is missing: the written documents cannot be checked")
endif()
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
