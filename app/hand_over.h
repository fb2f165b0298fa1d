// hand_over.h -- what a desktop program does when its show has ended: nothing without a start
// line, or after ESC, a closed window or a failed start-up; else the program the line names
// takes over, with the maker's arguments and the viewer's choices.
#pragma once

#include <string>
#include <vector>

#include "app/show.h"

namespace app {

// The words of the content's start line (program or address first); empty when it has none.
// The line was checked when the pack was taken (UseReleasePack).
std::vector<std::string> StartWords(const ShowContent& content);

// Once the show has ended through its pages (Show::EndedThroughPages) and is gone: 0 when
// `words` (StartWords) is empty. Otherwise hands over (on Linux the call does not come back when
// it succeeds) and gives the exit status: 0 once started, 1 when it could not be, with one line
// in `line` naming the file and the reason ("PROGRAM: cannot start 'x': not found (/path/x)").
// A start line with an address gives 0 and a line saying that only the web page follows it.
int HandOver(const char* program, const std::vector<std::string>& words, const std::string& choices,
             std::string* line);

}  // namespace app
