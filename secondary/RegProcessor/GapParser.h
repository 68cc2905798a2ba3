// A text split into words at blanks.
#pragma once

#include <string>
#include <vector>

class GapParser {
 public:
  explicit GapParser(std::string text);
  // The words in the order in which they stand; only the blank separates.
  std::vector<std::string> Tokens;
};
