// program_file.h -- the release pack a maker appended to this program's own file: its bytes
// read from the file's end (a signed Windows program's: from where its signature starts), or
// none. Only the programs' entry files and introtool ask; the web
// page's pack comes from the page itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dx {

// The pack's bytes, entries and trailer, in `pack` when the file ends in a release trailer; an
// empty `pack` when it does not (the cost is one small read at the end of the file). A trailer
// that claims more than the file holds gives what the file has, so the reader can say the pack
// is cut short. False, with the reason in `why`, only when the program cannot read its own file.
bool ReadProgramReleasePack(std::vector<uint8_t>* pack, std::string* why);

}  // namespace dx
