# Flags of the program images: small, no exceptions or RTTI, no unwind tables, nothing that
# needs a runtime library beside the system's own.

# Function sections let the linker drop every function nothing calls. Data sections are left out
# on purpose: this compiler puts each zero-initialised variable of its own section among the
# initialised data, so that every state buffer would take its size in the file (3 KB today),
# where without them such variables go to .bss, which takes no room in the file.
set(TOVIK_CODE_FLAGS -Oz -ffunction-sections -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector)
# -Oz: -Os with instruction choices smaller still (1 KB less than -Os, and as fast: the product's
# own code is not where an install spends its time; bench/install_bench's cases measured alike).
# Global arrays aligned as the ABI asks, not to 32 bytes for the vector code of old compilers
# (220 bytes). On x86: no frame pointer (a register more, and 550 bytes of prologues), and the
# stack kept aligned to 4 bytes, which is what Windows guarantees its callbacks anyway, rather
# than padded to 16 around every call (500 bytes); x64's calling convention fixes both.
list(APPEND TOVIK_CODE_FLAGS -malign-data=abi)
if(NOT TOVIK_ARCH STREQUAL "x64")
  list(APPEND TOVIK_CODE_FLAGS -fomit-frame-pointer -mpreferred-stack-boundary=2)
endif()
add_library(tovik_product_flags INTERFACE)
target_compile_options(tovik_product_flags INTERFACE ${TOVIK_CODE_FLAGS}
  -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
# The program images are optimised as a whole at link time (tovik_program_link): functions of
# one folder inlined into another's, constants carried across files, code that no caller reaches
# dropped (9 KB of the setup program). The libraries hold both the compiler's intermediate form
# and ordinary code: the tests and benchmarks link the ordinary code, without that optimisation
# (-fno-lto here, which tovik_program_link takes off the programs), as fast as before.
set(TOVIK_LTO_FLAGS -flto -ffat-lto-objects)
target_compile_options(tovik_product_flags INTERFACE
  $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>:${TOVIK_LTO_FLAGS}>)
add_link_options(-fno-lto)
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

# The decoders, compiled unmodified with flags of their own (and the same link-time form). Their
# hot loops are compiled for speed (-O2), without the padding that aligns functions, loops and
# jump targets and without the block reordering that copies code to save jumps: 1.2 KB less,
# and as fast (measured by CPU time of the bzip2 install of bench/install_bench's data, 6 rounds
# each way, and by bench/inflate_speed: 106 % and 101.5 % of plain -O2).
set(TOVIK_FAST_CODE_FLAGS -O2 -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1
  -freorder-blocks-algorithm=simple)
include(${CMAKE_CURRENT_LIST_DIR}/bzip2.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/zlib.cmake)

# Windows test programs run under Wine; each is linked statically so that no mingw DLL is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run ${TOVIK_ARCH})

# tovik_program_link(TARGET MAP): how a program image is linked. Optimised as a whole, with the
# code flags of the product (each function keeps the optimisation level it was compiled with:
# -O2 for the decoders' loops); stripped; unused sections and unwind tables dropped, variables
# kept beside the import tables (program_sections.ld, the section layout); libgcc's helpers
# linked in (the stack probe, 64-bit division); started at its own entry point without the C
# runtime's start-up (common/program_entry.h says why); no link time in the header, so that the
# same source gives the same image; the linker's map file written to MAP for the size report.
# The image keeps its relocation table and the linker's defaults DYNAMICBASE and NXCOMPAT: Windows
# may load it at a random address, and never runs its data. The entry symbol carries the 32-bit C
# decoration (a leading underscore) on x86 only; a name the linker cannot find leaves gc-sections
# nothing to keep.
if(TOVIK_ARCH STREQUAL "x64")
  set(TOVIK_ENTRY_SYMBOL ProgramEntry)
else()
  set(TOVIK_ENTRY_SYMBOL _ProgramEntry)
endif()
# A call the compiler makes on its own (to a C runtime function such as memcmp or strlen, or to
# a helper of libgcc such as 64-bit division or the stack probe) appears only in the optimised
# code, so the linker (binutils 2.40) loads the archive member that defines it after it has laid
# out the image's sections: that member's code gets no place, and the linker crashes while it
# writes the relocation table ("ld terminated with signal 11 [Segmentation fault]"). The lists
# below name those functions of each program, so that the linker loads them first: the C
# runtime's by their C names, libgcc's by their symbols on each architecture. A new call of that
# kind needs its function added here.
set(TOVIK_RUNTIME_CALLS_setup memchr memcmp memmove memset strchr strlen malloc free)
set(TOVIK_RUNTIME_CALLS_uninstall memcmp strlen)
if(TOVIK_ARCH STREQUAL "x64")
  set(TOVIK_LIBGCC_CALLS_setup ___chkstk_ms)
  set(TOVIK_LIBGCC_CALLS_uninstall ___chkstk_ms)
else()
  set(TOVIK_LIBGCC_CALLS_setup ___divdi3)
  set(TOVIK_LIBGCC_CALLS_uninstall ___divdi3 ___udivdi3)
endif()
function(tovik_program_link target map)
  set(sections ${PROJECT_SOURCE_DIR}/cmake/program_sections.ld)
  target_compile_options(${target} PRIVATE ${TOVIK_LTO_FLAGS})
  # -fno-lto, which the tree's other programs link with (above), would outweigh -flto=2 here;
  # =2: the optimiser's two output files are compiled side by side (and without a warning that
  # they are not).
  get_target_property(options ${target} LINK_OPTIONS)
  list(REMOVE_ITEM options -fno-lto)
  set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
  set(calls ${TOVIK_RUNTIME_CALLS_${target}})
  if(NOT TOVIK_ARCH STREQUAL "x64")
    list(TRANSFORM calls PREPEND "_")
  endif()
  list(APPEND calls ${TOVIK_LIBGCC_CALLS_${target}})
  list(TRANSFORM calls PREPEND "-Wl,-u,")
  target_link_options(${target} PRIVATE -flto=2 ${TOVIK_CODE_FLAGS} ${calls}
    -s -static -static-libgcc -static-libstdc++ -nostartfiles -Wl,--no-insert-timestamp
    -Wl,-e,${TOVIK_ENTRY_SYMBOL} -Wl,--gc-sections -Wl,-T,${sections} -Wl,-Map=${map})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sections})
endfunction()
