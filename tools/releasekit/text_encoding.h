// text_encoding.h -- the release file's encoding: UTF-8, with or without a byte-order mark.
// A file saved in another encoding (UTF-16 as some editors save "Unicode", Latin-1 or
// Windows-1252) is recognised and named, instead of being read as byte noise.
#pragma once

#include <string>

namespace tools {

// The text of a release file as UTF-8 without its byte-order mark, in `text`. False, with one
// sentence that names the encoding it looks like in `why` and its 1-based line in `line` (1 for
// the file as a whole), when the bytes are not UTF-8.
bool DecodeReleaseText(const std::string& bytes, std::string* text, std::string* why, int* line);

// The length in bytes of the UTF-8 sequence at text[at] (1 to 4), or 0 when no valid
// sequence starts there.
int Utf8SequenceLength(const std::string& text, std::size_t at);

// A character as a message names it: 'c' for a printable character, 'É' for a valid UTF-8
// sequence, \xNN for any other byte. `length` receives the bytes it covers.
std::string NameCharacter(const std::string& text, std::size_t at, int* length);

}  // namespace tools
