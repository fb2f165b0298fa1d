// embedded_text.h -- source texts a tool carries inside it (makeart's letter designs, makesong's
// notes on its format), so that it works where only the program was unpacked. The tables are
// generated at build time by embed_texts_at_build (cmake/EmbedFiles.cmake).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace tools {

struct EmbeddedText {
  const char* name;  // the file's name in its folder, as "logo.txt"; null ends a table
  const unsigned char* bytes;
  std::size_t size;
};

// The text named `name` in `table`; false when the table has none of that name.
inline bool FindEmbeddedText(const EmbeddedText* table, const char* name, std::string* text) {
  for (; table->name != nullptr; ++table) {
    if (std::strcmp(table->name, name) == 0) {
      text->assign(reinterpret_cast<const char*>(table->bytes), table->size);
      return true;
    }
  }
  return false;
}

}  // namespace tools
