# tovik_library(NAME [deps...]): a static library of the .cpp files of the calling folder.
# Files ending in _win.cpp are the Win32 side and _posix.cpp their host twins; the others build
# on both trees. Where the two Windows architectures must differ, a file ends in _x86.cpp or
# _x64.cpp and builds only in the Windows tree of that architecture (TOVIK_ARCH, set by the
# toolchain file).
function(tovik_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
  target_link_libraries(${name} PUBLIC tovik_product_flags ${ARGN})
endfunction()
