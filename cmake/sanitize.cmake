# QVR_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer. Every
# finding ends the process with an error, so that a test with one fails rather than passing with
# a report in its output.
option(QVR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QVR_SANITIZE)
  set(qvr_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${qvr_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${qvr_sanitizers})
endif()
