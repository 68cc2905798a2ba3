// Text, number and file functions of the support library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A text whose letters the case conversions change in place; it knows the
// Cyrillic letters of code page 1251.
class eru_string {
 public:
  eru_string(const std::string& text) : Text(text) {}
  eru_string(const char* text) : Text(text != nullptr ? text : "") {}
  std::string Text;
};

// Number text: decimal ("%lu"), or "0x" and lower-case hexadecimal.
std::string ULongToString(uint32_t value, bool hex);
std::string LongToString(int32_t value);
// True for a present, non-empty text of decimal digits only.
bool IsNumeric(const char* text);
std::string ToUpperCase(eru_string s);
std::string ToLowerCase(eru_string s);

// Searches in zero-terminated texts; positions count from 0, -1 is none.
int FindSubstring(const char* text, const char* what, int from);
int FindLastSubstring(const char* text, const char* what, int from);
std::string ReplaceAll(const char* text, const char* what, const char* with, int from);
// Every position at which a non-empty what stands wholly inside text,
// ascending, overlapping ones included: one pass where a search from each
// found position would cross the text again and again. None for an empty
// what.
std::vector<int> FindAllSubstrings(const char* text, const char* what);

// Whole files on Windows paths. Each throws the text "File input-output error
// occurred" when its file cannot be opened.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const char* path, const std::string& text);
std::u16string ReadWideFile(const std::string& path);
void WriteWideFile(const char* path, const std::u16string& text);
bool IsUnicodeFile(const std::string& path);

// The byte conversions behind the whole-file functions, for callers that read
// and write the bytes themselves: a text file's bytes with every carriage
// return dropped; a text with each line feed as CR LF, as text mode stores
// it; UTF-16 little-endian bytes as units up to the first NUL unit (an odd
// last byte is lost); units as bytes, low byte first.
std::string TextFromFileBytes(const std::string& bytes);
std::string TextModeBytes(const std::string& text);
std::u16string WideFromFileBytes(const std::string& bytes);
std::string WideFileBytes(const std::u16string& text);

// The length of an open file; its position is kept.
uint32_t GetFileLength(FILE* file);

// A UTF-16 text in the ANSI code page.
std::string WideToAnsi(const std::u16string& text);
