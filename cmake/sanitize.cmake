# QVR_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (with
# its check of floating-point values converted to integers they do not fit). Every
# finding ends the process with an error, so that a test with one fails rather than passing with
# a report in its output.
option(QVR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QVR_SANITIZE)
  set(qvr_sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  # GCC's may-be-uninitialized analysis misreads code that AddressSanitizer instruments (the
  # standard library's own std::function inside std::regex, for one): a warning there, not an
  # error; the plain and clang builds keep it an error.
  add_compile_options(${qvr_sanitizers} -fno-omit-frame-pointer -Wno-error=maybe-uninitialized)
  add_link_options(${qvr_sanitizers})
endif()

# QVR_FUZZ=ON (with clang) builds everything for libFuzzer: coverage for the fuzzer, with the
# same sanitizers, and the targets under fuzz/.
option(QVR_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(QVR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QVR_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Not clang's check of calls through function pointers of another type: plug-ins call the
  # host's entry points, found by name, through their own declarations of them, whose pointer
  # parameters the host's definitions type differently, as on the real host.
  set(qvr_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
      -fno-sanitize-recover=all)
  add_compile_options(${qvr_fuzz_flags} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=function)
  # The coverage hooks are the fuzzer's, defined in the executable: the shared libraries that
  # forbid undefined symbols leave those to it (the last -z option given wins).
  string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -Wl,-z,undefs")
endif()
