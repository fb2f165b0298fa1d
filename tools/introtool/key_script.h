// key_script.h -- the --keys script of introtool show: KEY@FROM-TO or KEY@AT, comma-separated.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless_window.h"

namespace tools {

// KEY is ESC, UP, DOWN, RETURN or SPACE in any case; passes count from 1. An empty script holds nothing.
// False with a one-line reason for a malformed script.
bool ParseKeyScript(const std::string& script, std::vector<headless::KeyHold>* keys, std::string* error);

}  // namespace tools
