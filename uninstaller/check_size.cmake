cmake_minimum_required(VERSION 3.20)
# The uninstaller's size budget, 64 KiB, in both trees (ARCH, x86 or x64, names the tree), and
# its resource section last (the package builder rewrites it: check_resources_last.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/check_image_size.cmake)
tovik_check_image_size(${IMAGE} "uninstall.exe" 65536 65536)
file(READ ${IMAGE} hex HEX)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/check_resources_last.cmake)
tovik_check_resources_last("${hex}" "uninstall.exe")
