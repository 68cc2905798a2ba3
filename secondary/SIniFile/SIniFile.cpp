/*
 * Loads the whole settings file into memory at construction and splits it with ReadLine. Key/value
 * pairs go to Values, and comment lines go to Comments, each tagged with how many key and value
 * lines come before it. The getters and setters all find the first pair with a matching key
 * through FindValue, and the setters can only change pairs already loaded. Save rebuilds the text
 * from the two vectors, puts each comment back at its recorded position, and passes the text to
 * ReplaceFileContents.
 */
#include "SIniFile/SIniFile.h"

#include "ErrorLog/ErrorLog.h"
#include "SIniFile/FileReplace.h"
#include "XFunc/XFunc.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <vector>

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
  // Fewer bytes than the reported length may arrive, so the text is cut to what fread returned and
  // ReadLine stops at that size.
  buffer.resize(got);

  ReadPosition = 0;
  TextLength = buffer.size();
  int32_t seen = 0;
  std::string line;
  // A non-comment line is taken as a key and the next non-comment line, even an empty one, as its
  // value; empty lines are skipped only where a key is expected. Example: ';a', 'k', ';b', 'v'
  // stores ';a' at 0, the pair k/v and ';b' at 1, and seen ends at 2.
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
    // seen advances once for the key and once for the value, even when the file ended before a
    // value was read, which keeps comment positions in step with Save's 2n and 2n + 1.
    ++seen;
    Values.push_back(pair);
  }
}

SIniFileClass::~SIniFileClass() = default;

// Takes bytes up to and including the next LF, then strips trailing CR, LF and blanks and leading
// blanks: '  a b \r\n' gives 'a b'. A last line without LF counts only if something is left after
// trimming, so trailing blanks at the end of the file yield no extra line.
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
  // Blanks only may lead, not the other white space the C library skips.
  const std::string& text = pair->Value;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Example: ' -2147483649' is negative with limit 2147483648, the magnitude clamps there and the
  // result is INT32_MIN; '+12x' gives 12 and 'x' gives 0.
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Out-of-range numbers stop at the nearest end of the 32-bit range.
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()} : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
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
  // The comments of each position in their stored order, gathered in one
  // pass; a position no line has (negative, or past the last value) is not
  // written.
  const size_t positions = 2 * Values.size() + 1;
  std::vector<std::vector<const std::string*>> commentsAt(positions);
  for (const inicomments& comment : Comments)
    if (comment.Position >= 0 && static_cast<size_t>(comment.Position) < positions)
      commentsAt[static_cast<size_t>(comment.Position)].push_back(&comment.Text);

  std::string text;
  auto addLine = [&text](const std::string& line) { text.append(line).append("\r\n"); };
  auto addComments = [&](size_t position) {
    for (const std::string* comment : commentsAt[position]) addLine(*comment);
  };
  size_t n = 0;
  for (const inivalues& pair : Values) {
    // Positions 2n and 2n + 1 match what the constructor recorded, so a file with one pair writes
    // the comments of position 0, the key, position 1, the value, then position 2.
    addComments(2 * n);
    addLine(pair.Key);
    addComments(2 * n + 1);
    addLine(pair.Value);
    ++n;
  }
  addComments(2 * n);
  ReplaceFileContents(path, text);
}

// Saves back to the path the file was loaded from.
void SIniFileClass::Save() { Save(FileName); }
