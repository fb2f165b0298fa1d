// hand_over.cpp -- from the end of the show to the maker's program.
#include "app/hand_over.h"

#include "data/start_entry.h"
#include "platform/program_start.h"

namespace app {

// Turns a release's start line into words and, after the show, acts on them: nothing to do, a note
// about an address, or a program to start. A missing line leaves the list empty, which HandOver
// answers with status 0 and no text.
std::vector<std::string> StartWords(const ShowContent& content) {
  std::vector<std::string> words;
  std::string why;
  if (!content.start.empty()) data::ReadStartEntry(content.start, &words, &why);
  return words;
}

int HandOver(const char* program, const std::vector<std::string>& words, const std::string& choices,
             std::string* line) {
  line->clear();
  if (words.empty()) return 0;
  if (data::IsWebAddress(words[0])) {
    *line = std::string(program) + ": the release's start line is the address '" + words[0] +
            "': only the web page follows an address";
    return 0;
  }
  std::vector<std::string> command = data::HandedArguments(words, choices);
  // The program must be the command's first word, so it goes in ahead of its arguments.
  command.insert(command.begin(), words[0]);
  std::string path, why;
  if (dx::StartFromOwnFolder(command, data::kChoicesVariable, choices, &path, &why)) return 0;
  *line = std::string(program) + ": cannot start '" + words[0] + "': " + why +
          (path.empty() ? "" : " (" + path + ")");
  return 1;
}

}  // namespace app
