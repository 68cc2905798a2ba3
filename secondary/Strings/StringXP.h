// The program's own byte string: a heap buffer sized exactly to its text.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

template <typename T>
class StringXP {
 public:
  // Even an empty StringXP owns a one-element buffer holding the terminator, since assigning the
  // empty text goes through Assign.
  StringXP() : Capacity(0), Buffer(nullptr), Length(0) { *this = static_cast<const T*>(EmptyText()); }
  StringXP(const T* text) : Capacity(0), Buffer(nullptr), Length(0) { *this = text; }
  StringXP(const std::basic_string<T>& text) : Capacity(0), Buffer(nullptr), Length(0) { *this = text; }
  // calloc zeroes the whole copy, so the terminator after Length elements is present though only
  // Length elements are copied; a source with no buffer leaves this one without a buffer too.
  StringXP(const StringXP& other) : Capacity(0), Buffer(nullptr), Length(0) {
    if (other.Capacity != 0) {
      Buffer = static_cast<T*>(std::calloc(other.Capacity, sizeof(T)));
      if (Buffer == nullptr) throw "Memory allocation error";
      Capacity = other.Capacity;
      std::memcpy(Buffer, other.Buffer, other.Length * sizeof(T));
    }
    Length = other.Length;
  }
  ~StringXP() {
    if (Buffer != nullptr) {
      std::free(Buffer);
      Buffer = nullptr;
    }
  }

  StringXP& operator=(const T* text) {
    if (text == nullptr) text = EmptyText();
    // A text taken from this very buffer would be lost when the buffer moves.
    if (Buffer != nullptr && text >= Buffer && text < Buffer + Capacity)
      return *this = std::basic_string<T>(text);
    // The length is counted up to the first zero element, so text must be terminated.
    uint32_t count = 0;
    while (text[count] != 0) ++count;
    Assign(text, count);
    return *this;
  }

  StringXP& operator=(const std::basic_string<T>& text) {
    Assign(text.data(), static_cast<uint32_t>(text.size()));
    return *this;
  }

  // The whole allocated block, terminator included, is copied after this buffer is resized to
  // exactly the source's capacity.
  StringXP& operator=(const StringXP& other) {
    if (other.Capacity != 0) {
      Reserve(other.Capacity);
      std::memmove(Buffer, other.Buffer, other.Capacity * sizeof(T));
    }
    Length = other.Length;
    return *this;
  }

  // Drops the buffer and holds the empty text again.
  void Clear() {
    Capacity = 0;
    std::free(Buffer);
    Buffer = nullptr;
    Length = 0;
    *this = EmptyText();
  }

  // Index Length, where the terminator sits, is refused as well.
  T& operator[](uint32_t index) {
    if (index >= Length) throw "Can't access element outside of boundaries";
    return Buffer[index];
  }
  const T& operator[](uint32_t index) const {
    if (index >= Length) throw "Can't access element outside of boundaries";
    return Buffer[index];
  }

  uint32_t Capacity;  // elements allocated, terminator included; 0 = no buffer
  T* Buffer;
  uint32_t Length;  // elements held, terminator not counted

 private:
  static const T* EmptyText() {
    static const T empty[1] = {0};
    return empty;
  }

  // Room for count elements plus the terminator: 'abc' gives Capacity 4 and Length 3.
  void Assign(const T* text, uint32_t count) {
    Reserve(count + 1);
    std::memcpy(Buffer, text, count * sizeof(T));
    Buffer[count] = 0;
    Length = count;
  }

  // Resizes the buffer to exactly n elements; no spare room is kept.
  void Reserve(uint32_t n) {
    // When realloc fails the old buffer is freed too, so the string is left empty with no buffer
    // before the throw.
    if (Buffer != nullptr) {
      T* moved = static_cast<T*>(std::realloc(Buffer, n * sizeof(T)));
      if (moved == nullptr) {
        std::free(Buffer);
        Buffer = nullptr;
        Capacity = 0;
        Length = 0;
        throw "Memory reallocation error";
      }
      Buffer = moved;
      Capacity = n;
      // Shrinking below the text cuts it: Length 10 reserved down to 5 leaves Length 4 with a
      // terminator at index 4.
      if (Length > Capacity) {
        Length = Capacity - 1;
        Buffer[Length] = 0;
      }
    } else {
      Buffer = static_cast<T*>(std::calloc(n, sizeof(T)));
      if (Buffer == nullptr) {
        Capacity = 0;
        throw "Memory allocation error";
      }
      Capacity = n;
    }
  }
};
