#include "ErrorLog/ErrorLog.h"

#include "XFunc/XFunc.h"

#include <windows.h>

#include <cstdio>

std::string ProgramFolder = "./";
std::string LastErrorText;

namespace {

// Everything of an entry up to the message: the 24-character local date line,
// the source and the line number.
std::string EntryHead(const char* source, unsigned long line) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  SYSTEMTIME local{};
  GetLocalTime(&local);
  char date[64];
  std::snprintf(date, sizeof date, "%s %s %02d %02d:%02d:%02d %4d\n", kDays[local.wDayOfWeek],
                kMonths[local.wMonth - 1], local.wDay, local.wHour, local.wMinute, local.wSecond,
                local.wYear);
  return std::string(date) + source + " line " + ULongToString(static_cast<uint32_t>(line), false) +
         ": ";
}

}  // namespace

std::string ProgramFolderOf(const std::string& programPath) {
  const size_t cut = programPath.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : programPath.substr(0, cut + 1);
}

void AppendErrorLog(const std::string& logPath, const char* source, unsigned long line,
                    const std::string& message) {
  const std::string entry = EntryHead(source, line) + message + "\n\n";
  FILE* log = WinFopen(logPath.c_str(), "a");
  if (log == nullptr) throw 10;
  // Unbuffered, the entry reaches the file in one write at its end: entries
  // that threads or programs sharing the folder append at once stay whole.
  std::setvbuf(log, nullptr, _IONBF, 0);
  std::fwrite(entry.data(), 1, entry.size(), log);
  std::fclose(log);
}

void SetLastErrorText(const std::string& message, const char* source, unsigned long line) {
  LastErrorText = EntryHead(source, line) + message + "\n";
}
