// program_start.h -- handing over to the program a release's start line names: looked up in
// this program's own folder only (never the search path, the current folder or a shell), its
// arguments passed as they are, the choices in the environment as well.
#pragma once

#include <string>
#include <vector>

namespace dx {

// Starts `words[0]`, a relative path inside the folder of this program's own file, with
// `words[1..]` as its arguments and `variable`=`value` added to its environment. On Linux the
// process becomes that program and the call returns only on failure; on Windows it returns true
// once the program has started. False with the reason ("not found", "not executable", the
// system's own words) in `why`, and the full path tried in `path`.
bool StartFromOwnFolder(const std::vector<std::string>& words, const char* variable, const std::string& value,
                        std::string* path, std::string* why);

}  // namespace dx
