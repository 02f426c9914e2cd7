# Fails the configure step at once if the compiler does not produce the 32-bit ABI that the
# registration records and the host's calling convention assume.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
  #include <cstdint>
  static_assert(sizeof(void*) == 4, \"pointers must be 32 bits\");
  static_assert(sizeof(int) == 4 && sizeof(long) == 4, \"host integers must be 32 bits\");
  int main() { return 0; }" QVR_ABI_IS_I386)
if(NOT QVR_ABI_IS_I386)
  message(FATAL_ERROR "qvr builds only for i386 (-m32); is g++-multilib installed? Run scripts/setup.")
endif()
