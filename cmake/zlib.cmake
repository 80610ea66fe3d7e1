# zlib 1.2.13 from Debian's source package (fetched by scripts/bootstrap), compiled unmodified.
# The program only inflates zlib streams: the decoder's files alone, without gzip headers (and so
# without the CRC code and its tables). Function and data sections without unwind tables let the
# linker drop what the program never calls.
set(ZLIB_SOURCE_DIR ${PROJECT_SOURCE_DIR}/third_party/zlib-1.2.13)
if(NOT EXISTS ${ZLIB_SOURCE_DIR}/inflate.c)
  message(FATAL_ERROR "zlib sources missing: run scripts/bootstrap")
endif()
set(ZLIB_FLAGS -w -DNO_GZIP -ffunction-sections -fdata-sections
  -fno-asynchronous-unwind-tables -fno-unwind-tables)
# The decoding tables of fixed-code blocks built at their first use into zero-initialised memory
# rather than stored as constants: 2.2 KB less in the file, for a few microseconds once. zlib
# builds them without a lock, which is safe as long as no two threads of a program inflate at
# the same time (the programs inflate on one thread).
set(ZLIB_DECODER_FLAGS -DBUILDFIXED)
add_library(zlib_static STATIC
  ${ZLIB_SOURCE_DIR}/inflate.c ${ZLIB_SOURCE_DIR}/inftrees.c ${ZLIB_SOURCE_DIR}/inffast.c
  ${ZLIB_SOURCE_DIR}/adler32.c ${ZLIB_SOURCE_DIR}/zutil.c)
target_include_directories(zlib_static SYSTEM PUBLIC ${ZLIB_SOURCE_DIR})
target_compile_options(zlib_static PRIVATE -Os ${ZLIB_FLAGS} ${ZLIB_DECODER_FLAGS} ${TOVIK_LTO_FLAGS})
# The two loops a large install spends its time in, the inner loop of inflate and the checksum
# of what it produced, at -O2: bench/inflate_speed under Wine, on the install benchmark's data,
# measured 142 MiB/s this way, 103 with both at -Os (800 bytes smaller), and 142 with Debian's
# prebuilt library; -O3 was no faster and 1.1 KB larger. (TOVIK_FAST_CODE_FLAGS: -O2 without
# alignment padding, windows.cmake.)
set_source_files_properties(${ZLIB_SOURCE_DIR}/inffast.c ${ZLIB_SOURCE_DIR}/adler32.c
  PROPERTIES COMPILE_OPTIONS "${TOVIK_FAST_CODE_FLAGS}")

# The compressor, for the Windows tests that pack their own items; never linked into a program.
add_library(zlib_deflate_static STATIC
  ${ZLIB_SOURCE_DIR}/deflate.c ${ZLIB_SOURCE_DIR}/trees.c ${ZLIB_SOURCE_DIR}/compress.c)
target_link_libraries(zlib_deflate_static PUBLIC zlib_static)
target_compile_options(zlib_deflate_static PRIVATE -Os ${ZLIB_FLAGS})
