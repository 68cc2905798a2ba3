#include "XFunc/XFunc.h"

#include <cstdio>
#include <utility>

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

namespace {

// The letters below 0x80 are the ASCII ones whatever the host's locale, and
// those of code page 1251 from 0xC0 are its capitals and then its small
// letters, 0x20 apart; every other byte stays.
struct CaseTables {
  unsigned char Upper[256];
  unsigned char Lower[256];
  constexpr CaseTables() : Upper(), Lower() {
    for (int b = 0; b < 256; ++b) {
      const bool small = (b >= 'a' && b <= 'z') || b >= 0xE0;
      const bool capital = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF);
      Upper[b] = static_cast<unsigned char>(small ? b - 0x20 : b);
      Lower[b] = static_cast<unsigned char>(capital ? b + 0x20 : b);
    }
  }
};
constexpr CaseTables kCase;

std::string Mapped(std::string text, const unsigned char (&table)[256]) {
  for (char& ch : text) ch = static_cast<char>(table[static_cast<unsigned char>(ch)]);
  return text;
}

}  // namespace

std::string ToUpperCase(eru_string s) { return Mapped(std::move(s.Text), kCase.Upper); }

std::string ToLowerCase(eru_string s) { return Mapped(std::move(s.Text), kCase.Lower); }
