// Every field of the settings record and its control, both ways: the
// registry's state shown in the controls, and the controls, set by real
// events, turned into the record that Apply writes.
#include "Catalog.h"
#include "History.h"
#include "SettingsFile.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <framework/SpinEdit.h>
#include <framework/Text.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <sstream>

namespace velmora::test {
namespace {

// How a field appears in the window, which both Expected and Shown switch on. Flag is a check box
// checked when the byte is 1, and Inverted is one checked when it is not 1. Override and Hours are
// a check box that enables a spin edit, and Hours shows seconds as whole hours. Cluster is a check
// box with a list, Plain is a lone spin edit, Text is a line edit, and Notice is a check box that
// the two notice edits follow.
enum class Kind { Flag, Inverted, Override, Hours, Cluster, Plain, Text, Notice };

// One row of the table below. Each entry sets exactly one of the member pointers Flag, Number and
// Text and leaves the others null, and Describe prints whichever one is set.
struct Field {
  const char* Name;
  Kind FieldKind;
  const char* Box;     // the check box, or null
  const char* Editor;  // spin edit, list or edit, or null
  // Member pointers are applied with .* to any record, so one table reads the planted, stored,
  // expected and built records alike.
  BYTE OPTIMIZATION_DATA::*Flag;
  DWORD OPTIMIZATION_DATA::*Number;
  StringXP<char> OPTIMIZATION_DATA::*Text;
};

// The macros stringize the member name, so Name always spells the record member the pointer names.
#define FLAG(field, box) Field{#field, Kind::Flag, box, nullptr, &OPTIMIZATION_DATA::field, nullptr, nullptr}
#define INVERTED(field, box) Field{#field, Kind::Inverted, box, nullptr, &OPTIMIZATION_DATA::field, nullptr, nullptr}
#define OVERRIDE(field, box, spin) \
  Field{#field, Kind::Override, box, spin, nullptr, &OPTIMIZATION_DATA::field, nullptr}
#define TEXT(field, edit) Field{#field, Kind::Text, nullptr, edit, nullptr, nullptr, &OPTIMIZATION_DATA::field}

// In record order.
const std::vector<Field> kFields = {
    Field{"ContigFileAllocSize", Kind::Cluster, "ContigFileAllocSizeCheckBox", "ContigFileAllocSizeComboBox", nullptr,
          &OPTIMIZATION_DATA::ContigFileAllocSize, nullptr},
    FLAG(ClassicShell, "DisabelPerCheckBox"),
    FLAG(SeparateProcess, "SeparateProcessCheckBox"),
    FLAG(NtfsDisable8dot3NameCreation, "NonCashCheckBox"),
    INVERTED(NetworkPrinters, "NameSpacPrintCheckBox"),
    INVERTED(NetworkScheduledTasks, "NameSpacWorkCheckBox"),
    INVERTED(MinAnimate, "NonAnimateCheckBox"),
    Field{"MenuShowDelay", Kind::Plain, nullptr, "StartMenuDelay_DELAYCSpinEdit", nullptr,
          &OPTIMIZATION_DATA::MenuShowDelay, nullptr},
    FLAG(DisablePagingExecutive, "NonWriteDriveCheckBox"),
    FLAG(NtfsDisableLastAccessUpdate, "NonUpdateDataCheckBox"),
    FLAG(CdfsCache, "SpeedCDRomCheckBox"),
    TEXT(RegisteredOwner, "UserEdit"),
    TEXT(RegisteredOrganization, "FirmaEdit"),
    FLAG(AlwaysUnloadDLL, "AutomaticDellDllCheckBox"),
    FLAG(AutoEndTasks, "AutoCloseHungApplications_paramCheckBox"),
    OVERRIDE(WaitToKillServiceTimeout, "ServiceTimeOutValue_TIMEOUTCheckBox", "ServiceTimeOutValue_TIMEOUTCSpinEdit"),
    OVERRIDE(WaitToKillAppTimeout, "ApplicationTimeOutValue_TIMEOUTCheckBox",
             "ApplicationTimeOutValue_TIMEOUTCSpinEdit"),
    OVERRIDE(HungAppTimeout, "HungApplicationTimeOutValue_TIMEOUTCheckBox",
             "HungApplicationTimeOutValue_TIMEOUTCSpinEdit"),
    FLAG(AutoRestartShell, "AutomaticallyRestartExplorerwhenCrashesCheckBox"),
    FLAG(KernelResident, "KerrnelResidentCheckBox"),
    FLAG(IOPageLockLimit, "OptimizeDiskCacheSizeCheckBox"),
    FLAG(LargeSystemCache, "EnableLargeSystemCacheCheckBox"),
    INVERTED(CdromAutoRun, "CDAutoplay_paramCheckBox"),
    FLAG(ClearPageFileAtShutdown, "EnableClearPageFileatShutdownCheckBox"),
    FLAG(NoInstrumentation, "WindowsXPTracking_paramCheckBox"),
    FLAG(DefaultSeparateVDM, "DefaultSeparateVDMCheckBox"),
    OVERRIDE(MTU, "EUnitSizeCheckBox", "VUnitSizeCSpinEdit"),
    OVERRIDE(TCPWindowSize, "ETCPIPWindowSizeCheckBox", "VTCPIPWindowSizeCSpinEdit"),
    FLAG(EnablePMTUDiscovery, "EnableMTUAutoDiscoveryCheckBox"),
    OVERRIDE(DefaultTTL, "VDefaultTimetoLiveSettingCheckBox", "VDefaultTimetoLiveSettingCSpinEdit"),
    FLAG(SackOpts, "EnableSelectiveAcknowledgementSupportCheckBox"),
    FLAG(Tcp1323Opts, "EnableLargeTCPWindowSupportCheckBox"),
    FLAG(EnableDVDUI, "EnableDVDCheckBox"),
    Field{"SpecialPollInterval", Kind::Hours, "SynchronizationTimeCheckBox", "SynchronizationTimeCSpinEdit", nullptr,
          &OPTIMIZATION_DATA::SpecialPollInterval, nullptr},
    Field{"LegalNotice", Kind::Notice, "HiGroupCheckBox", nullptr, &OPTIMIZATION_DATA::LegalNotice, nullptr, nullptr},
    TEXT(LegalNoticeCaption, "HiGroupEdit"),
    TEXT(LegalNoticeText, "TextHiGroupEdit"),
};

// The cluster sizes in list order, the same three that PrepareProgram writes into the settings
// file. Expected and BuiltFrom map a size to its index here, so the two must change together.
const std::vector<std::string> kClusterList = {"512", "1024", "4096"};

// Copies Length bytes from Buffer rather than reading up to a terminator.
std::string Text(const StringXP<char>& text) { return std::string(text.Buffer, text.Length); }

// Writes VALUE_NOT_SET as words, so in a failed comparison an unset number reads apart from any
// real value.
std::string Number(DWORD value) { return value == VALUE_NOT_SET ? "not set" : std::to_string(value); }

// The record, one line per field.
std::string Describe(const OPTIMIZATION_DATA& data) {
  // The line order follows kFields, and Unkept relies on that to pair the lines of three records
  // one by one.
  std::ostringstream out;
  for (const Field& field : kFields) {
    out << field.Name << " = ";
    if (field.Flag != nullptr) out << int(data.*field.Flag);
    if (field.Number != nullptr) out << Number(data.*field.Number);
    if (field.Text != nullptr) out << '"' << Text(data.*field.Text) << '"';
    out << "\n";
  }
  return out.str();
}

// The fields that a case sets (those where its record differs from a new one)
// and the registry does not hold as set, as "stored vs wanted" lines.
std::string Unkept(const OPTIMIZATION_DATA& stored, const OPTIMIZATION_DATA& wanted) {
  // Describing a fresh record as well shows which fields the case touched. A line is reported only
  // when wanted differs from fresh and stored differs from wanted. For example, MTU wanted 1500,
  // fresh not set and stored not set gives "MTU = not set vs MTU = 1500". A field the case leaves
  // at its default is never checked, so the machine's own values pass.
  std::istringstream got(Describe(stored)), want(Describe(wanted)), fresh(Describe(OPTIMIZATION_DATA()));
  std::string unkept;
  // The loop stops at the shortest stream, but all three have exactly one line per entry of
  // kFields.
  for (std::string g, w, f; std::getline(got, g) && std::getline(want, w) && std::getline(fresh, f);)
    if (w != f && g != w) unkept += g + " vs " + w + "\n";
  return unkept;
}

// Expected and Shown build their lines from these same words, so the two sides compare as plain
// text.
std::string Checked(bool checked) { return checked ? "checked" : "unchecked"; }
std::string Enabled(bool enabled) { return enabled ? "enabled" : "disabled"; }

// What the controls of a field must show for the record, in the words of Shown.
std::string Expected(const Field& field, const OPTIMIZATION_DATA& data) {
  switch (field.FieldKind) {
    case Kind::Flag:
      return Checked(data.*field.Flag == 1);
    case Kind::Inverted:
      return Checked(data.*field.Flag != 1);
    case Kind::Override:
    case Kind::Hours: {
      // Hours come from integer division, so 5400 s shows 1 and 86399 s shows 23; the value is
      // never rounded up.
      const DWORD value = data.*field.Number;
      // No number is given when unset, to match Shown, which adds the spin text only while the box
      // is checked.
      if (value == VALUE_NOT_SET) return "unchecked, editor disabled";
      return "checked, editor enabled, " + std::to_string(field.FieldKind == Kind::Hours ? value / 3600 : value);
    }
    case Kind::Cluster: {
      const DWORD value = data.*field.Number;
      if (value == VALUE_NOT_SET) return "unchecked, editor disabled, item 0";
      // A size missing from kClusterList is expected at item 0. For example, 2048 gives item 0 and
      // 4096 gives item 2.
      const auto found = std::find(kClusterList.begin(), kClusterList.end(), std::to_string(value));
      return "checked, editor enabled, item " +
             std::to_string(found == kClusterList.end() ? 0 : found - kClusterList.begin());
    }
    case Kind::Plain: {
      const DWORD value = data.*field.Number;
      // An unset delay is expected as 1, and larger values are capped at 10000, so 20000 shows as
      // 10000.
      return std::to_string(value == VALUE_NOT_SET ? 1 : std::min<DWORD>(value, 10000));
    }
    case Kind::Text:
      return '"' + Text(data.*field.Text) + '"';
    case Kind::Notice:
      // Reads LegalNotice directly, the member this field's Flag points at. Both edits must be
      // enabled exactly when the notice is on.
      return Checked(data.LegalNotice == 1) + ", edits " + Enabled(data.LegalNotice == 1);
  }
  return "";
}

std::string Shown(TMainWindowForm* window, const Field& field) {
  QCheckBox* box = field.Box != nullptr ? Control<QCheckBox>(window, field.Box) : nullptr;
  QWidget* editor = field.Editor != nullptr ? Control(window, field.Editor) : nullptr;
  // A name that finds no widget yields "no control", so a missing or renamed control fails the
  // comparison for that field instead of being dereferenced below.
  if ((field.Box != nullptr && box == nullptr) || (field.Editor != nullptr && editor == nullptr)) return "no control";
  switch (field.FieldKind) {
    case Kind::Flag:
    case Kind::Inverted:
      return Checked(box->isChecked());
    case Kind::Override:
    case Kind::Hours: {
      std::string state = Checked(box->isChecked()) + ", editor " + Enabled(editor->isEnabled());
      // The spin text is added only while the box is checked, so an unchecked override may keep
      // any leftover value without failing.
      if (box->isChecked()) state += ", " + static_cast<TCSpinEdit*>(editor)->Text();
      return state;
    }
    case Kind::Cluster:
      return Checked(box->isChecked()) + ", editor " + Enabled(editor->isEnabled()) + ", item " +
             std::to_string(static_cast<QComboBox*>(editor)->currentIndex());
    case Kind::Plain:
      return static_cast<TCSpinEdit*>(editor)->Text();
    case Kind::Text:
      return '"' + framework::FromQt(static_cast<QLineEdit*>(editor)->text()) + '"';
    case Kind::Notice:
      // The two edits are reported as one. If they disagree the line reads "apart", which no
      // expected line contains.
      return Checked(box->isChecked()) + ", edits " +
             (window->HiGroupEdit->isEnabled() == window->TextHiGroupEdit->isEnabled()
                  ? Enabled(window->HiGroupEdit->isEnabled())
                  : "apart");
  }
  return "";
}

std::string ExpectedControls(const OPTIMIZATION_DATA& data) {
  std::string text;
  // The whole window becomes one text with a line per field, so a failed EXPECT_EQ names each
  // field that differs.
  for (const Field& field : kFields) text += std::string(field.Name) + ": " + Expected(field, data) + "\n";
  return text;
}

std::string ShownControls(TMainWindowForm* window) {
  std::string text;
  for (const Field& field : kFields) text += std::string(field.Name) + ": " + Shown(window, field) + "\n";
  return text;
}

class FieldControlTest : public MainWindowTest {
 protected:
  // Writes into the settings file the three cluster sizes that kClusterList mirrors;
  // ClusterListComesFromTheSettingsFile expects the window's list to hold exactly these.
  void PrepareProgram() override { SetIni(Machine, "ContigFileAllocSize", "512 1024 4096"); }

  // Puts the record into the registry through the catalog, shows it and
  // gives what the registry then holds: a number the record leaves unset
  // keeps the machine's own value.
  OPTIMIZATION_DATA PlantAndShow(const OPTIMIZATION_DATA& data, const std::function<void()>& registry = {}) {
    // The record is written first and the optional registry change runs after it, so
    // RemoveMenuShowDelay can take out a value that the write leaves in place.
    ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
    if (registry) registry();
    OPTIMIZATION_DATA stored;
    ReadCurrentSettings(&stored);
    // This fails only the current case. The controls are still shown and compared afterwards.
    EXPECT_EQ(Unkept(stored, data), "") << "the catalog does not keep this state";
    // Callers take their expectations from the returned stored record, which is what the registry
    // holds, not from data.
    Window->ShowCurrentSettings();
    return stored;
  }

  // The record Apply builds from the controls.
  OPTIMIZATION_DATA Built() { return Window->SettingsFromControls(); }
};

struct ShowCase {
  // Registry defaults to empty, and PlantAndShow then skips it.
  ShowCase(std::string name, std::function<void(OPTIMIZATION_DATA&)> set, std::function<void()> registry = {})
      : Name(std::move(name)), Set(std::move(set)), Registry(std::move(registry)) {}
  std::string Name;
  std::function<void(OPTIMIZATION_DATA&)> Set;
  std::function<void()> Registry;  // a change made to the registry itself, after the record
};

// The machine holds a start-menu delay of its own, which no writer removes.
void RemoveMenuShowDelay() {
  HKEY key = nullptr;
  // On failure, ASSERT_EQ returns only from this helper, and the case goes on to fail at its
  // comparison.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &key), 0);
  // The delete's result is not checked, so a value that is already absent passes.
  RegDeleteValueA(key, "MenuShowDelay");
  RegCloseKey(key);
}

std::vector<ShowCase> ShowCases() {
  // The first case writes a fresh record and is the baseline for the others.
  std::vector<ShowCase> cases = {{"nothing set", [](OPTIMIZATION_DATA&) {}}};
  for (const Field& field : kFields) {
    if (field.FieldKind != Kind::Flag && field.FieldKind != Kind::Inverted) continue;
    const auto flag = field.Flag;
    // Each Flag and Inverted field gets its own case that sets it to 1. An Inverted field must
    // then show unchecked.
    cases.push_back({std::string(field.Name) + " on", [flag](OPTIMIZATION_DATA& d) {
                       d.*flag = 1;
                       // One registry value holds both.
                       if (flag == &OPTIMIZATION_DATA::KernelResident || flag == &OPTIMIZATION_DATA::DisablePagingExecutive)
                         d.KernelResident = d.DisablePagingExecutive = 1;
                     }});
  }
  // Sets every byte field except LegalNotice, whose Kind is Notice; the logon-notice cases below
  // cover that field.
  cases.push_back({"every flag on", [](OPTIMIZATION_DATA& d) {
                     for (const Field& field : kFields)
                       if (field.Flag != nullptr && field.FieldKind != Kind::Notice) d.*field.Flag = 1;
                   }});
  cases.push_back({"timeouts set", [](OPTIMIZATION_DATA& d) {
                     d.WaitToKillServiceTimeout = 20000;
                     d.WaitToKillAppTimeout = 15000;
                     d.HungAppTimeout = 3000;
                   }});
  cases.push_back({"network numbers set", [](OPTIMIZATION_DATA& d) {
                     d.MTU = 1500;
                     d.TCPWindowSize = 65535;
                     d.DefaultTTL = 128;
                   }});
  // 5400 s must show 1 hour and 86399 s must show 23, which checks that the hours are truncated.
  cases.push_back({"poll interval 5400 s", [](OPTIMIZATION_DATA& d) { d.SpecialPollInterval = 5400; }});
  cases.push_back({"poll interval 86399 s", [](OPTIMIZATION_DATA& d) { d.SpecialPollInterval = 86399; }});
  cases.push_back({"cluster size in the list", [](OPTIMIZATION_DATA& d) { d.ContigFileAllocSize = 4096; }});
  // 2048 is not in kClusterList, so the list must show item 0 with the box checked.
  cases.push_back({"cluster size not in the list", [](OPTIMIZATION_DATA& d) { d.ContigFileAllocSize = 2048; }});
  cases.push_back({"menu delay 400", [](OPTIMIZATION_DATA& d) { d.MenuShowDelay = 400; }});
  // Nothing is set for the delay and the registry value is then deleted, so the stored delay is
  // unset and the spin edit must show 1.
  cases.push_back({"menu delay not set", [](OPTIMIZATION_DATA&) {}, RemoveMenuShowDelay});
  // 20000 is above the 10000 cap, so the spin edit must show 10000.
  cases.push_back({"menu delay above the maximum", [](OPTIMIZATION_DATA& d) { d.MenuShowDelay = 20000; }});
  cases.push_back({"owner and organisation", [](OPTIMIZATION_DATA& d) {
                     // Non-ASCII text, including quotes, checks that text passes through the
                     // registry and the line edits unchanged.
                     d.RegisteredOwner = "Иван Петров";
                     d.RegisteredOrganization = "ООО \"Ромашка\"";
                   }});
  cases.push_back({"logon notice on", [](OPTIMIZATION_DATA& d) {
                     d.LegalNotice = 1;
                     d.LegalNoticeCaption = "Внимание";
                     d.LegalNoticeText = "Только для сотрудников";
                   }});
  // The texts stay empty, so the box is checked and the edits are enabled but blank.
  cases.push_back({"logon notice on with empty texts", [](OPTIMIZATION_DATA& d) { d.LegalNotice = 1; }});
  return cases;
}

TEST_F(FieldControlTest, EveryControlShowsTheRegistry) {
  // The cases run in turn on one window and one registry. Each is therefore compared with what
  // PlantAndShow read back, not with its own record.
  for (const ShowCase& c : ShowCases()) {
    SCOPED_TRACE(c.Name);
    OPTIMIZATION_DATA data;
    c.Set(data);
    const OPTIMIZATION_DATA stored = PlantAndShow(data, c.Registry);
    EXPECT_EQ(ShownControls(Window), ExpectedControls(stored));
  }
}

TEST_F(FieldControlTest, ClusterListComesFromTheSettingsFile) {
  QComboBox* list = Window->ContigFileAllocSizeComboBox;
  // The list holds three items, in the order the settings file lists them.
  ASSERT_EQ(list->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->itemText(i).toStdString(), kClusterList[static_cast<size_t>(i)]);
}

TEST_F(FieldControlTest, ANumberThatIsNoLongerSetKeepsItsEditorValue) {
  OPTIMIZATION_DATA data;
  data.MTU = 1500;
  data.SpecialPollInterval = 7200;
  // First plants MTU 1500 and a poll interval of 7200 s, then a fresh record over them.
  PlantAndShow(data);
  const OPTIMIZATION_DATA stored = PlantAndShow(OPTIMIZATION_DATA());
  EXPECT_EQ(ShownControls(Window), ExpectedControls(stored));
  // The unchecked spin edits keep their earlier texts: 1500, and 7200 / 3600 = 2 hours.
  EXPECT_EQ(Window->VUnitSizeCSpinEdit->Text(), "1500");
  EXPECT_EQ(Window->SynchronizationTimeCSpinEdit->Text(), "2");
}

TEST_F(FieldControlTest, AMenuDelayThatIsNotSetShowsAndGivesOne) {
  PlantAndShow(OPTIMIZATION_DATA(), RemoveMenuShowDelay);
  // An unset delay shows as 1, and Built gives 1 back, so Apply writes 1 instead of leaving the
  // delay unset.
  EXPECT_EQ(Window->StartMenuDelay_DELAYCSpinEdit->Text(), "1");
  EXPECT_EQ(Built().MenuShowDelay, 1u);
}

// Each case runs Planted on a fresh record and plants it. It then sends Events to the window and
// expects BuiltFrom of what was stored, changed by Expected.
struct BuildCase {
  std::string Name;
  std::function<void(OPTIMIZATION_DATA&)> Planted;  // the registry before the events
  std::function<void(TMainWindowForm*)> Events;
  std::function<void(OPTIMIZATION_DATA&)> Expected;  // changes to the record the planted state gives
};

// The record the controls give back for a registry state, without events:
// what the controls cannot show comes back as they show it.
OPTIMIZATION_DATA BuiltFrom(const OPTIMIZATION_DATA& stored) {
  OPTIMIZATION_DATA built = stored;
  // These steps mirror Expected. An unset delay becomes 1 and the delay is capped at 10000. The
  // poll interval is cut to whole hours, so 5400 becomes 3600. A cluster size outside the list
  // becomes 512, the size at item 0.
  if (built.MenuShowDelay == VALUE_NOT_SET) built.MenuShowDelay = 1;
  built.MenuShowDelay = std::min<DWORD>(built.MenuShowDelay, 10000);
  if (built.SpecialPollInterval != VALUE_NOT_SET) built.SpecialPollInterval = built.SpecialPollInterval / 3600 * 3600;
  if (built.ContigFileAllocSize != VALUE_NOT_SET &&
      std::find(kClusterList.begin(), kClusterList.end(), std::to_string(built.ContigFileAllocSize)) ==
          kClusterList.end())
    built.ContigFileAllocSize = 512;
  return built;
}

void Click(TMainWindowForm* window, const char* name) {
  QCheckBox* box = Control<QCheckBox>(window, name);
  // If the box is missing, the failure is recorded and only this helper returns, so the case fails
  // later at its record comparison.
  ASSERT_NE(box, nullptr) << name;
  // The control's page is put in front before the real click, as a user would have to do.
  ShowPageOf(window, box);
  ClickBox(box);
}

void Type(TMainWindowForm* window, const char* name, const std::string& text) {
  QWidget* edit = Control(window, name);
  ASSERT_NE(edit, nullptr) << name;
  ShowPageOf(window, edit);
  TypeOver(edit, text);
}

std::vector<BuildCase> BuildCases() {
  const auto none = [](OPTIMIZATION_DATA&) {};
  // The baseline plants a fresh record and sends no events, so the built record must equal
  // BuiltFrom of what was stored.
  std::vector<BuildCase> cases = {{"no event", none, [](TMainWindowForm*) {}, none}};
  for (const Field& field : kFields) {
    const auto flag = field.Flag;
    const char* box = field.Box;
    if (field.FieldKind == Kind::Flag)
      cases.push_back({std::string(field.Name) + " checked", none, [box](TMainWindowForm* w) { Click(w, box); },
                       [flag](OPTIMIZATION_DATA& d) { d.*flag = 1; }});
    // A fresh record leaves an inverted flag not 1, so its box starts checked. One click unchecks
    // it, and that must give 1.
    if (field.FieldKind == Kind::Inverted)
      cases.push_back({std::string(field.Name) + " unchecked", none, [box](TMainWindowForm* w) { Click(w, box); },
                       [flag](OPTIMIZATION_DATA& d) { d.*flag = 1; }});
    if (field.FieldKind == Kind::Override) {
      const auto number = field.Number;
      const char* spin = field.Editor;
      cases.push_back({std::string(field.Name) + " overridden", none,
                       [box, spin](TMainWindowForm* w) {
                         // The box click enables the spin edit before 777 is typed into it.
                         Click(w, box);
                         Type(w, spin, "777");
                       },
                       [number](OPTIMIZATION_DATA& d) { d.*number = 777; }});
      // Planted at 4000, the box starts checked. Clicking it must give VALUE_NOT_SET, not the 4000
      // still shown in the spin edit.
      cases.push_back({std::string(field.Name) + " override removed",
                       [number](OPTIMIZATION_DATA& d) { d.*number = 4000; },
                       [box](TMainWindowForm* w) { Click(w, box); },
                       [number](OPTIMIZATION_DATA& d) { d.*number = VALUE_NOT_SET; }});
    }
  }
  cases.push_back({"poll interval of 1 hour", none,
                   [](TMainWindowForm* w) {
                     Click(w, "SynchronizationTimeCheckBox");
                     // The spin edit counts hours, so typing 1 must give 3600 seconds.
                     Type(w, "SynchronizationTimeCSpinEdit", "1");
                   },
                   [](OPTIMIZATION_DATA& d) { d.SpecialPollInterval = 3600; }});
  // With no events, 5400 s shows as 1 hour, so Apply gives 3600 back.
  cases.push_back({"poll interval shown as 1 hour", [](OPTIMIZATION_DATA& d) { d.SpecialPollInterval = 5400; },
                   [](TMainWindowForm*) {}, [](OPTIMIZATION_DATA& d) { d.SpecialPollInterval = 3600; }});
  cases.push_back({"poll interval override removed", [](OPTIMIZATION_DATA& d) { d.SpecialPollInterval = 7200; },
                   [](TMainWindowForm* w) { Click(w, "SynchronizationTimeCheckBox"); },
                   [](OPTIMIZATION_DATA& d) { d.SpecialPollInterval = VALUE_NOT_SET; }});
  cases.push_back({"cluster size chosen", none,
                   [](TMainWindowForm* w) {
                     Click(w, "ContigFileAllocSizeCheckBox");
                     QComboBox* list = w->ContigFileAllocSizeComboBox;
                     list->setFocus();
                     // Two Down keys move the list two items on, from item 0 to item 2, which is
                     // 4096.
                     QTest::keyClick(list, Qt::Key_Down);
                     QTest::keyClick(list, Qt::Key_Down);
                   },
                   [](OPTIMIZATION_DATA& d) { d.ContigFileAllocSize = 4096; }});
  // With no event at all, 2048 shows as item 0, so Apply gives 512.
  cases.push_back({"cluster size not in the list gives the first item",
                   [](OPTIMIZATION_DATA& d) { d.ContigFileAllocSize = 2048; }, [](TMainWindowForm*) {},
                   [](OPTIMIZATION_DATA& d) { d.ContigFileAllocSize = 512; }});
  cases.push_back({"cluster size override removed", [](OPTIMIZATION_DATA& d) { d.ContigFileAllocSize = 1024; },
                   [](TMainWindowForm* w) { Click(w, "ContigFileAllocSizeCheckBox"); },
                   [](OPTIMIZATION_DATA& d) { d.ContigFileAllocSize = VALUE_NOT_SET; }});
  // The menu delay has no check box, so typing alone sets it.
  cases.push_back({"menu delay typed", none,
                   [](TMainWindowForm* w) { Type(w, "StartMenuDelay_DELAYCSpinEdit", "400"); },
                   [](OPTIMIZATION_DATA& d) { d.MenuShowDelay = 400; }});
  cases.push_back({"owner and organisation typed", none,
                   [](TMainWindowForm* w) {
                     Type(w, "UserEdit", "Иван Петров");
                     Type(w, "FirmaEdit", "ООО Ромашка");
                   },
                   [](OPTIMIZATION_DATA& d) {
                     d.RegisteredOwner = "Иван Петров";
                     d.RegisteredOrganization = "ООО Ромашка";
                   }});
  // Only the owner edit is emptied. The organisation planted here must come back unchanged from
  // the stored record.
  cases.push_back({"owner emptied",
                   [](OPTIMIZATION_DATA& d) {
                     d.RegisteredOwner = "Иван";
                     d.RegisteredOrganization = "Фирма";
                   },
                   [](TMainWindowForm* w) { Type(w, "UserEdit", ""); },
                   [](OPTIMIZATION_DATA& d) { d.RegisteredOwner = ""; }});
  cases.push_back({"logon notice typed", none,
                   [](TMainWindowForm* w) {
                     Click(w, "HiGroupCheckBox");
                     Type(w, "HiGroupEdit", "Внимание");
                     Type(w, "TextHiGroupEdit", "Только для сотрудников");
                   },
                   [](OPTIMIZATION_DATA& d) {
                     d.LegalNotice = 1;
                     d.LegalNoticeCaption = "Внимание";
                     d.LegalNoticeText = "Только для сотрудников";
                   }});
  // Unchecking the box must clear only the flag. The caption and text planted here are still built
  // from the edits.
  cases.push_back({"logon notice switched off keeps its texts",
                   [](OPTIMIZATION_DATA& d) {
                     d.LegalNotice = 1;
                     d.LegalNoticeCaption = "Заголовок";
                     d.LegalNoticeText = "Текст";
                   },
                   [](TMainWindowForm* w) { Click(w, "HiGroupCheckBox"); },
                   [](OPTIMIZATION_DATA& d) { d.LegalNotice = 0; }});
  return cases;
}

TEST_F(FieldControlTest, ControlsSetByEventsGiveTheRecord) {
  for (const BuildCase& c : BuildCases()) {
    SCOPED_TRACE(c.Name);
    OPTIMIZATION_DATA planted;
    c.Planted(planted);
    // Each case plants over what the previous case left, so the expectation starts from the stored
    // record.
    const OPTIMIZATION_DATA stored = PlantAndShow(planted);
    c.Events(Window);
    OPTIMIZATION_DATA expected = BuiltFrom(stored);
    c.Expected(expected);
    // Described texts are compared instead of the records, so a failure lists each differing field
    // by name.
    EXPECT_EQ(Describe(Built()), Describe(expected));
  }
}

}  // namespace
}  // namespace velmora::test
