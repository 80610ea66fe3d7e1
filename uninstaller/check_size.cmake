cmake_minimum_required(VERSION 3.20)
# The uninstaller's size budget, 64 KiB, in both trees (ARCH, x86 or x64, names the tree), and
# its resource section last (the package builder rewrites it: check_resources_last.cmake).
file(SIZE ${IMAGE} size)
if(ARCH)
  set(tree "${ARCH}, ")
endif()
message(STATUS "uninstaller: ${size} bytes (${tree}budget 65,536)")
if(size GREATER 65536)
  message(FATAL_ERROR "uninstall.exe is ${size} bytes, above its budget of 65,536")
endif()
file(READ ${IMAGE} hex HEX)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/check_resources_last.cmake)
tovik_check_resources_last("${hex}" "uninstall.exe")
