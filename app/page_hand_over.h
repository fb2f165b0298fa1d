// page_hand_over.h -- what the web page hands on when its show has ended through its pages: the
// choices, the address it goes to, the start line's words. The page has no programs to start;
// an http: or https: address is the one start line it follows.
#pragma once

#include <string>

#include "app/show.h"

namespace app {

// Lines: the choices, the address to go to (the start line's http: or https: address with the
// choices in its query; empty for any other start line or none), then the start line's words.
// An empty text when the show did not end through its pages (ESC, or still running).
std::string PageHandOver(const Show& show, const ShowContent& content);

}  // namespace app
