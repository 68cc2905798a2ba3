#include "SIniFile/SIniFile.h"

#include "ErrorLog/ErrorLog.h"
#include "SIniFile/FileReplace.h"
#include "XFunc/XFunc.h"

#include <windows.h>

#include <cstdlib>
#include <limits>

namespace {

const char* const kSource = "secondary\\SIniFile\\SIniFile";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

SIniFileClass::SIniFileClass(const std::string& path) : FileName(path) {
  FILE* file = WinFopen(path.c_str(), "rb");
  if (file == nullptr) {
    AppendErrorLog(ProgramFolder + "errorlog.txt", kSource, 93,
                   "SIniFileClass - ини-файл " + path + " не существует");
    throw 3;
  }
  const uint32_t length = GetFileLength(file);
  if (length == 0) {
    std::fclose(file);
    return;
  }
  std::string buffer(length, '\0');
  const size_t got = std::fread(buffer.data(), 1, length, file);
  std::fclose(file);
  buffer.resize(got);

  ReadPosition = 0;
  TextLength = buffer.size();
  int32_t seen = 0;
  std::string line;
  while (ReadLine(buffer.c_str(), line)) {
    if (line.empty()) continue;
    if (line[0] == ';') {
      Comments.push_back({seen, line});
      continue;
    }
    inivalues pair{line, std::string()};
    ++seen;
    while (ReadLine(buffer.c_str(), line)) {
      if (line.empty() || line[0] != ';') {
        pair.Value = line;
        break;
      }
      Comments.push_back({seen, line});
    }
    ++seen;
    Values.push_back(pair);
  }
}

SIniFileClass::~SIniFileClass() = default;

bool SIniFileClass::ReadLine(const char* text, std::string& line) {
  line.clear();
  if (ReadPosition >= TextLength) return false;
  bool endedByLineFeed = false;
  while (ReadPosition < TextLength) {
    const char c = text[ReadPosition++];
    line += c;
    if (c == '\n') {
      endedByLineFeed = true;
      break;
    }
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || IsBlank(line.back())))
    line.pop_back();
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  line.erase(0, start);
  return endedByLineFeed || !line.empty();
}

SIniFileClass::inivalues* SIniFileClass::FindValue(const std::string& key) {
  for (inivalues& pair : Values)
    if (pair.Key == key) return &pair;
  return nullptr;
}

std::string SIniFileClass::GetValue(const std::string& key) {
  const inivalues* pair = FindValue(key);
  return pair != nullptr ? pair->Value : std::string();
}

int32_t SIniFileClass::GetIntValue(const std::string& key) {
  const inivalues* pair = FindValue(key);
  if (pair == nullptr) return 0;
  // Out-of-range numbers stop at the nearest end of the 32-bit range.
  const long long value = std::strtoll(pair->Value.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

GapParser SIniFileClass::GetValueList(const std::string& key) { return GapParser(GetValue(key)); }

void SIniFileClass::SetValue(const std::string& key, const std::string& value) {
  inivalues* pair = FindValue(key);
  if (pair == nullptr) {
    AppendErrorLog(ProgramFolder + "errorlog.txt", kSource, 212,
                   "SIniFileClass - попытка изменения несуществующего параметра " + key);
    throw 3;
  }
  pair->Value = value;
}

void SIniFileClass::SetIntValue(const std::string& key, int32_t value) {
  inivalues* pair = FindValue(key);
  if (pair == nullptr) {
    AppendErrorLog(ProgramFolder + "errorlog.txt", kSource, 242,
                   "SIniFileClass - попытка изменения несуществующего параметра");
    throw 3;
  }
  pair->Value = LongToString(value);
}

void SIniFileClass::Save(const std::string& path) {
  std::string text;
  auto addComments = [&](int32_t position) {
    for (const inicomments& comment : Comments)
      if (comment.Position == position) text += comment.Text + "\r\n";
  };
  int32_t n = 0;
  for (const inivalues& pair : Values) {
    addComments(2 * n);
    text += pair.Key + "\r\n";
    addComments(2 * n + 1);
    text += pair.Value + "\r\n";
    ++n;
  }
  addComments(2 * n);
  ReplaceFileContents(path, text);
}

void SIniFileClass::Save() { Save(FileName); }
