#include <windows.h>

#include <platform/Paths.h>

#include <iconv.h>

#include <array>
#include <string>
#include <unordered_map>

namespace {

// Code page 1251 as a table, built once from glibc's converter. A byte that
// the code page leaves undefined keeps its own value as a code point, as
// Windows does.
struct Cp1251 {
  std::array<char16_t, 256> ToWide{};
  std::unordered_map<char16_t, unsigned char> ToAnsi;

  Cp1251() {
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    for (int b = 0; b < 256; ++b) {
      char16_t unit = static_cast<char16_t>(b);
      if (b >= 0x80 && cd != reinterpret_cast<iconv_t>(-1)) {
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 2)
          unit = static_cast<char16_t>(out[0] | (out[1] << 8));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
      ToWide[b] = unit;
      ToAnsi.emplace(unit, static_cast<unsigned char>(b));
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

const Cp1251& Table() {
  static const Cp1251 table;
  return table;
}

bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == CP_THREAD_ACP; }

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, LPSTR multi,
                        int multiSize, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if (!IsAnsi(codePage) || wide == nullptr || wideCount == 0 || multiSize < 0 ||
      (multiSize > 0 && multi == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (wideCount < 0) {
    wideCount = 0;
    while (wide[wideCount] != 0) ++wideCount;
    ++wideCount;
  }
  const Cp1251& table = Table();
  const char fallback = defaultChar != nullptr ? defaultChar[0] : '?';
  BOOL usedDefault = FALSE;
  int written = 0;
  for (int i = 0; i < wideCount; ++i) {
    char16_t unit = wide[i];
    char byte;
    auto found = table.ToAnsi.find(unit);
    if (found != table.ToAnsi.end()) {
      byte = static_cast<char>(found->second);
    } else {
      byte = fallback;
      usedDefault = TRUE;
      // A surrogate pair is one character and becomes one default character.
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wideCount && wide[i + 1] >= 0xDC00 &&
          wide[i + 1] < 0xE000)
        ++i;
    }
    if (multiSize > 0) {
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
  if (wideSize == 0) return multiCount;
  if (wideSize < multiCount) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const Cp1251& table = Table();
  for (int i = 0; i < multiCount; ++i) wide[i] = table.ToWide[static_cast<unsigned char>(multi[i])];
  return multiCount;
}

namespace platform {

std::string AnsiToUtf8(const std::string& ansi) {
  const Cp1251& table = Table();
  std::string out;
  out.reserve(ansi.size());
  for (unsigned char c : ansi) AppendUtf8(out, table.ToWide[c]);
  return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  const Cp1251& table = Table();
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    if (i + len > utf8.size()) { out += '?'; break; }
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    auto found = cp <= 0xFFFF ? table.ToAnsi.find(static_cast<char16_t>(cp)) : table.ToAnsi.end();
    out += found != table.ToAnsi.end() ? static_cast<char>(found->second) : '?';
  }
  return out;
}

}  // namespace platform
