# How areas find their sources and build their libraries, so that every area does it the same
# way and a new file, folder or area joins without more than its own line.

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order: tests,
# benchmarks and examples keep one folder per area, and an area joins by adding its folder.
function(qvr_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT entries)
  foreach(dir ${entries})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Sets VAR to every C and C++ source under the given folders (relative to the calling folder, or
# absolute), sub-folders included, in name order.
function(qvr_glob_sources var)
  set(patterns)
  foreach(folder ${ARGN})
    list(APPEND patterns ${folder}/*.cpp ${folder}/*.c)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  list(SORT sources)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# qvr_add_platform_library(NAME): the shared library NAME of a platform area, built from every
# source under its src/. Its include/ holds what others may include: for a stand-in, the
# platform's own headers and nothing else. A stand-in whose siblings, runtime or tests need its
# internals keeps those headers in internal/, reachable only through the target NAME-internal,
# which carries whatever those headers include. Libraries a stand-in uses underneath are linked
# PRIVATE, so that the plug-in, which links the stand-ins, sees none of them.
function(qvr_add_platform_library name)
  qvr_glob_sources(sources src)
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PRIVATE src)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC include)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/internal)
    add_library(${name}-internal INTERFACE)
    target_include_directories(${name}-internal INTERFACE internal)
    # The internal target brings the library with it; CMake drops the library's own link to
    # itself through this loop.
    target_link_libraries(${name}-internal INTERFACE ${name})
    target_link_libraries(${name} PRIVATE ${name}-internal)
  endif()
endfunction()
