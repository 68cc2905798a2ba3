// The settings file: alternating key and value lines with comment lines, read
// whole, edited in memory and saved.
#pragma once

#include "RegProcessor/GapParser.h"

#include <cstdint>
#include <string>
#include <vector>

class SIniFileClass {
 public:
  struct inivalues {
    std::string Key;
    std::string Value;
  };
  struct inicomments {
    // The key and value lines before the comment: 2n before the key of pair
    // n, 2n + 1 between its key and value.
    int32_t Position;
    std::string Text;
  };

  // Reads and parses the file; a file that cannot be opened is logged and
  // throws the integer 3.
  explicit SIniFileClass(const std::string& path);
  ~SIniFileClass();

  // The value of the first pair with exactly this key; empty when none.
  std::string GetValue(const std::string& key);
  // The value as a signed decimal number; 0 when absent or not a number.
  int32_t GetIntValue(const std::string& key);
  // The value's words, split at blanks.
  GapParser GetValueList(const std::string& key);
  // Replace the value of the first pair with this key; a key the file does
  // not hold is logged and throws the integer 3.
  void SetValue(const std::string& key, const std::string& value);
  void SetIntValue(const std::string& key, int32_t value);
  // Writes every pair and comment, each line ended by CR LF. The file is
  // replaced only when the whole new content was written; otherwise the file
  // stays as it was and nothing is reported.
  void Save(const std::string& path);
  void Save();

  // The first pair with exactly this key, or null.
  inivalues* FindValue(const std::string& key);
  // The next trimmed line of the loaded text; false at its end when nothing
  // was read.
  bool ReadLine(const char* text, std::string& line);

  std::vector<inivalues> Values;
  std::vector<inicomments> Comments;
  std::string FileName;

 private:
  // Where ReadLine stands in the loaded text, and the text's length.
  size_t ReadPosition = 0;
  size_t TextLength = 0;
};
