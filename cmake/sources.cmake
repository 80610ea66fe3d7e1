# tovik_library(NAME [deps...]): a static library of the .cpp files of the calling folder.
# Files ending in _win.cpp are the Win32 side and _posix.cpp their host twins; the others build
# on both trees.
function(tovik_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC tovik_product_flags ${ARGN})
endfunction()
