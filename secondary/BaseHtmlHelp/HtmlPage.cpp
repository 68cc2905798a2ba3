#include "BaseHtmlHelp/HtmlPage.h"

#include "XFunc/XFunc.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The text as the search functions see it: up to its first zero byte.
std::string_view Searched(const std::string& text) { return text.c_str(); }

// The greatest of the ascending positions that is not above pos; -1 when none.
int LastNotAbove(const std::vector<int>& positions, int pos) {
  const auto after = std::upper_bound(positions.begin(), positions.end(), pos);
  return after == positions.begin() ? -1 : *(after - 1);
}

// The openings and closings of one kind of block in a text, found once, so
// that each position is judged without searching the text again.
class Blocks {
 public:
  Blocks(const char* text, const char* open, const char* close)
      : Blocks(FindAllSubstrings(text, open), FindAllSubstrings(text, close)) {}
  Blocks(std::vector<int> opens, std::vector<int> closes) : Opens(std::move(opens)), Closes(std::move(closes)) {}

  // Whether pos lies after the last opening and no closing has followed it.
  bool Contain(int pos) const {
    // A negative position would make the backward searches start at the end.
    if (pos < 0) return false;
    const int a = LastNotAbove(Opens, pos);
    if (a == -1) return false;
    const int b = LastNotAbove(Closes, pos);
    return b == -1 || b < a;
  }

 private:
  std::vector<int> Opens;
  std::vector<int> Closes;
};

Blocks Comments(const std::string& text) { return Blocks(text.c_str(), "<!--", "-->"); }
Blocks Scripts(const std::string& text) { return Blocks(text.c_str(), "<SCRIPT", "</SCRIPT"); }

// Whether text holds what at pos, its letters in either case; what is
// written in capitals. Upper-casing changes no byte into an ASCII letter, so
// this finds what a search of the upper-cased text finds.
bool HoldsAt(std::string_view text, size_t pos, std::string_view what) {
  if (pos > text.size() || text.size() - pos < what.size()) return false;
  for (size_t i = 0; i < what.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[pos + i]);
    if ((ch >= 'a' && ch <= 'z' ? ch - 0x20 : ch) != static_cast<unsigned char>(what[i])) return false;
  }
  return true;
}

// The first position from from on where text holds what, as HoldsAt judges.
size_t FindCapitals(std::string_view text, std::string_view what, size_t from) {
  for (size_t pos = text.find(what[0], from); pos != std::string_view::npos; pos = text.find(what[0], pos + 1))
    if (HoldsAt(text, pos, what)) return pos;
  return std::string_view::npos;
}

// The last such position not after from.
size_t RFindCapitals(std::string_view text, std::string_view what, size_t from) {
  for (size_t pos = text.rfind(what[0], from); pos != std::string_view::npos;
       pos = pos == 0 ? std::string_view::npos : text.rfind(what[0], pos - 1))
    if (HoldsAt(text, pos, what)) return pos;
  return std::string_view::npos;
}

std::vector<int> AllCapitals(std::string_view text, std::string_view what) {
  std::vector<int> found;
  for (size_t pos = FindCapitals(text, what, 0); pos != std::string_view::npos; pos = FindCapitals(text, what, pos + 1))
    found.push_back(static_cast<int>(pos));
  return found;
}

}  // namespace

// The text with its comments and script blocks, searched as its upper-cased
// copy would be, without making that copy.
struct HtmlPage::Scan {
  explicit Scan(const std::string& text)
      : Text(Searched(text)), CommentBlocks(Comments(text)), ScriptBlocks(AllCapitals(Text, "<SCRIPT"),
                                                                          AllCapitals(Text, "</SCRIPT")) {}
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;
  bool Hidden(int pos) const { return CommentBlocks.Contain(pos) || ScriptBlocks.Contain(pos); }

  const std::string_view Text;
  const Blocks CommentBlocks;
  const Blocks ScriptBlocks;
};

HtmlPage::HtmlPage(std::string* text) : Text(text) {}

bool HtmlPage::InComment(int pos, const std::string& text) { return Comments(text).Contain(pos); }

bool HtmlPage::InScript(int pos, const std::string& text) { return Scripts(text).Contain(pos); }

int HtmlPage::FirstBodyTag(const Scan& scan) {
  size_t pos = FindCapitals(scan.Text, "<BODY", 0);
  while (pos != std::string_view::npos && scan.Hidden(static_cast<int>(pos)))
    pos = FindCapitals(scan.Text, "<BODY", pos + 1);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int HtmlPage::FindBodyTag() { return FirstBodyTag(Scan(*Text)); }

int HtmlPage::BodyStart() { return BodyStartIn(Scan(*Text)); }

int HtmlPage::BodyStartIn(const Scan& scan) {
  const int tag = FirstBodyTag(scan);
  if (tag == -1) return -1;
  size_t close = scan.Text.find('>', static_cast<size_t>(tag) + 1);
  while (close != std::string_view::npos && scan.Hidden(static_cast<int>(close)))
    close = scan.Text.find('>', close + 1);
  return close == std::string_view::npos ? -1 : static_cast<int>(close) + 1;
}

int HtmlPage::BodyEnd() { return BodyEndIn(Scan(*Text)); }

int HtmlPage::BodyEndIn(const Scan& scan) {
  size_t pos = RFindCapitals(scan.Text, "</BODY", std::string_view::npos);
  // Position 0 ends the backward search.
  while (pos != std::string_view::npos && scan.Hidden(static_cast<int>(pos)))
    pos = pos == 0 ? std::string_view::npos : RFindCapitals(scan.Text, "</BODY", pos - 1);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

void HtmlPage::InsertBodyAttributes(const std::string& attributes) {
  const int tag = FindBodyTag();
  if (tag != -1) Text->insert(static_cast<size_t>(tag) + 5, attributes);
}

HtmlPage::Bounds HtmlPage::BodyBounds() {
  const Scan scan(*Text);
  return {BodyStartIn(scan), BodyEndIn(scan)};
}

std::string HtmlPage::GetBody() {
  const auto [start, end] = BodyBounds();
  // A body end before the body start encloses nothing.
  if (start == -1 || end == -1 || end < start) return std::string();
  return Text->substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}
