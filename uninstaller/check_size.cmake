cmake_minimum_required(VERSION 3.20)
# The uninstaller's size budget: 64 KiB.
file(SIZE ${IMAGE} size)
message(STATUS "uninstaller: ${size} bytes (budget 65,536)")
if(size GREATER 65536)
  message(FATAL_ERROR "uninstall.exe is ${size} bytes, above its budget of 65,536")
endif()
