# Flags of the program images: small, no exceptions or RTTI, no unwind tables, nothing that
# needs a runtime library beside the system's own.
include(${CMAKE_CURRENT_LIST_DIR}/bzip2.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/zlib.cmake)

# Function sections let the linker drop every function nothing calls. Data sections are left out
# on purpose: this compiler puts each zero-initialised variable of its own section among the
# initialised data, so that every state buffer would take its size in the file (3 KB today),
# where without them such variables go to .bss, which takes no room in the file.
add_library(tovik_product_flags INTERFACE)
target_compile_options(tovik_product_flags INTERFACE
  -Os -ffunction-sections -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
target_compile_definitions(tovik_product_flags INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0600)
# A pointer kept in a 32-bit field works on x86 and is cut in half on x64: the 64-bit tree makes
# every such cast an error. (C++ refuses a pointer cast to a smaller integer by itself; GCC knows
# the pointer-to-int warning for C only.)
if(TOVIK_ARCH STREQUAL "x64")
  target_compile_options(tovik_product_flags INTERFACE -Werror=int-to-pointer-cast
    $<$<COMPILE_LANGUAGE:C>:-Werror=pointer-to-int-cast>)
endif()
# A switch over an enum without a default names every value: one the switch forgets stops the
# build (the uninstall record kinds of package/format.h rely on it).
target_compile_options(tovik_product_flags INTERFACE -Werror=switch)

# The architecture the programs' manifests (resources/setup.manifest.in,
# uninstaller/uninstall.manifest.in) name, for the program itself and for the Common Controls 6
# it asks for: Windows gives a 64-bit program no Common Controls 6 from a manifest that names the
# 32-bit one (and 64-bit Wine starts no program that imports comctl32 with it).
if(TOVIK_ARCH STREQUAL "x64")
  set(TOVIK_MANIFEST_ARCH amd64)
else()
  set(TOVIK_MANIFEST_ARCH x86)
endif()

# Windows test programs run under Wine; each is linked statically so that no mingw DLL is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run ${TOVIK_ARCH})

# tovik_program_link(TARGET MAP): how a program image is linked. Stripped; unused sections and
# unwind tables dropped (program_sections.ld); libgcc's helpers linked in (the stack probe,
# 64-bit division); started at its own entry point without the C runtime's start-up
# (common/program_entry.h says why); the linker's map file written to MAP for the size report.
# The entry symbol carries the 32-bit C decoration (a leading underscore) on x86 only; a name the
# linker cannot find leaves gc-sections nothing to keep.
if(TOVIK_ARCH STREQUAL "x64")
  set(TOVIK_ENTRY_SYMBOL ProgramEntry)
else()
  set(TOVIK_ENTRY_SYMBOL _ProgramEntry)
endif()
function(tovik_program_link target map)
  set(sections ${PROJECT_SOURCE_DIR}/cmake/program_sections.ld)
  target_link_options(${target} PRIVATE -s -static -static-libgcc -static-libstdc++ -nostartfiles
    -Wl,-e,${TOVIK_ENTRY_SYMBOL} -Wl,--gc-sections -Wl,-T,${sections} -Wl,-Map=${map})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sections})
endfunction()
