// The BODY tags of an HTML text, found without being misled by comments and
// script blocks.
#pragma once

#include <string>

class HtmlPage {
 public:
  // The text stays the caller's; it must outlive the object.
  explicit HtmlPage(std::string* text);

  // Whether pos lies inside a comment ("<!--" .. "-->") or a script block
  // ("<SCRIPT" .. "</SCRIPT") of text, which is given upper-cased.
  bool InComment(int pos, const std::string& text);
  bool InScript(int pos, const std::string& text);

  // Position of the first "<BODY" outside comments and scripts, -1 when none.
  int FindBodyTag();
  // Position just after the ">" that closes that tag, -1 when none.
  int BodyStart();
  // Position of the last "</BODY" outside comments and scripts, -1 when none.
  int BodyEnd();
  // Inserts attributes right after "<BODY"; nothing when there is no tag.
  void InsertBodyAttributes(const std::string& attributes);
  // The text between the body tags; empty when either is missing.
  std::string GetBody();

  // BodyStart and BodyEnd together, from one look at the text.
  struct Bounds {
    int Start;
    int End;
  };
  Bounds BodyBounds();

 private:
  struct Scan;
  static int FirstBodyTag(const Scan& scan);
  static int BodyStartIn(const Scan& scan);
  static int BodyEndIn(const Scan& scan);

  std::string* Text;
};
