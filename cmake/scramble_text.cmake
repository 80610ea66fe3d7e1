# Writes a text file as a C array of scrambled bytes, so that the text does not stand in the
# program image as plain characters: each byte is combined by exclusive-or with an 8-bit key that
# starts at KEY and is rotated right by one bit before each byte. One scrambled zero byte follows
# the text; the reader drops it.
#   cmake -DINPUT=text.txt -DOUTPUT=header.h -DNAME=Array -DKEY=0x6B -P scramble_text.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "(0d)?0a$" "" hex "${hex}")  # the file's last line break is not part of it
string(APPEND hex "00")
math(EXPR key "${KEY}")
set(bytes "")
string(LENGTH "${hex}" length)
set(position 0)
set(column 0)
while(position LESS length)
  string(SUBSTRING "${hex}" ${position} 2 pair)
  math(EXPR key "((${key} >> 1) | ((${key} & 1) << 7)) & 0xFF")
  math(EXPR value "0x${pair} ^ ${key}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND bytes "${value},")
  math(EXPR column "${column} + 1")
  if(column EQUAL 12)
    string(APPEND bytes "\n    ")
    set(column 0)
  else()
    string(APPEND bytes " ")
  endif()
  math(EXPR position "${position} + 2")
endwhile()
string(STRIP "${bytes}" bytes)
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Made from ${source} by cmake/scramble_text.cmake; do not edit.\n"
  "#pragma once\n"
  "#include <stdint.h>\n\n"
  "const uint8_t ${NAME}Key = ${KEY};\n"
  "const uint8_t ${NAME}[] = {\n    ${bytes}\n};\n")
# Unchanged output keeps its time, so that nothing rebuilds for nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
