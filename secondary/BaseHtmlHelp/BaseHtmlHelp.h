// The help book of one language: its numbered topics, and the page that shows
// one of them.
#pragma once

#include "Strings/StringXP.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class BaseHtmlHelp {
 public:
  struct IndexHelp {
    StringXP<char> Text;  // the topic's HTML, its start marker first
    int32_t Height;       // popup size in pixels
    int32_t Width;
  };

  // Reads folder + fileName and parses its topics. A book that is missing, or
  // has no body end outside comments and scripts, throws std::out_of_range.
  BaseHtmlHelp(const char* fileName, const char* folder);
  virtual ~BaseHtmlHelp();
  BaseHtmlHelp(const BaseHtmlHelp&) = delete;
  BaseHtmlHelp& operator=(const BaseHtmlHelp&) = delete;

  // Writes the page of a topic (0xFFFFFFFF: the last entry) and returns its
  // entry, or null when there is none. Mode 1 shows the topic in the book's
  // own frame; any other mode as a popup in bgcolor.
  IndexHelp* MakeTopicPage(unsigned index, BYTE mode, const char* bgcolor);
  StringXP<char> GetPagePath();

  void LoadHelpFile(const char* path);
  void ParseTopics();
  void WritePage(BYTE mode, const char* bgcolor);

  bool BodyTagDone;
  std::string Page;
  std::string Source;
  std::string PagePath;
  std::string Folder;
  std::string FileName;
  std::string Head;
  std::string Tail;
  std::vector<IndexHelp> Topics;
  FILE* File;
};
