/*
 * Plain byte searches in zero-terminated strings, returning byte positions, or -1 when nothing is
 * found.
 */
#include "XFunc/XFunc.h"

#include <cstring>
#include <string_view>

namespace {

// Whether what stands wholly inside text (of length n) at position i.
bool MatchesAt(const char* text, int n, const char* what, int whatLength, int i) {
  return i + whatLength <= n && std::memcmp(text + i, what, static_cast<size_t>(whatLength)) == 0;
}

}  // namespace

int FindSubstring(const char* text, const char* what, int from) {
  if (from < 0) from = 0;
  const int n = static_cast<int>(std::strlen(text));
  const int m = static_cast<int>(std::strlen(what));
  // An empty what matches at from itself when from lies inside text; a from at or past the end
  // finds nothing.
  for (int i = from; i < n; ++i)
    if (MatchesAt(text, n, what, m, i)) return i;
  return -1;
}

int FindLastSubstring(const char* text, const char* what, int from) {
  const int n = static_cast<int>(std::strlen(text));
  const int m = static_cast<int>(std::strlen(what));
  // A from outside the text searches back from its end; i = n is skipped, so a match always starts
  // inside text.
  if (from < 0 || from > n) from = n;
  for (int i = from; i >= 0; --i)
    if (i < n && MatchesAt(text, n, what, m, i)) return i;
  return -1;
}

std::vector<int> FindAllSubstrings(const char* text, const char* what) {
  const std::string_view source(text), search(what);
  std::vector<int> found;
  if (search.empty()) return found;
  // Restarting one byte after each match also finds overlapping ones: "aa" in "aaa" gives 0 and 1.
  for (size_t i = source.find(search); i != std::string_view::npos; i = source.find(search, i + 1))
    found.push_back(static_cast<int>(i));
  return found;
}

std::string ReplaceAll(const char* text, const char* what, const char* with, int from) {
  const std::string_view source(text), search(what);
  if (search.empty() || from < 0 || static_cast<size_t>(from) >= source.size()) return text;
  std::string result;
  size_t copied = 0;
  // Matches do not overlap, and bytes before from are copied unchanged: "abab" with "ab" to "x"
  // from 1 gives "abx".
  for (size_t i = source.find(search, static_cast<size_t>(from)); i != std::string_view::npos;
       i = source.find(search, copied)) {
    result.append(source.substr(copied, i - copied));
    result.append(with);
    copied = i + search.size();
  }
  result.append(source.substr(copied));
  return result;
}
