// The texts of one interface language: pairs of key and text read from a
// UTF-16 language file, handed out in the ANSI code page.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class Localization {
 public:
  // The folder of the language files; "/" is appended when it ends in
  // neither "/" nor "\".
  explicit Localization(const std::string& folder);

  // Empties the table and fills it from Folder + language + ".loc", which
  // is only read. A file that cannot be opened leaves the table empty; a
  // language holding "\\" or "/" throws "Invalid localization name".
  void Load(const std::string& language);
  // False for a language that Load refuses, one that would name a file
  // outside the folder.
  static bool IsLanguageName(const std::string& language);

  // The text of the first pair whose key equals this one exactly; throws
  // "Invalid localization string taken" when no pair has it.
  std::string Translate(const std::u16string& key) const;

  std::string Folder;
  // The pairs in file order, as Load leaves them; a repeated key stays, the
  // first one is found.
  std::vector<std::pair<std::u16string, std::u16string>> Table;

 private:
  // The positions in Table ordered by key, the first of equal keys first,
  // so that each text is found without a look at every pair.
  std::vector<size_t> ByKey;
};
