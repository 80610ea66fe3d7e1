# tovik_library(NAME [deps...] [EXCLUDE files...]): a static library of the .cpp files of the
# calling folder, less those named after EXCLUDE.
# Files ending in _win.cpp are the Win32 side and _posix.cpp their host twins; the others build
# on both trees. Where the two Windows architectures must differ, a file ends in _x86.cpp or
# _x64.cpp and builds only in the Windows tree of that architecture (TOVIK_ARCH, set by the
# toolchain file).
function(tovik_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
    if(TOVIK_ARCH STREQUAL "x64")
      list(FILTER sources EXCLUDE REGEX "_x86\\.cpp$")
    else()
      list(FILTER sources EXCLUDE REGEX "_x64\\.cpp$")
    endif()
  else()
    list(FILTER sources EXCLUDE REGEX "_(win|x86|x64)\\.cpp$")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC tovik_product_flags ${arg_UNPARSED_ARGUMENTS})
endfunction()
