// The data bytes of one registry value, built from the kinds of data the
// settings keep and read back as a number or a text.
#pragma once

#include "Strings/StringXP.h"

#include <windows.h>

#include <string>
#include <vector>

class BYTEWrapper {
 public:
  // The characters up to the terminating zero, which is not kept.
  BYTEWrapper(const char* text);
  // Four bytes, least significant first.
  BYTEWrapper(DWORD value);
  // Every character, zero bytes included; nothing appended.
  BYTEWrapper(const std::string& text);
  BYTEWrapper(const std::vector<BYTE>& bytes);
  // The first Length characters; nothing appended.
  BYTEWrapper(const StringXP<char>& text);

  // Exactly four bytes, least significant first; any other length throws
  // "Invalid length of byte-vector".
  DWORD ToDWORD() const;
  // The bytes before the first zero byte, or all of them.
  std::string ToString() const;
  std::vector<BYTE>& Bytes();
  const std::vector<BYTE>& Bytes() const;

  std::vector<BYTE> Data;
};
