# bzip2 1.0.8 from Debian's source package (fetched by scripts/bootstrap), compiled unmodified.
# BZ_NO_STDIO leaves out the FILE* API; the program defines bz_internal_error itself.
set(BZIP2_SOURCE_DIR ${PROJECT_SOURCE_DIR}/third_party/bzip2-1.0.8)
if(NOT EXISTS ${BZIP2_SOURCE_DIR}/bzlib.c)
  message(FATAL_ERROR "bzip2 sources missing: run scripts/bootstrap")
endif()
add_library(bz2_static STATIC
  ${BZIP2_SOURCE_DIR}/blocksort.c ${BZIP2_SOURCE_DIR}/huffman.c ${BZIP2_SOURCE_DIR}/crctable.c
  ${BZIP2_SOURCE_DIR}/randtable.c ${BZIP2_SOURCE_DIR}/compress.c ${BZIP2_SOURCE_DIR}/decompress.c
  ${BZIP2_SOURCE_DIR}/bzlib.c)
target_compile_definitions(bz2_static PUBLIC BZ_NO_STDIO)
target_include_directories(bz2_static SYSTEM PUBLIC ${BZIP2_SOURCE_DIR})
# Function sections without unwind tables (which would keep every function alive) let the
# linker drop the compressor: the program only decompresses. The decoder stays compiled for
# speed: at -Os (3.5 KB smaller) a bzip2 install took 11 % more CPU time, with only
# decompress.c at -Os (2.1 KB smaller) 13 % more.
target_compile_options(bz2_static PRIVATE ${TOVIK_FAST_CODE_FLAGS} -w -ffunction-sections -fdata-sections
  -fno-asynchronous-unwind-tables -fno-unwind-tables ${TOVIK_LTO_FLAGS})
