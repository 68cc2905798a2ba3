// What is typed into the spin edits is checked at every change: a text that
// is not all digits is undone to the last good one, with a beep. The override
// boxes enable and disable their editors.
#include "Catalog.h"
#include "History.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/SpinEdit.h>

#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

#include <functional>

namespace velmora::test {
namespace {

struct Spin {
  const char* Edit;
  const char* Box;  // null for the start-menu delay
};

const std::vector<Spin> kSpins = {
    {"StartMenuDelay_DELAYCSpinEdit", nullptr},
    {"SynchronizationTimeCSpinEdit", "SynchronizationTimeCheckBox"},
    {"ServiceTimeOutValue_TIMEOUTCSpinEdit", "ServiceTimeOutValue_TIMEOUTCheckBox"},
    {"ApplicationTimeOutValue_TIMEOUTCSpinEdit", "ApplicationTimeOutValue_TIMEOUTCheckBox"},
    {"HungApplicationTimeOutValue_TIMEOUTCSpinEdit", "HungApplicationTimeOutValue_TIMEOUTCheckBox"},
    {"VUnitSizeCSpinEdit", "EUnitSizeCheckBox"},
    {"VDefaultTimetoLiveSettingCSpinEdit", "VDefaultTimetoLiveSettingCheckBox"},
    {"VTCPIPWindowSizeCSpinEdit", "ETCPIPWindowSizeCheckBox"},
};

class SpinEditTest : public MainWindowTest {
 protected:
  // Every number set, so that every spin edit is enabled and shows a value.
  void PlantNumbers() {
    OPTIMIZATION_DATA data;
    data.MenuShowDelay = 400;
    data.SpecialPollInterval = 3 * 3600;
    data.WaitToKillServiceTimeout = 5000;
    data.WaitToKillAppTimeout = 6000;
    data.HungAppTimeout = 7000;
    data.MTU = 1500;
    data.DefaultTTL = 128;
    data.TCPWindowSize = 65535;
    ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
    Window->ShowCurrentSettings();
  }

  TCSpinEdit* Edit(const Spin& spin) {
    TCSpinEdit* edit = Control<TCSpinEdit>(Window, spin.Edit);
    if (edit != nullptr) ShowPageOf(Window, edit);
    return edit;
  }

  void End(TCSpinEdit* edit) {
    QLineEdit* line = edit->findChild<QLineEdit*>();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(3, line->height() / 2));
    QTest::keyClick(line, Qt::Key_End);
  }

