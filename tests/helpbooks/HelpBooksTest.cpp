// The help books the program installs: every topic the main window asks for is
// there, each fits a popup, and every link leads somewhere the viewer can go.
#include "BaseHtmlHelp/BaseHtmlHelp.h"

#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// The main window's controls use topics 1 to 61; topic 0 is the contents.
constexpr unsigned kLastTopic = 61;
constexpr int32_t kMinWidth = 250;
constexpr int32_t kMaxWidth = 420;
constexpr int32_t kMinHeight = 80;

struct BookCase {
  const char* FileName;
  const char* ContentsLinkText;  // the text of every topic's link back to the contents
};

void PrintTo(const BookCase& book, std::ostream* out) { *out << book.FileName; }

const BookCase kBooks[] = {
    {"Help_English.htm", "Contents"},
    {"Help_Russian.htm", "Содержание"},
};

std::string TextOf(const BaseHtmlHelp::IndexHelp& entry) { return std::string(entry.Text.Buffer, entry.Text.Length); }

// The addresses of the links of a topic, as written.
std::vector<std::string> Links(const std::string& topic) {
  static const std::regex href("href=\"([^\"]*)\"", std::regex::icase);
  std::vector<std::string> links;
  for (auto it = std::sregex_iterator(topic.begin(), topic.end(), href); it != std::sregex_iterator(); ++it)
    links.push_back((*it)[1]);
  return links;
}

// The topic a link between topics leads to: the viewer reads the number from
// the address's last four characters. -1 when they are not all digits.
int LinkedTopic(const std::string& address) {
  if (address.size() < 4) return -1;
  const std::string number = address.substr(address.size() - 4);
  for (char c : number)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  return std::stoi(number);
}

class InstalledHelpBook : public ::testing::TestWithParam<BookCase> {
 protected:
  void SetUp() override {
    Bytes = ReadHostFile(fs::path(VELMORA_DATA_DIR) / "help" / GetParam().FileName);
    ASSERT_FALSE(Bytes.empty()) << GetParam().FileName;
    WriteHostFile(Machine.Program / "help" / GetParam().FileName, Bytes);
    Book = std::make_unique<BaseHtmlHelp>(GetParam().FileName, (Machine.ProgramWinPath() + "help\\").c_str());
    // Topics 0 to the last, then the no-topic entry; the tests index them all.
    ASSERT_EQ(Book->Topics.size(), kLastTopic + 2);
  }

  TestMachine Machine;
  std::string Bytes;
  std::unique_ptr<BaseHtmlHelp> Book;
};

TEST_P(InstalledHelpBook, HasTopicsZeroToTheLastAndThenTheNoTopicEntry) {
  for (unsigned n = 0; n <= kLastTopic; ++n)
    EXPECT_EQ(TextOf(Book->Topics[n]).rfind("<!--%Index" + std::to_string(n) + "&", 0), 0u) << n;
  const BaseHtmlHelp::IndexHelp& none = Book->Topics[kLastTopic + 1];
  EXPECT_EQ(TextOf(none), "No Help topic is associated with this item.");
  EXPECT_EQ(none.Width, 235);
  EXPECT_EQ(none.Height, 23);
  EXPECT_TRUE(Machine.ErrorLogEntries().empty());
}

TEST_P(InstalledHelpBook, EveryTopicFitsAPopupOfAtLeastTheMinimumSize) {
  for (unsigned n = 0; n <= kLastTopic; ++n) {
    EXPECT_GE(Book->Topics[n].Width, kMinWidth) << n;
    EXPECT_LE(Book->Topics[n].Width, kMaxWidth) << n;
    EXPECT_GE(Book->Topics[n].Height, kMinHeight) << n;
  }
}

TEST_P(InstalledHelpBook, EveryLinkLeadsToATopicOrToTheWeb) {
  for (unsigned n = 0; n <= kLastTopic; ++n) {
    const std::string topic = TextOf(Book->Topics[n]);
    const std::vector<std::string> links = Links(topic);
    size_t written = 0;
    for (size_t at = topic.find("href="); at != std::string::npos; at = topic.find("href=", at + 1)) ++written;
    EXPECT_EQ(links.size(), written) << "topic " << n << ": an address not in double quotes";
    for (const std::string& address : links) {
      if (address.find("http://") != std::string::npos) continue;
      const int target = LinkedTopic(address);
      EXPECT_GE(target, 0) << "topic " << n << ": " << address;
      EXPECT_LE(target, static_cast<int>(kLastTopic)) << "topic " << n << ": " << address;
    }
  }
}

TEST_P(InstalledHelpBook, ContentsLinkToEveryTopicAndEveryTopicBack) {
  std::set<int> fromContents;
  for (const std::string& address : Links(TextOf(Book->Topics[0]))) fromContents.insert(LinkedTopic(address));
  const std::string back = "<a href=\"topic0000\">" + std::string(GetParam().ContentsLinkText) + "</a>";
  for (unsigned n = 1; n <= kLastTopic; ++n) {
    EXPECT_TRUE(fromContents.count(static_cast<int>(n))) << "the contents lack topic " << n;
    EXPECT_NE(TextOf(Book->Topics[n]).find(back), std::string::npos) << "topic " << n << " has no way back";
  }
}

TEST_P(InstalledHelpBook, PopupAndBookFramePagesShowOneTopicEach) {
  const fs::path page = Machine.Program / "help" / "zolttemphelp.htm";
  for (unsigned n = 0; n <= kLastTopic; ++n) {
    const std::string topic = TextOf(Book->Topics[n]);
    for (BYTE mode : {BYTE(0), BYTE(1)}) {
      ASSERT_EQ(Book->MakeTopicPage(n, mode, "#FEF2A0"), &Book->Topics[n]) << n;
      const std::string bytes = ReadHostFile(page);
      EXPECT_NE(bytes.find(topic), std::string::npos) << n << " mode " << int(mode);
      // No other topic's marker: the page's head and tail hold none.
      EXPECT_EQ(bytes.find("<!--%Index"), bytes.rfind("<!--%Index")) << n << " mode " << int(mode);
      EXPECT_NE(bytes.find("charset=windows-1251"), std::string::npos) << n << " mode " << int(mode);
    }
  }
  EXPECT_TRUE(Machine.ErrorLogEntries().empty());
}

TEST_P(InstalledHelpBook, IsCodePage1251TextWithCrLfLineEnds) {
  for (size_t i = 0; i < Bytes.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(Bytes[i]);
    // 0x98 is the one byte that code page 1251 leaves undefined.
    ASSERT_NE(byte, 0x98) << "at " << i;
    ASSERT_TRUE(byte >= 0x20 || byte == '\t' || byte == '\r' || byte == '\n') << "control byte at " << i;
    if (byte == '\n') {
      ASSERT_TRUE(i > 0 && Bytes[i - 1] == '\r') << "bare line feed at " << i;
    }
    if (byte == '\r') {
      ASSERT_TRUE(i + 1 < Bytes.size() && Bytes[i + 1] == '\n') << "bare carriage return at " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Books, InstalledHelpBook, ::testing::ValuesIn(kBooks),
                         [](const ::testing::TestParamInfo<BookCase>& info) {
                           return std::string(info.param.FileName).substr(5, std::string(info.param.FileName).size() - 9);
                         });

}  // namespace
