# Writes OUTPUT, a C++ source defining the bytes of INPUT as vorka::data::kDefaultFontText (with
# its length kDefaultFontTextSize), so that the default font ships inside the program.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}" "// Generated from resources/fonts/DEFFONT.txt by data/embed_text.cmake; do not edit.\n"
  "#include <cstddef>\n"
  "namespace vorka::data {\n"
  "extern const char kDefaultFontText[];\n"
  "extern const std::size_t kDefaultFontTextSize;\n"
  "const char kDefaultFontText[] = {${bytes} 0};\n"
  "const std::size_t kDefaultFontTextSize = ${size};\n"
  "}  // namespace vorka::data\n")
