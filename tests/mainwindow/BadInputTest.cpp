// Program files that are damaged in ways the window lives with: each is shown
// or reported, never a crash.
#include "Catalog.h"
#include "History.h"
#include "Localization/Localization.h"
#include "SettingsFile.h"
#include "UiTexts.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/Text.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace velmora::test {
namespace {

// One byte too many at the end of the language file: the half unit is no text.
class OddLanguageFileTest : public MainWindowTest {
 protected:
  void PrepareProgram() override {
    const fs::path file = Machine.Program / "localization" / "English.loc";
    WriteHostFile(file, ReadHostFile(file) + "A");
  }
};

TEST_F(OddLanguageFileTest, EveryTextIsStillLoaded) {
  Localization texts(Machine.ProgramWinPath() + "localization\\");
  texts.Load("English");
  for (const UiTextEntry& entry : UiTexts) EXPECT_EQ(entry.Text, texts.Translate(entry.Key));
  EXPECT_EQ(Window->SpeedButton1->text(), framework::ToQt(texts.Translate(u"SpeedButton1Str")));
  EXPECT_TRUE(Boxes.empty());
}

// A settings file without the geometry keys: they read as 0, and closing,
// which must set them, fails visibly.
class GeometryKeysMissingTest : public MainWindowTest {
 protected:
  void PrepareProgram() override {
    WriteHostFile(Machine.Program / "Velmora.ini",
                  "; settings\r\nCURRENT LOCALIZATION\r\nEnglish\r\nContigFileAllocSize\r\n512 1024 4096\r\n");
  }
};

TEST_F(GeometryKeysMissingTest, OpensAtTheMinimumAndReportsTheClose) {
  EXPECT_EQ(Window->frameGeometry(), QRect(0, 0, 550, 300));
  const std::string before = ReadHostFile(Machine.Program / "Velmora.ini");
  Window->close();
  EXPECT_FALSE(Window->isVisible());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, Application->UnknownErrorMessage);
  EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(ReadHostFile(Machine.Program / "Velmora.ini"), before);
  const std::vector<std::string> log = Machine.ErrorLogEntries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("SIniFileClass"), std::string::npos) << log[0];
}

// Cluster sizes that are not numbers: the conversion fails when a size must
// be compared or applied, and the failure is shown.
class ClusterListOfWordsTest : public MainWindowTest {
 protected:
  void PrepareProgram() override { SetIni(Machine, "ContigFileAllocSize", "small large"); }
};

TEST_F(ClusterListOfWordsTest, ApplyShowsTheFailureAndWritesNothing) {
  ASSERT_EQ(Window->ContigFileAllocSizeComboBox->count(), 2);
  ShowPageOf(Window, Window->ContigFileAllocSizeCheckBox);
  ClickBox(Window->ContigFileAllocSizeCheckBox);
  ASSERT_TRUE(Window->ContigFileAllocSizeComboBox->isEnabled());
  const size_t eventsBefore = Window->HistoryEvents.size();
  Answers = {IDOK, IDOK, IDNO};
  QTest::mouseClick(Window->SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, UiText(UiKey::DAgreeSpeedButton1Str));
  EXPECT_EQ(Boxes[1].Type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(Boxes[1].Text.empty());
  EXPECT_EQ(Window->HistoryEvents.size(), eventsBefore);
  OPTIMIZATION_DATA stored;
  ReadCurrentSettings(&stored);
  EXPECT_EQ(stored.ContigFileAllocSize, VALUE_NOT_SET);
}

TEST_F(ClusterListOfWordsTest, ShowingASetSizeShowsTheFailure) {
  OPTIMIZATION_DATA data;
  data.ContigFileAllocSize = 4096;
  ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
  Answers = {IDOK, IDOK};
  QTest::mouseClick(Window->CancelSpeedButton, Qt::LeftButton);
  ASSERT_GE(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, UiText(UiKey::DAgreeCancelSpeedButtonStr));
  EXPECT_EQ(Boxes[1].Type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(Boxes[1].Text.empty());
  EXPECT_TRUE(Window->isVisible());
}

}  // namespace
}  // namespace velmora::test
