#include <framework/Text.h>

#include <windows.h>

namespace framework {

QString ToQt(const std::string& ansi) {
  if (ansi.empty()) return {};
  // Code page 1251 has one UTF-16 unit per byte.
  QString text(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                      reinterpret_cast<LPWSTR>(text.data()), static_cast<int>(text.size()));
  return text;
}

std::string FromQt(const QString& text) {
  if (text.isEmpty()) return {};
  // Never more bytes than UTF-16 units: a surrogate pair becomes one "?".
  std::string ansi(static_cast<size_t>(text.size()), '\0');
  const int written =
      WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.utf16()), static_cast<int>(text.size()),
                          ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr);
  ansi.resize(static_cast<size_t>(written));
  return ansi;
}

}  // namespace framework
