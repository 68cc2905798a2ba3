/*
 * Turns C strings, DWORDs, std::strings, byte vectors and StringXP<char> texts into the byte
 * vector Data, and reads Data back as a little-endian DWORD or as a text cut at the first zero
 * byte.
 */
#include "RegProcessor/BYTEWrapper.h"

#include <cstring>

BYTEWrapper::BYTEWrapper(const char* text) {
  if (text != nullptr) Data.assign(text, text + std::strlen(text));
}

// For 0x12345678, Data is 78 56 34 12.
BYTEWrapper::BYTEWrapper(DWORD value)
    : Data{static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
           static_cast<BYTE>(value >> 24)} {}

BYTEWrapper::BYTEWrapper(const std::string& text) : Data(text.begin(), text.end()) {}

BYTEWrapper::BYTEWrapper(const std::vector<BYTE>& bytes) : Data(bytes) {}

BYTEWrapper::BYTEWrapper(const StringXP<char>& text) {
  if (text.Buffer != nullptr) Data.assign(text.Buffer, text.Buffer + text.Length);
}

DWORD BYTEWrapper::ToDWORD() const {
  if (Data.size() != 4) throw "Invalid length of byte-vector";
  return static_cast<DWORD>(Data[0]) | static_cast<DWORD>(Data[1]) << 8 | static_cast<DWORD>(Data[2]) << 16 |
         static_cast<DWORD>(Data[3]) << 24;
}

// The bytes 61 62 00 63 give "ab"; nothing after the first zero byte is kept.
std::string BYTEWrapper::ToString() const {
  std::string text;
  for (BYTE b : Data) {
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::vector<BYTE>& BYTEWrapper::Bytes() { return Data; }

const std::vector<BYTE>& BYTEWrapper::Bytes() const { return Data; }
