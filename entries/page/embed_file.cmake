# cmake -DINPUT=FILE -DOUTPUT=SOURCE -DNAME=IDENTIFIER -P embed_file.cmake
# Writes a C++ source defining `const unsigned char NAME[]` with FILE's bytes and `NAME_Size`.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
file(WRITE ${OUTPUT} "// Written by entries/page/embed_file.cmake from ${INPUT}.\n#include <cstddef>\n"
                     "extern const unsigned char ${NAME}[] = {${bytes}};\n"
                     "extern const std::size_t ${NAME}_Size = ${size};\n")
