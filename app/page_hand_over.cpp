// page_hand_over.cpp -- the page's hand-over as text for its script.
#include "app/page_hand_over.h"

#include <vector>

#include "data/start_entry.h"

namespace app {

// Joins the show's choices and the content's start entry into newline-separated text: choices YN
// with no start entry give "YN\n", an empty address line included.
std::string PageHandOver(const Show& show, const ShowContent& content) {
  if (!show.EndedThroughPages()) return std::string();
  std::vector<std::string> words;
  std::string why;
  if (!content.start.empty()) data::ReadStartEntry(content.start, &words, &why);
  const std::string choices = show.Choices();
  std::string text = choices + "\n";
  if (!words.empty() && data::IsWebAddress(words[0])) text += data::AddressWithChoices(words[0], choices);
  // Each word brings its own leading newline, so none follows the last.
  for (const std::string& word : words) text += "\n" + word;
  return text;
}

}  // namespace app
