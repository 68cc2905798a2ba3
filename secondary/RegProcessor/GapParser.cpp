/*
 * A blank appended to the text ends the last word; runs of blanks give no empty words.
 */
#include "RegProcessor/GapParser.h"

GapParser::GapParser(std::string text) {
  text += ' ';
  std::string word;
  for (char c : text) {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      Tokens.push_back(word);
      word.clear();
    }
  }
}