  // On every spin edit, with every number set, the mistake leaves the text
  // as it was and beeps once.
  void ExpectUndoneWithABeep(const std::function<void(TCSpinEdit*)>& mistake) {
    PlantNumbers();
    for (const Spin& spin : kSpins) {
      SCOPED_TRACE(spin.Edit);
      TCSpinEdit* edit = Edit(spin);
      ASSERT_NE(edit, nullptr);
      const std::string before = edit->Text();
      const int beeps = Beeps;
      mistake(edit);
      EXPECT_EQ(edit->Text(), before);
      EXPECT_EQ(Beeps, beeps + 1);
    }
  }
};

TEST_F(SpinEditTest, ALetterAfterTheDigitsIsUndoneWithABeep) {
  ExpectUndoneWithABeep([this](TCSpinEdit* edit) {
    End(edit);
    QTest::keyClick(edit->findChild<QLineEdit*>(), Qt::Key_X);
  });
}

TEST_F(SpinEditTest, DeletingEveryDigitIsUndoneWithABeep) {
  ExpectUndoneWithABeep([](TCSpinEdit* edit) { TypeOver(edit, ""); });
}

TEST_F(SpinEditTest, AValidChangeIsWhatALaterMistakeReturnsTo) {
  PlantNumbers();
  for (const Spin& spin : kSpins) {
    SCOPED_TRACE(spin.Edit);
    TCSpinEdit* edit = Edit(spin);
    ASSERT_NE(edit, nullptr);
    TypeOver(edit, "42");
    EXPECT_EQ(edit->Text(), "42");
    const int beeps = Beeps;
    End(edit);
    QTest::keyClicks(edit->findChild<QLineEdit*>(), "7-");
    EXPECT_EQ(edit->Text(), "427");
    EXPECT_EQ(Beeps, beeps + 1);
  }
  EXPECT_EQ(Boxes.size(), 0u);
}

TEST_F(SpinEditTest, ShowingTheSettingsRemembersTheShownTexts) {
  PlantNumbers();
  TCSpinEdit* edit = Edit(kSpins[2]);
  ASSERT_NE(edit, nullptr);
  TypeOver(edit, "99");
  ASSERT_EQ(Window->LastValidTexts.ServiceTimeOut, "99");
  // Reset shows the registry again, and its texts become the remembered ones.
  Answers = {IDOK, IDOK};
  QTest::mouseClick(Window->CancelSpeedButton, Qt::LeftButton);
  EXPECT_EQ(edit->Text(), "5000");
  EXPECT_EQ(Window->LastValidTexts.ApplicationTimeOut, "6000");
  EXPECT_EQ(Window->LastValidTexts.ServiceTimeOut, "5000");
  EXPECT_EQ(Window->LastValidTexts.HungApplicationTimeOut, "7000");
  EXPECT_EQ(Window->LastValidTexts.VUnitSize, "1500");
  EXPECT_EQ(Window->LastValidTexts.VDefaultTimetoLiveSetting, "128");
  EXPECT_EQ(Window->LastValidTexts.VTCPIPWindowSize, "65535");
  End(edit);
  QTest::keyClick(edit->findChild<QLineEdit*>(), Qt::Key_Period);
  EXPECT_EQ(edit->Text(), "5000");
}

// The start-menu delay's group and its two labels run the same check when
// clicked; a text that got past the change event is caught there. A first
// click takes the focus from the edit, whose leaving clamps its text.
TEST_F(SpinEditTest, TheDelayGroupAndLabelsRunTheCheck) {
  PlantNumbers();
  TCSpinEdit* edit = Control<TCSpinEdit>(Window, "StartMenuDelay_DELAYCSpinEdit");
  ASSERT_NE(edit, nullptr);
  ShowPageOf(Window, edit);
  for (const char* target :
       {"StartMenuDelay_DELAYGroupBox", "StartMenuDelay_DELAYStaticText", "StartMenuDelay_DELAYMSStaticText"}) {
    SCOPED_TRACE(target);
    QWidget* control = Control(Window, target);
    ASSERT_NE(control, nullptr);
    TypeOver(edit, "400");
    {
      const QSignalBlocker quiet(edit);
      edit->SetText("40x");
    }
    int beeps = Beeps;
    ClickFree(control);
    EXPECT_EQ(edit->Text(), "400");
    EXPECT_EQ(Beeps, beeps + 1);

    {
      const QSignalBlocker quiet(edit);
      edit->SetText("450");
    }
    beeps = Beeps;
    ClickFree(control);
    EXPECT_EQ(Beeps, beeps);
    End(edit);
    QTest::keyClick(edit->findChild<QLineEdit*>(), Qt::Key_Z);
    EXPECT_EQ(edit->Text(), "450");
  }
}

struct OverrideBox {
  const char* Box;
  std::vector<const char*> Editors;
};

const std::vector<OverrideBox> kOverrideBoxes = {
    {"ContigFileAllocSizeCheckBox", {"ContigFileAllocSizeComboBox"}},
    {"SynchronizationTimeCheckBox", {"SynchronizationTimeCSpinEdit"}},
    {"EUnitSizeCheckBox", {"VUnitSizeCSpinEdit"}},
    {"VDefaultTimetoLiveSettingCheckBox", {"VDefaultTimetoLiveSettingCSpinEdit"}},
    {"ETCPIPWindowSizeCheckBox", {"VTCPIPWindowSizeCSpinEdit"}},
    {"ServiceTimeOutValue_TIMEOUTCheckBox", {"ServiceTimeOutValue_TIMEOUTCSpinEdit"}},
    {"ApplicationTimeOutValue_TIMEOUTCheckBox", {"ApplicationTimeOutValue_TIMEOUTCSpinEdit"}},
    {"HungApplicationTimeOutValue_TIMEOUTCheckBox", {"HungApplicationTimeOutValue_TIMEOUTCSpinEdit"}},
    {"HiGroupCheckBox", {"HiGroupEdit", "TextHiGroupEdit"}},
};

TEST_F(SpinEditTest, OverrideBoxesEnableTheirEditors) {
  for (const OverrideBox& row : kOverrideBoxes) {
    SCOPED_TRACE(row.Box);
    QCheckBox* box = Control<QCheckBox>(Window, row.Box);
    ASSERT_NE(box, nullptr);
    ShowPageOf(Window, box);
    ASSERT_FALSE(box->isChecked());
    for (const char* editor : row.Editors) EXPECT_FALSE(Control(Window, editor)->isEnabled()) << editor;
    ClickBox(box);
    EXPECT_TRUE(box->isChecked());
    for (const char* editor : row.Editors) EXPECT_TRUE(Control(Window, editor)->isEnabled()) << editor;
    ClickBox(box);
    EXPECT_FALSE(box->isChecked());
    for (const char* editor : row.Editors) EXPECT_FALSE(Control(Window, editor)->isEnabled()) << editor;
  }
  EXPECT_EQ(Beeps, 0);
}

}  // namespace
}  // namespace velmora::test
