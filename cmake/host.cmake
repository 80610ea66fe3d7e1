# Host tree: clang with AddressSanitizer and UndefinedBehaviorSanitizer for everything, so that the
# package code, the builder and the tests are all checked; libFuzzer comes with the same compiler.
set(TOVIK_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(-g -O1 -Wall -Wextra -Wno-unused-parameter ${TOVIK_SANITIZERS})
add_link_options(${TOVIK_SANITIZERS})

# As in the Windows tree (windows.cmake): a switch that forgets a value of its enum stops the build.
add_library(tovik_product_flags INTERFACE)
target_compile_options(tovik_product_flags INTERFACE -Werror=switch)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
add_library(zlib_static INTERFACE)
target_link_libraries(zlib_static INTERFACE ZLIB::ZLIB)
add_library(bz2_static INTERFACE)
target_link_libraries(bz2_static INTERFACE BZip2::BZip2)
