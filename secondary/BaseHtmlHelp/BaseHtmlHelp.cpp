#include "BaseHtmlHelp/BaseHtmlHelp.h"

#include "BaseHtmlHelp/HtmlPage.h"
#include "ErrorLog/ErrorLog.h"
#include "XFunc/XFunc.h"

#include <cstdlib>
#include <stdexcept>

namespace {

const char* const kSource = "secondary\\BaseHtmlHelp\\BaseHtmlHelp";

// Stops the context menu of the browser and sets the topic's font size.
const char* const kHeadEnd =
    "<script>function f(){return false;} document.oncontextmenu=f;</script><font size=-1>";

void Log(unsigned long line, const std::string& message) {
  AppendErrorLog(ProgramFolder + "errorlog.txt", kSource, line, message);
}

}  // namespace

BaseHtmlHelp::BaseHtmlHelp(const char* fileName, const char* folder) : BodyTagDone(false), File(nullptr) {
  PagePath = std::string(folder) + "zolttemphelp.htm";
  Folder = folder;
  FileName = fileName;
  LoadHelpFile((Folder + FileName).c_str());

  HtmlPage source(&Source);
  const int bodyStart = source.BodyStart();
  Head = (bodyStart == -1 ? Source : Source.substr(0, static_cast<size_t>(bodyStart))) + kHeadEnd;
  const int bodyEnd = source.BodyEnd();
  if (bodyEnd == -1) throw std::out_of_range("BaseHtmlHelp: the help book " + Folder + FileName + " has no body end");
  Tail = "</font>" + Source.substr(static_cast<size_t>(bodyEnd));
  ParseTopics();
}

BaseHtmlHelp::~BaseHtmlHelp() = default;

void BaseHtmlHelp::LoadHelpFile(const char* path) {
  File = WinFopen(path, "rb");
  if (File == nullptr) {
    Log(223, std::string("Файл ") + path + " не был найден");
    return;
  }
  const size_t length = GetFileLength(File);
  std::string buffer(length + 1, '\0');
  const size_t got = std::fread(buffer.data(), 1, length, File);
  std::fclose(File);
  File = nullptr;
  buffer.resize(got);
  // The book is a zero-terminated text: a zero byte ends it.
  Source = buffer.c_str();
}

void BaseHtmlHelp::ParseTopics() {
  for (unsigned n = 0;; ++n) {
    const std::string number = ULongToString(n, false);
    const std::string start = "<!--%Index" + number + "&";
    const std::string end = "<!--%/Index" + number + "%-->";
    const char* text = Source.c_str();

    const int c = FindSubstring(text, start.c_str(), 0);
    if (c == -1) {
      Topics.push_back({StringXP<char>("No Help topic is associated with this item."), 23, 235});
      Source.clear();
      return;
    }
    const int d = FindSubstring(text, end.c_str(), c);
    const int f = d == -1 ? -1 : FindSubstring(text, ",", c);
    const int g = f == -1 ? -1 : FindSubstring(text, "%-->", f);
    const size_t widthAt = static_cast<size_t>(c) + start.size();
    const std::string width = f == -1 ? std::string() : Source.substr(widthAt, static_cast<size_t>(f) - widthAt);
    const std::string height = g == -1 ? std::string() : Source.substr(static_cast<size_t>(f) + 1, static_cast<size_t>(g - f - 1));
    if (g == -1 || !IsNumeric(width.c_str()) || !IsNumeric(height.c_str())) {
      Log(98, "Error Help: syntax error: index-" + number);
      return;
    }
    Topics.push_back({StringXP<char>(Source.substr(static_cast<size_t>(c), static_cast<size_t>(d - c))),
                      static_cast<int32_t>(std::strtoul(height.c_str(), nullptr, 10)),
                      static_cast<int32_t>(std::strtoul(width.c_str(), nullptr, 10))});
  }
}

BaseHtmlHelp::IndexHelp* BaseHtmlHelp::MakeTopicPage(unsigned index, BYTE mode, const char* bgcolor) {
  IndexHelp* entry = nullptr;
  if (index == 0xFFFFFFFF) {
    if (Topics.empty()) return nullptr;
    entry = &Topics.back();
  } else if (index >= Topics.size()) {
    Log(139, "Error Help: Not Found Index-" + ULongToString(index, false));
    return nullptr;
  } else {
    entry = &Topics[index];
  }
  Page.assign(entry->Text.Buffer, entry->Text.Length);
  WritePage(mode, bgcolor);
  return entry;
}

StringXP<char> BaseHtmlHelp::GetPagePath() { return StringXP<char>(PagePath); }

void BaseHtmlHelp::WritePage(BYTE mode, const char* bgcolor) {
  if (mode == 1) {
    LoadHelpFile((Folder + FileName).c_str());
    const std::string body = HtmlPage(&Source).GetBody();
    Page = ReplaceAll(Source.c_str(), body.c_str(), Page.c_str(), 0);
    Source.clear();
  } else {
    if (!BodyTagDone) {
      HtmlPage(&Head).InsertBodyAttributes(std::string(" bgcolor=\"") + bgcolor +
                                           "\" scroll=\"no\" style=\"cursor:default;\"");
      BodyTagDone = true;
    }
    Page = Head + Page + Tail;
  }
  FILE* page = WinFopen(PagePath.c_str(), "wb");
  if (page != nullptr) {
    std::fwrite(Page.data(), 1, Page.size(), page);
    std::fclose(page);
  }
  Page = PagePath;
}
