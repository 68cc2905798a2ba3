// The program folder, the error log and the last-error text.
#pragma once

#include <string>

// The folder of the running program with its trailing separator; "./" until
// the program's entry sets it.
extern std::string ProgramFolder;

// The latest failure description of the record store's cluster file.
extern std::string LastErrorText;

// The folder part of a program file's full path, up to and including its
// last backslash or drive colon; empty when there is neither.
std::string ProgramFolderOf(const std::string& programPath);

// Appends one entry to the log at logPath; throws the integer 10 when the log
// cannot be opened (nothing is written then). Any thread may append, and so
// may other programs: each entry is written whole, in one piece.
void AppendErrorLog(const std::string& logPath, const char* source, unsigned long line,
                    const std::string& message);

// Replaces LastErrorText with an entry built from the same parts.
void SetLastErrorText(const std::string& message, const char* source, unsigned long line);
