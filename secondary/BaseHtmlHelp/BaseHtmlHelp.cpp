#include "BaseHtmlHelp/BaseHtmlHelp.h"

#include "BaseHtmlHelp/HtmlPage.h"
#include "ErrorLog/ErrorLog.h"
#include "XFunc/XFunc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

const char* const kSource = "secondary\\BaseHtmlHelp\\BaseHtmlHelp";

// Stops the context menu of the browser and sets the topic's font size.
const char* const kHeadEnd =
    "<script>function f(){return false;} document.oncontextmenu=f;</script><font size=-1>";

void Log(unsigned long line, const std::string& message) {
  AppendErrorLog(ProgramFolder + "errorlog.txt", kSource, line, message);
}

// A topic's markers: "<!--%Index" N "&" starts it, "<!--%/Index" N "%-->"
// ends it, N in decimal without leading zeros.
const char* const kStartMarker = "<!--%Index";
const char* const kEndMarker = "<!--%/Index";
const char* const kEndMarkerClose = "%-->";

// Where the topics' markers stand, found in one pass over the book, so that
// the book is not searched again from its start for every topic.
class TopicMarkers {
 public:
  explicit TopicMarkers(const char* book) {
    const std::string_view text(book);
    const std::vector<int> starts = FindAllSubstrings(book, kStartMarker);
    // Topics are numbered without gaps, so no number that can be reached
    // exceeds the count of start markers.
    const size_t reachable = starts.size() + 1;
    Starts.assign(reachable, -1);
    Ends.resize(reachable);
    for (int at : starts) {
      const std::optional<size_t> n = NumberAt(text, at + std::strlen(kStartMarker), "&", reachable);
      if (n && Starts[*n] == -1) Starts[*n] = at;
    }
    for (int at : FindAllSubstrings(book, kEndMarker)) {
      const std::optional<size_t> n = NumberAt(text, at + std::strlen(kEndMarker), kEndMarkerClose, reachable);
      if (n) Ends[*n].push_back(at);
    }
  }

  // No more topics than this can be numbered without gaps.
  size_t Reachable() const { return Starts.size(); }

  // The first start marker of topic n; -1 when there is none.
  int FirstStart(size_t n) const { return n < Starts.size() ? Starts[n] : -1; }

  // The first end marker of topic n at or after from; -1 when there is none.
  int EndFrom(size_t n, int from) const {
    if (n >= Ends.size()) return -1;
    const auto found = std::lower_bound(Ends[n].begin(), Ends[n].end(), from);
    return found == Ends[n].end() ? -1 : *found;
  }

 private:
  // The number written at position at, as a topic number is written and
  // followed by after, when it is below limit.
  static std::optional<size_t> NumberAt(std::string_view text, size_t at, std::string_view after, size_t limit) {
    size_t end = at;
    size_t value = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && value < limit) {
      value = value * 10 + static_cast<size_t>(text[end] - '0');
      ++end;
    }
    const bool written = end > at && (text[at] != '0' || end == at + 1);
    if (!written || value >= limit || text.substr(end, after.size()) != after) return std::nullopt;
    return value;
  }

  std::vector<int> Starts;
  std::vector<std::vector<int>> Ends;
};

}  // namespace

BaseHtmlHelp::BaseHtmlHelp(const char* fileName, const char* folder) : BodyTagDone(false), File(nullptr) {
  PagePath = std::string(folder) + "zolttemphelp.htm";
  Folder = folder;
  FileName = fileName;
  LoadHelpFile((Folder + FileName).c_str());

  const auto [bodyStart, bodyEnd] = HtmlPage(&Source).BodyBounds();
  Head = (bodyStart == -1 ? Source : Source.substr(0, static_cast<size_t>(bodyStart))) + kHeadEnd;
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
  Source.resize(length);
  Source.resize(std::fread(Source.data(), 1, length, File));
  std::fclose(File);
  File = nullptr;
  // The book is a zero-terminated text: a zero byte ends it.
  Source.resize(std::strlen(Source.c_str()));
}

void BaseHtmlHelp::ParseTopics() {
  const std::string_view text = Source.c_str();
  const TopicMarkers markers(Source.c_str());
  // The no-topic entry may follow every topic.
  Topics.reserve(Topics.size() + markers.Reachable() + 1);
  for (unsigned n = 0;; ++n) {
    const std::string number = ULongToString(n, false);
    const size_t startLength = std::strlen(kStartMarker) + number.size() + 1;

    const int c = markers.FirstStart(n);
    if (c == -1) {
      Topics.push_back({StringXP<char>("No Help topic is associated with this item."), 23, 235});
      Source.clear();
      return;
    }
    const int d = markers.EndFrom(n, c);
    const size_t comma = d == -1 ? std::string_view::npos : text.find(',', static_cast<size_t>(c));
    const size_t close = comma == std::string_view::npos ? std::string_view::npos : text.find("%-->", comma);
    const size_t widthAt = static_cast<size_t>(c) + startLength;
    const std::string width = comma == std::string_view::npos ? std::string() : Source.substr(widthAt, comma - widthAt);
    const std::string height =
        close == std::string_view::npos ? std::string() : Source.substr(comma + 1, close - comma - 1);
    if (close == std::string_view::npos || !IsNumeric(width.c_str()) || !IsNumeric(height.c_str())) {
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
