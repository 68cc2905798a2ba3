#include "BaseHtmlHelp/HtmlPage.h"

#include "XFunc/XFunc.h"

#include <algorithm>
#include <string_view>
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
      : Opens(FindAllSubstrings(text, open)), Closes(FindAllSubstrings(text, close)) {}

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

}  // namespace

// The upper-cased text with its comments and script blocks.
struct HtmlPage::Upper {
  explicit Upper(const std::string& text)
      : Copy(ToUpperCase(eru_string(text))), Text(Searched(Copy)), CommentBlocks(Comments(Copy)),
        ScriptBlocks(Scripts(Copy)) {}
  Upper(const Upper&) = delete;
  Upper& operator=(const Upper&) = delete;
  bool Hidden(int pos) const { return CommentBlocks.Contain(pos) || ScriptBlocks.Contain(pos); }

  // Upper-casing keeps the length, so positions in the copy hold for the text.
  const std::string Copy;
  const std::string_view Text;
  const Blocks CommentBlocks;
  const Blocks ScriptBlocks;
};

HtmlPage::HtmlPage(std::string* text) : Text(text) {}

bool HtmlPage::InComment(int pos, const std::string& text) { return Comments(text).Contain(pos); }

bool HtmlPage::InScript(int pos, const std::string& text) { return Scripts(text).Contain(pos); }

int HtmlPage::FirstBodyTag(const Upper& upper) {
  size_t pos = upper.Text.find("<BODY");
  while (pos != std::string_view::npos && upper.Hidden(static_cast<int>(pos)))
    pos = upper.Text.find("<BODY", pos + 1);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int HtmlPage::FindBodyTag() { return FirstBodyTag(Upper(*Text)); }

int HtmlPage::BodyStart() { return BodyStartIn(Upper(*Text)); }

int HtmlPage::BodyStartIn(const Upper& upper) {
  const int tag = FirstBodyTag(upper);
  if (tag == -1) return -1;
  size_t close = upper.Text.find('>', static_cast<size_t>(tag) + 1);
  while (close != std::string_view::npos && upper.Hidden(static_cast<int>(close)))
    close = upper.Text.find('>', close + 1);
  return close == std::string_view::npos ? -1 : static_cast<int>(close) + 1;
}

int HtmlPage::BodyEnd() { return BodyEndIn(Upper(*Text)); }

int HtmlPage::BodyEndIn(const Upper& upper) {
  size_t pos = upper.Text.rfind("</BODY");
  // Position 0 ends the backward search.
  while (pos != std::string_view::npos && upper.Hidden(static_cast<int>(pos)))
    pos = pos == 0 ? std::string_view::npos : upper.Text.rfind("</BODY", pos - 1);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

void HtmlPage::InsertBodyAttributes(const std::string& attributes) {
  const int tag = FindBodyTag();
  if (tag != -1) Text->insert(static_cast<size_t>(tag) + 5, attributes);
}

std::string HtmlPage::GetBody() {
  const Upper upper(*Text);
  const int start = BodyStartIn(upper);
  const int end = BodyEndIn(upper);
  // A body end before the body start encloses nothing.
  if (start == -1 || end == -1 || end < start) return std::string();
  return Text->substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}
