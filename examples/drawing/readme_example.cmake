# The README shows circle.rbs as it is, so that the program it shows is one that runs.
file(READ ${README} readme)
file(READ ${SCRIPT} script)
string(FIND "${readme}" "${script}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not show ${SCRIPT} as it is")
endif()
