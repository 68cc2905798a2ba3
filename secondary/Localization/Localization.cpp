#include "Localization/Localization.h"

#include "XFunc/XFunc.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>

namespace {

// A line is read in pieces of this many units at most.
constexpr size_t MaxLineUnits = 511;

// The file's units after its byte-order mark, read at once; a last unit
// cut short is dropped.
class Units {
 public:
  explicit Units(FILE* file) {
    std::string bytes;
    char buffer[16384];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    All.resize(bytes.size() / 2);
    for (size_t i = 0; i < All.size(); ++i)
      All[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }

  // The next line, up to and including its LF, at most MaxLineUnits units.
  // False when no unit is left.
  bool ReadLine(std::u16string& line) {
    const auto start = All.begin() + static_cast<std::ptrdiff_t>(At);
    const auto limit = start + static_cast<std::ptrdiff_t>(std::min(All.size() - At, MaxLineUnits));
    const auto feed = std::find(start, limit, u'\n');
    const size_t length = static_cast<size_t>((feed == limit ? limit : feed + 1) - start);
    line.assign(start, start + static_cast<std::ptrdiff_t>(length));
    At += length;
    return length != 0;
  }

 private:
  std::u16string All;
  size_t At = 0;
};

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
  // ".loc" always follows the name, so dots in it stay within one file name
  // of the folder ("..", "Eng..lish"); only a separator leads elsewhere.
  return language.find_first_of("\\/") == std::string::npos;
}

void Localization::Load(const std::string& language) {
  Table.clear();
  ByKey.clear();
  // The name comes from the settings file: it may name a file of the
  // language folder only, never one reached through another folder.
  if (!IsLanguageName(language)) throw "Invalid localization name";
  // Opened for reading only: a language file installed read-only loads too.
  const std::string path = Folder + language + ".loc";
  std::unique_ptr<FILE, int (*)(FILE*)> file(WinFopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return;
  // Bytes 0 and 1 hold the byte-order mark, whatever they are.
  if (std::fseek(file.get(), 2, SEEK_SET) != 0) return;
  Units units(file.get());
  std::u16string line;
  while (units.ReadLine(line)) {
    if (line[0] == u'\r' || line[0] == u'\n') continue;
    std::u16string key = Entry(line);
    if (!units.ReadLine(line)) break;
    Table.emplace_back(std::move(key), Entry(line));
  }
  ByKey.resize(Table.size());
  std::iota(ByKey.begin(), ByKey.end(), size_t{0});
  std::stable_sort(ByKey.begin(), ByKey.end(), [this](size_t a, size_t b) { return Table[a].first < Table[b].first; });
}

std::string Localization::Translate(const std::u16string& key) const {
  const auto found = std::lower_bound(ByKey.begin(), ByKey.end(), key,
                                     [this](size_t i, const std::u16string& wanted) { return Table[i].first < wanted; });
  if (found == ByKey.end() || Table[*found].first != key) throw "Invalid localization string taken";
  return WideToAnsi(Table[*found].second);
}
