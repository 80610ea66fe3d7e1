# Flags of the program images: small, no exceptions or RTTI, no unwind tables, nothing that
# needs a runtime library beside the system's own.
include(${CMAKE_CURRENT_LIST_DIR}/bzip2.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/zlib.cmake)

add_library(tovik_product_flags INTERFACE)
target_compile_options(tovik_product_flags INTERFACE
  -Os -ffunction-sections -fdata-sections -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
target_compile_definitions(tovik_product_flags INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0600)

# Windows test programs run under Wine; each is linked statically so that no mingw DLL is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run)

# How the program images are linked: stripped, unused sections dropped, libgcc's helpers (the
# stack probe) linked in, and started at their own entry point without the C runtime's start-up
# (common/program_entry.h says why).
set(tovik_program_link_options -s -static -static-libgcc -static-libstdc++ -nostartfiles
  -Wl,-e,_ProgramEntry -Wl,--gc-sections)
