// The main window's interface texts: one table of keyed texts that starts
// with the built-in texts and is replaced whole by every language load.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The active language, a language file's name less ".loc"; "English" until
// the settings file names one.
extern std::string CurrentLanguage;

struct UiTextEntry {
  const char16_t* Key;  // the key in the language file
  std::string Text;     // the current text, in code page 1251
  const char* BuiltIn;  // the text before any language is loaded
};

// The 115 texts in their fixed order: message texts and captions (rows 1 to
// 20), the history list's action texts and column heads, the captions of the
// page controls, the tree nodes, the menus and the two top-bar buttons.
extern std::array<UiTextEntry, 115> UiTexts;

// The current text of the entry with this key, read when it is needed so
// that a language switch shows at once.
const std::string& UiText(std::u16string_view key);
