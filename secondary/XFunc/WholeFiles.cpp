/*
 * Reads and writes whole files either as text or as UTF-16 little-endian bytes, and converts wide
 * text to the ANSI code page. A file that cannot be opened throws kFileError, and FileCloser
 * closes each opened file whether the function returns or throws. The byte conversions are kept
 * apart from the file access, so each can be used on bytes already in memory.
 */
#include "XFunc/XFunc.h"

#include <windows.h>

#include <vector>

namespace {

const char* const kFileError = "File input-output error occurred";

// Closes the file however the function is left.
struct FileCloser {
  FILE* File;
  ~FileCloser() { std::fclose(File); }
};

FILE* OpenOrThrow(const char* path, const char* mode) {
  FILE* file = WinFopen(path, mode);
  if (file == nullptr) throw kFileError;
  return file;
}

// As many of the file's first length bytes as can be read.
std::string ReadUpTo(FILE* file, long length) {
  // The string is cut to what fread delivered, so a short read yields a shorter string.
  std::string bytes(static_cast<size_t>(length), '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  return bytes;
}

long LengthOf(FILE* file) {
  std::fseek(file, 0, SEEK_END);
  long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  // The file is left at its start for the read that follows; an ftell failure counts as an empty
  // file.
  return length < 0 ? 0 : length;
}

}  // namespace

std::string TextFromFileBytes(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  // Every CR is dropped, not only those before an LF.
  for (char c : bytes)
    if (c != '\r') text += c;
  return text;
}

std::string TextModeBytes(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

std::u16string WideFromFileBytes(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Pairs are read low byte first; a zero unit ends the text, an odd last byte is ignored, and a
    // leading FF FE stays as the unit 0xFEFF.
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

std::string WideFileBytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    // Low byte first, with no byte-order mark added.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string ReadTextFile(const std::string& path) {
  FileCloser file{OpenOrThrow(path.c_str(), "rb")};
  return TextFromFileBytes(ReadUpTo(file.File, LengthOf(file.File)));
}

void WriteTextFile(const char* path, const std::string& text) {
  FileCloser file{OpenOrThrow(path, "w+t")};
  std::fwrite(text.data(), 1, text.size(), file.File);
}

std::u16string ReadWideFile(const std::string& path) {
  FileCloser file{OpenOrThrow(path.c_str(), "rb")};
  return WideFromFileBytes(ReadUpTo(file.File, LengthOf(file.File)));
}

void WriteWideFile(const char* path, const std::u16string& text) {
  FileCloser file{OpenOrThrow(path, "w+b")};
  const std::string bytes = WideFileBytes(text);
  std::fwrite(bytes.data(), 1, bytes.size(), file.File);
}

bool IsUnicodeFile(const std::string& path) {
  FileCloser file{OpenOrThrow(path.c_str(), "rb")};
  // Files under 4 bytes count as not UTF-16 even when they start with FF FE.
  if (LengthOf(file.File) < 4) return false;
  unsigned char mark[2] = {};
  if (std::fread(mark, 1, 2, file.File) != 2) return false;
  return mark[0] == 0xFF && mark[1] == 0xFE;
}

uint32_t GetFileLength(FILE* file) {
  const long position = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  // The position is restored, so the caller's reads continue where they were.
  std::fseek(file, position, SEEK_SET);
  return static_cast<uint32_t>(length);
}

std::string WideToAnsi(const std::u16string& text) {
  const int count = static_cast<int>(text.size());
  if (count == 0) return {};
  // The zero-filled buffer ends the string right after the converted bytes.
  std::vector<char> buffer(static_cast<size_t>(count) + 3, 0);
  WideCharToMultiByte(CP_ACP, 0, text.data(), count, buffer.data(), count + 1, nullptr, nullptr);
  return std::string(buffer.data());
}
