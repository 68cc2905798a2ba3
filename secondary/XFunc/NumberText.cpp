#include "XFunc/XFunc.h"

#include <cctype>

std::string ULongToString(uint32_t value, bool hex) {
  char buffer[16];
  if (hex)
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
  else
    std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(value));
  return buffer;
}

std::string LongToString(int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value));
  return buffer;
}

bool IsNumeric(const char* text) {
  if (text == nullptr || *text == 0) return false;
  for (; *text != 0; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

std::string ToUpperCase(eru_string s) {
  for (char& ch : s.Text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) c = static_cast<unsigned char>(std::toupper(c));
    else if (c >= 0xE0) c = static_cast<unsigned char>(c - 0x20);
    ch = static_cast<char>(c);
  }
  return s.Text;
}

std::string ToLowerCase(eru_string s) {
  for (char& ch : s.Text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) c = static_cast<unsigned char>(std::tolower(c));
    else if (c >= 0xC0 && c <= 0xDF) c = static_cast<unsigned char>(c + 0x20);
    ch = static_cast<char>(c);
  }
  return s.Text;
}
