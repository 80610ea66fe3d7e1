cmake_minimum_required(VERSION 3.20)
# Build checks of the program image: its size, that the six package signature bytes never
# stand in sequence in it (the first occurrence in the file marks the package start), and that
# its resource section comes last (check_resources_last.cmake says why).
# The budget is what the finished program may take; the limit stops a build that is plainly wrong.
# ARCH (x86 or x64) names the tree in what is printed, so that the two trees' figures can be told
# apart; both trees have the same budget and limit.
include(${CMAKE_CURRENT_LIST_DIR}/check_image_size.cmake)
tovik_check_image_size(${STUB} "setup stub" 143360 180000)
file(READ ${STUB} hex HEX)
include(${CMAKE_CURRENT_LIST_DIR}/check_resources_last.cmake)
tovik_check_resources_last("${hex}" "setup stub")
set(from 0)
while(TRUE)
  string(SUBSTRING "${hex}" ${from} -1 rest)
  string(FIND "${rest}" "777767542948" at)
  if(at EQUAL -1)
    break()
  endif()
  math(EXPR absolute "${from} + ${at}")
  math(EXPR odd "${absolute} % 2")
  if(odd EQUAL 0)
    math(EXPR offset "${absolute} / 2")
    message(FATAL_ERROR "setup stub holds the package signature at offset ${offset}")
  endif()
  math(EXPR from "${absolute} + 1")
endwhile()
