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

long LengthOf(FILE* file) {
  std::fseek(file, 0, SEEK_END);
  long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  return length < 0 ? 0 : length;
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
  FileCloser file{OpenOrThrow(path.c_str(), "rb")};
  const long length = LengthOf(file.File);
  std::string text;
  if (length == 0) return text;
  std::vector<char> buffer(static_cast<size_t>(length));
  const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.File);
  text.reserve(got);
  for (size_t i = 0; i < got; ++i)
    if (buffer[i] != '\r') text += buffer[i];
  return text;
}

void WriteTextFile(const char* path, const std::string& text) {
  FileCloser file{OpenOrThrow(path, "w+t")};
  std::fwrite(text.data(), 1, text.size(), file.File);
}

std::u16string ReadWideFile(const std::string& path) {
  FileCloser file{OpenOrThrow(path.c_str(), "rb")};
  const long length = LengthOf(file.File);
  if (length == 0) return {};
  const size_t units = static_cast<size_t>(length) / 2;
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.File);
  // An odd last byte is no unit; reading stops at the first NUL unit.
  std::u16string text;
  for (size_t i = 0; i < units && 2 * i + 1 < got; ++i) {
    char16_t unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

void WriteWideFile(const char* path, const std::u16string& text) {
  FileCloser file{OpenOrThrow(path, "w+b")};
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file.File);
}

bool IsUnicodeFile(const std::string& path) {
  FileCloser file{OpenOrThrow(path.c_str(), "rb")};
  if (LengthOf(file.File) < 4) return false;
  unsigned char mark[2] = {};
  if (std::fread(mark, 1, 2, file.File) != 2) return false;
  return mark[0] == 0xFF && mark[1] == 0xFE;
}

uint32_t GetFileLength(FILE* file) {
  const long position = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return static_cast<uint32_t>(length);
}

std::string WideToAnsi(const std::u16string& text) {
  const int count = static_cast<int>(text.size());
  if (count == 0) return {};
  std::vector<char> buffer(static_cast<size_t>(count) + 3, 0);
  WideCharToMultiByte(CP_ACP, 0, text.data(), count, buffer.data(), count + 1, nullptr, nullptr);
  return std::string(buffer.data());
}
