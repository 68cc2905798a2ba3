/*
 * Converts text between UTF-16, UTF-8 and code page 1251, the only ANSI code page these functions
 * accept. Cp1251 is built at compile time into the constant Table: a byte-to-UTF-16 array and a
 * sorted list of the upper half's characters. Decoding indexes the array by byte. Encoding keeps
 * ASCII as it is, binary-searches the sorted list for the rest, and writes '?' or the caller's
 * default character for a character the code page lacks. Any code page other than CP_ACP or
 * CP_THREAD_ACP is answered with ERROR_INVALID_PARAMETER.
 */
#include <windows.h>

#include <platform/Paths.h>

#include "Utf8.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

// The upper half of code page 1251; the lower half is ASCII. The one byte
// that the code page leaves undefined, 0x98, keeps its own value as a code
// point, as Windows does. The table is compiled in so that no converter
// needs loading at the program's start.
constexpr std::array<char16_t, 128> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Its constructor is constexpr, including the std::sort, so both tables exist at compile time and
// lookups never need a lock.
struct Cp1251 {
  // Indexed by the unsigned byte value; bytes below 0x80 map to themselves.
  std::array<char16_t, 256> ToWide{};
  // The upper half's characters by code point, each with its byte.
  std::array<std::pair<char16_t, unsigned char>, 128> ToAnsi{};

  constexpr Cp1251() {
    for (int b = 0; b < 256; ++b) ToWide[b] = b < 0x80 ? static_cast<char16_t>(b) : UpperHalf[b - 0x80];
    for (int b = 0; b < 128; ++b) ToAnsi[b] = {UpperHalf[b], static_cast<unsigned char>(b + 0x80)};
    // Pairs are sorted by code point first, which is the order that Byte's lower_bound depends on.
    std::sort(ToAnsi.begin(), ToAnsi.end());
  }

  // The byte of a character, or -1 when the code page lacks it.
  int Byte(char16_t unit) const {
    // ASCII is the same in both encodings, so it skips the search.
    if (unit < 0x80) return unit;
    // The search key uses byte 0, which sorts before any real pair with the same code point, so
    // lower_bound lands on the entry when one exists.
    const auto found = std::lower_bound(ToAnsi.begin(), ToAnsi.end(), std::pair<char16_t, unsigned char>(unit, 0));
    return found != ToAnsi.end() && found->first == unit ? found->second : -1;
  }
};

constexpr Cp1251 Table;

bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == CP_THREAD_ACP; }

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, LPSTR multi,
                        int multiSize, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  // A zero wideCount, a negative size, or a positive size with no buffer is an error; multiSize 0
  // means only count the bytes needed.
  if (!IsAnsi(codePage) || wide == nullptr || wideCount == 0 || multiSize < 0 ||
      (multiSize > 0 && multi == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative count means the input is null-terminated, and the terminator is converted and
  // counted too. For example, "ab" gives wideCount 3 and a result of 3.
  if (wideCount < 0) {
    wideCount = 0;
    while (wide[wideCount] != 0) ++wideCount;
    ++wideCount;
  }
  // Only the first byte of defaultChar is used.
  const char fallback = defaultChar != nullptr ? defaultChar[0] : '?';
  BOOL usedDefault = FALSE;
  int written = 0;
  for (int i = 0; i < wideCount; ++i) {
    char16_t unit = wide[i];
    char byte;
    if (const int found = Table.Byte(unit); found >= 0) {
      byte = static_cast<char>(found);
    } else {
      byte = fallback;
      usedDefault = TRUE;
      // A surrogate pair is one character and becomes one default character.
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wideCount && wide[i + 1] >= 0xDC00 &&
          wide[i + 1] < 0xE000)
        ++i;
    }
    // In counting mode (multiSize 0) nothing is written, but written still grows, so the return
    // value is the size needed.
    if (multiSize > 0) {
      // A buffer that is too small fails as a whole, returning 0 rather than a partial count, even
      // though the bytes before the overflow were already written.
      if (written >= multiSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      multi[written] = byte;
    }
    ++written;
  }
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault;
  return written;
}

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR multi, int multiCount, LPWSTR wide,
                        int wideSize) {
  if (!IsAnsi(codePage) || multi == nullptr || multiCount == 0 || wideSize < 0 ||
      (wideSize > 0 && wide == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (multiCount < 0) multiCount = static_cast<int>(std::char_traits<char>::length(multi)) + 1;
  // Each byte decodes to exactly one UTF-16 unit, so the size needed equals the byte count.
  if (wideSize == 0) return multiCount;
  if (wideSize < multiCount) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The cast to unsigned char keeps bytes 0x80 and above from becoming negative indexes.
  for (int i = 0; i < multiCount; ++i) wide[i] = Table.ToWide[static_cast<unsigned char>(multi[i])];
  return multiCount;
}

namespace platform {

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  out.reserve(ansi.size());
  // Each byte becomes one, two or three UTF-8 bytes, so reserving ansi.size() is only a lower
  // bound.
  for (unsigned char c : ansi) AppendUtf8(out, Table.ToWide[c]);
  return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t len;
    // The lead byte sets the sequence length and the payload bits it carries; a stray continuation
    // byte or an invalid lead byte becomes one '?' and decoding moves on one byte.
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    // A sequence cut off by the end of the string gives one '?' and ends the conversion.
    if (i + len > utf8.size()) { out += '?'; break; }
    // Example: D0 90 gives (0x10 << 6) | 0x10 = 0x410, which is then looked up in Table.
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    // Code points beyond U+FFFF, from four-byte sequences, always become '?'.
    const int found = cp <= 0xFFFF ? Table.Byte(static_cast<char16_t>(cp)) : -1;
    out += found >= 0 ? static_cast<char>(found) : '?';
  }
  return out;
}

}  // namespace platform
