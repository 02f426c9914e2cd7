# `qvr run` as users call it: exit statuses, where output goes, and the messages' form.
function(expect_run expected_status expected_out expected_err)
  execute_process(COMMAND ${QVR} run ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status OR NOT out STREQUAL expected_out)
    message(FATAL_ERROR "qvr run ${ARGN}: status ${status}, printed [${out}], expected status "
                        "${expected_status} and [${expected_out}]; errors: ${err}")
  endif()
  if(NOT err MATCHES "${expected_err}")
    message(FATAL_ERROR "qvr run ${ARGN}: errors [${err}] do not match [${expected_err}]")
  endif()
endfunction()

expect_run(0 "hi\n" "^$" -e "Print \"hi\"")
expect_run(0 "a+b\n" "^$" -e "Print Args(0) + \"+\" + Args(1)" a b)
expect_run(2 "" "^-e:1:20: the value of x must be an Integer, not String\n-e:2:7: unknown name 'y'\n$"
           -e "Dim x As Integer = \"a\"\nPrint y")

set(script ${WORK_DIR}/unhandled.rbs)
file(WRITE ${script} "Print \"first\"\n\nDim m As New MemoryBlock(2)\nm.Long(0) = 1\n")
expect_run(1 "first\n" "^${script}:4: OutOfBoundsException: [^\n]+\n$" ${script})
expect_run(2 "" "cannot be read" ${WORK_DIR}/no-such-file.rbs)
