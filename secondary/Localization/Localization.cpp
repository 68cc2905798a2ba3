#include "Localization/Localization.h"

#include "XFunc/XFunc.h"

#include <windows.h>

#include <cstdio>
#include <memory>

namespace {

// A line is read in pieces of this many units at most.
constexpr size_t MaxLineUnits = 511;

// The next line, up to and including its LF, at most MaxLineUnits units.
// False when no unit could be read: the end of the file, a read error or a
// last unit cut short.
bool ReadLine(FILE* file, std::u16string& line) {
  line.clear();
  while (line.size() < MaxLineUnits) {
    unsigned char bytes[2];
    if (std::fread(bytes, 1, 2, file) != 2) break;
    const char16_t unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
    line.push_back(unit);
    if (unit == u'\n') break;
  }
  return !line.empty();
}

// The line up to its first NUL, less every trailing CR and LF.
std::u16string Entry(const std::u16string& line) {
  std::u16string entry = line.substr(0, line.find(u'\0'));
  while (!entry.empty() && (entry.back() == u'\r' || entry.back() == u'\n')) entry.pop_back();
  return entry;
}

}  // namespace

Localization::Localization(const std::string& folder) : Folder(folder) {
  if (Folder.empty() || (Folder.back() != '/' && Folder.back() != '\\')) Folder += '/';
}

bool Localization::IsLanguageName(const std::string& language) {
  return language.find_first_of("\\/") == std::string::npos && language.find("..") == std::string::npos;
}

void Localization::Load(const std::string& language) {
  Table.clear();
  // The name comes from the settings file: it may name a file of the
  // language folder only, never one reached through another folder.
  if (!IsLanguageName(language)) throw "Invalid localization name";
  // Opened for reading only: a language file installed read-only loads too.
  const std::string path = Folder + language + ".loc";
  std::unique_ptr<FILE, int (*)(FILE*)> file(WinFopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return;
  // Bytes 0 and 1 hold the byte-order mark, whatever they are.
  if (std::fseek(file.get(), 2, SEEK_SET) != 0) return;
  std::u16string line;
  while (ReadLine(file.get(), line)) {
    if (line[0] == u'\r' || line[0] == u'\n') continue;
    std::u16string key = Entry(line);
    if (!ReadLine(file.get(), line)) break;
    Table.emplace_back(std::move(key), Entry(line));
  }
}

std::string Localization::Translate(const std::u16string& key) const {
  for (const auto& [k, text] : Table)
    if (k == key) return WideToAnsi(text);
  throw "Invalid localization string taken";
}
