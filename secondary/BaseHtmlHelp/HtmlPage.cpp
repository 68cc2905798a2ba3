#include "BaseHtmlHelp/HtmlPage.h"

#include "XFunc/XFunc.h"

namespace {

// Whether pos lies after the last opening and no closing has followed it.
bool Between(int pos, const std::string& text, const char* open, const char* close) {
  // A negative position would make the backward searches start at the end.
  if (pos < 0) return false;
  const int a = FindLastSubstring(text.c_str(), open, pos);
  if (a == -1) return false;
  const int b = FindLastSubstring(text.c_str(), close, pos);
  if (b == -1) return true;
  return b < a;
}

}  // namespace

HtmlPage::HtmlPage(std::string* text) : Text(text) {}

// Upper-casing keeps the length, so positions in the copy hold for the text.
std::string HtmlPage::Upper() const { return ToUpperCase(eru_string(*Text)); }

bool HtmlPage::InComment(int pos, const std::string& text) { return Between(pos, text, "<!--", "-->"); }

bool HtmlPage::InScript(int pos, const std::string& text) { return Between(pos, text, "<SCRIPT", "</SCRIPT"); }

bool HtmlPage::Hidden(int pos, const std::string& text) { return InComment(pos, text) || InScript(pos, text); }

int HtmlPage::FirstBodyTag(const std::string& upper) {
  int pos = FindSubstring(upper.c_str(), "<BODY", 0);
  while (pos != -1 && Hidden(pos, upper)) pos = FindSubstring(upper.c_str(), "<BODY", pos + 1);
  return pos;
}

int HtmlPage::FindBodyTag() { return FirstBodyTag(Upper()); }

int HtmlPage::BodyStart() {
  const std::string upper = Upper();
  const int tag = FirstBodyTag(upper);
  if (tag == -1) return -1;
  int close = FindSubstring(upper.c_str(), ">", tag + 1);
  while (close != -1 && Hidden(close, upper)) close = FindSubstring(upper.c_str(), ">", close + 1);
  return close == -1 ? -1 : close + 1;
}

int HtmlPage::BodyEnd() {
  const std::string upper = Upper();
  int pos = FindLastSubstring(upper.c_str(), "</BODY", -1);
  // A negative start would search from the end again, so position 0 ends the search.
  while (pos != -1 && Hidden(pos, upper))
    pos = pos == 0 ? -1 : FindLastSubstring(upper.c_str(), "</BODY", pos - 1);
  return pos;
}

void HtmlPage::InsertBodyAttributes(const std::string& attributes) {
  const int tag = FindBodyTag();
  if (tag != -1) Text->insert(static_cast<size_t>(tag) + 5, attributes);
}

std::string HtmlPage::GetBody() {
  const int start = BodyStart();
  const int end = BodyEnd();
  // A body end before the body start encloses nothing.
  if (start == -1 || end == -1 || end < start) return std::string();
  return Text->substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}
