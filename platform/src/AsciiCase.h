// Case folding of the ASCII letters only, for the machine's own keywords
// (verbs, extensions, machine.ini values), which are never in code page 1251.
#pragma once

#include <string>

namespace platform {

inline std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace platform
