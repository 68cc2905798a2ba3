#include "Windowmain.h"

#include "About.h"
#include "Bighelp.h"
#include "Fomhelp.h"
#include "UiTexts.h"
#include "WindowFrame.h"
#include "Zolteye.h"
#include "Zoltforum.h"
#include "Zoltsecurity.h"

#include "Catalog.h"
#include "ErrorLog/ErrorLog.h"
#include "History.h"
#include "Localization/Localization.h"
#include "OFileSystem/OFileSystem.h"
#include "SIniFile/SIniFile.h"
#include "SystemTools.h"
#include "XFunc/XFunc.h"

#include <framework/Application.h>
#include <framework/Cursor.h>
#include <framework/Events.h>
#include <framework/Jpeg.h>
#include <framework/Text.h>

#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

TMainWindowForm* MainWindowForm = nullptr;
std::vector<std::string> LanguageNames;
std::vector<QAction*> LanguageMenuItems;

using framework::FromQt;
using framework::ToQt;

namespace {

constexpr int DefaultWidth = 741;
constexpr int DefaultHeight = 528;

// The picture of each tree node, by the node's absolute index.
constexpr int NodeImages[] = {0, 4, 3, 6, 5, 1, 4, 7, 8};
constexpr int PageCount = 9;

// Pictures of the top bar and the menus in ImageList16X16.
constexpr int HelpModeImage = 9;
constexpr int ApplyImage = 10;
constexpr int ResetImage = 11;
constexpr int HelpBookImage = 12;
constexpr int ZoltSecurityImage = 13;
constexpr int ZoltEyeImage = 14;
constexpr int ImageCount = 15;

// The spin edits without a member of LastValidTexts keep their last valid
// text here; each window starts them as its edits' texts.
std::string LastValidStartMenuDelay;
std::string LastValidSynchronizationTime;

// The page tree's selection: every change of the current node is offered to
// the changing handler first, and a refused change leaves the selection as
// it was.
class GuardedSelection : public QItemSelectionModel {
 public:
  GuardedSelection(QAbstractItemModel* model, QObject* parent, std::function<bool(const QModelIndex&)> changing)
      : QItemSelectionModel(model, parent), Changing(std::move(changing)) {}

  void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
    if (index.isValid() && index != currentIndex() && !Changing(index)) return;
    QItemSelectionModel::setCurrentIndex(index, command);
  }

  using QItemSelectionModel::select;
  // The view selects the node it was told to make current; after a refused
  // change that is another node than the current one.
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
    for (const QModelIndex& index : selection.indexes())
      if (index.row() != currentIndex().row() || index.parent() != currentIndex().parent()) return;
    QItemSelectionModel::select(selection, command);
  }

 private:
  std::function<bool(const QModelIndex&)> Changing;
};

// Lets the form decide how each node of the page tree is drawn.
class NodeDrawing : public QStyledItemDelegate {
 public:
  NodeDrawing(QObject* parent, std::function<void(QStyleOptionViewItem&, const QModelIndex&)> draw)
      : QStyledItemDelegate(parent), Draw(std::move(draw)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    Draw(*option, index);
  }

 private:
  std::function<void(QStyleOptionViewItem&, const QModelIndex&)> Draw;
};

// A left click in a list runs the handler after the list has handled the
// click itself, so that the handler sees the selection the click left: a
// click below the last row clears it only when the button comes up.
class ListClick : public QObject {
 public:
  ListClick(QAbstractItemView* list, std::function<void()> handler) : QObject(list), Handler(std::move(handler)) {
    list->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      Pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() != QEvent::MouseButtonRelease || !Pressed || Delivering) return false;
    Pressed = false;
    const auto* release = static_cast<QMouseEvent*>(event);
    if (release->button() != Qt::LeftButton ||
        !static_cast<QWidget*>(watched)->rect().contains(release->position().toPoint()))
      return false;
    Delivering = true;
    QCoreApplication::sendEvent(watched, event);
    Delivering = false;
    framework::Handler(Handler)();
    return true;
  }

 private:
  std::function<void()> Handler;
  bool Pressed = false;
  bool Delivering = false;
};

// A node's index in depth-first order; -1 for no node.
int AbsoluteIndex(QTreeWidget* tree, const QTreeWidgetItem* node) {
  int index = 0;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it, ++index)
    if (*it == node) return index;
  return -1;
}

QTreeWidgetItem* NodeAt(QTreeWidget* tree, int index) {
  QTreeWidgetItemIterator it(tree);
  for (; *it != nullptr && index > 0; ++it) --index;
  return *it;
}

std::string TextOf(const StringXP<char>& text) {
  return text.Buffer != nullptr ? std::string(text.Buffer, text.Length) : std::string();
}

// A cluster size offered by the settings file; the list is meant to hold
// decimal numbers only, and anything else is named to the user.
DWORD ClusterSize(const std::string& text) {
  if (text.empty()) throw Exception("The list of cluster sizes in Velmora.ini is empty.");
  const Exception notANumber("The cluster size \"" + text + "\" in Velmora.ini is not a decimal number.");
  if (!IsNumeric(text.c_str())) throw notANumber;
  uint64_t value = 0;
  for (const char digit : text) {
    value = value * 10 + static_cast<uint64_t>(digit - '0');
    if (value > 0xFFFFFFFFu) throw notANumber;
  }
  return static_cast<DWORD>(value);
}

// value in decimal, with leading zeros to at least width digits.
char* PutNumber(char* out, int value, std::ptrdiff_t width) {
  if (value >= 0 && value < 100 && width <= 2) {
    if (value >= 10 || width == 2) *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
  }
  char digits[12];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (std::ptrdiff_t n = end - digits; n < width; ++n) *out++ = '0';
  return std::copy(digits, end, out);
}

// hh:mm:ss, six blanks, d.mm.yyyy in local time.
struct HistoryTimeText {
  char Text[32];  // the longest is 24 bytes
  size_t Length;
  std::string_view View() const { return {Text, Length}; }
};

// Put together by hand: the list works out the time of every snapshot at
// each refill, and a formatted print costs more than the conversion to
// local time.
HistoryTimeText HistoryTime(int32_t seconds) {
  const time_t at = seconds;
  std::tm local{};
  localtime_r(&at, &local);
  HistoryTimeText time;
  char* out = PutNumber(time.Text, local.tm_hour, 2);
  *out++ = ':';
  out = PutNumber(out, local.tm_min, 2);
  *out++ = ':';
  out = PutNumber(out, local.tm_sec, 2);
  out = std::fill_n(out, 6, ' ');
  out = PutNumber(out, local.tm_mday, 1);
  *out++ = '.';
  out = PutNumber(out, local.tm_mon + 1, 2);
  *out++ = '.';
  out = PutNumber(out, local.tm_year + 1900, 4);
  time.Length = static_cast<size_t>(out - time.Text);
  return time;
}

// A row of the history list that keeps the texts it was made with, so that
// a refill tells at little cost that it would make the same row again. Any
// later change of the row's data makes it a row to be made anew.
class HistoryRow : public QTreeWidgetItem {
 public:
  HistoryRow(size_t number, const HistoryTimeText& time, const QString& action)
      : Number(number), Time(time), Action(action) {
    setText(0, QString::number(Number));
    setText(1, ToQt(std::string(Time.View())));
    setText(2, Action);
    Known = true;
  }

  bool Shows(size_t number, const HistoryTimeText& time, const QString& action) const {
    return Known && Number == number && Time.View() == time.View() && Action == action;
  }

  void setData(int column, int role, const QVariant& value) override {
    Known = false;
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  bool Known = false;
  size_t Number;
  HistoryTimeText Time;
  QString Action;
};

// What the history store threw while the action ran: its code as "error N"
// or its text; empty when the action succeeded. Anything else passes on.
constexpr const char* NoHistoryEvent = "History event doesn't exist";

template <class Action>
std::string HistoryFailure(Action action) {
  try {
    action();
  } catch (int code) {
    return "error " + std::to_string(code);
  } catch (const char* text) {
    return text;
  }
  return {};
}

// The main window's cursor is the hourglass while an object of this lives.
class BusyCursor {
 public:
  explicit BusyCursor(QWidget* window) : Window(window) { framework::SetControlCursor(Window, crHourGlass); }
  ~BusyCursor() { framework::SetControlCursor(Window, crDefault); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  QWidget* Window;
};

// Rows of the field and control mapping.
struct FlagRow {
  BYTE OPTIMIZATION_DATA::*Field;
  QCheckBox* Ui::TMainWindowForm::*Box;
  bool Inverted;  // the box shows the opposite of the setting
};

constexpr FlagRow FlagRows[] = {
    {&OPTIMIZATION_DATA::ClassicShell, &Ui::TMainWindowForm::DisabelPerCheckBox, false},
    {&OPTIMIZATION_DATA::SeparateProcess, &Ui::TMainWindowForm::SeparateProcessCheckBox, false},
    {&OPTIMIZATION_DATA::NtfsDisable8dot3NameCreation, &Ui::TMainWindowForm::NonCashCheckBox, false},
    {&OPTIMIZATION_DATA::NetworkPrinters, &Ui::TMainWindowForm::NameSpacPrintCheckBox, true},
    {&OPTIMIZATION_DATA::NetworkScheduledTasks, &Ui::TMainWindowForm::NameSpacWorkCheckBox, true},
    {&OPTIMIZATION_DATA::MinAnimate, &Ui::TMainWindowForm::NonAnimateCheckBox, true},
    {&OPTIMIZATION_DATA::DisablePagingExecutive, &Ui::TMainWindowForm::NonWriteDriveCheckBox, false},
    {&OPTIMIZATION_DATA::NtfsDisableLastAccessUpdate, &Ui::TMainWindowForm::NonUpdateDataCheckBox, false},
    {&OPTIMIZATION_DATA::CdfsCache, &Ui::TMainWindowForm::SpeedCDRomCheckBox, false},
    {&OPTIMIZATION_DATA::AlwaysUnloadDLL, &Ui::TMainWindowForm::AutomaticDellDllCheckBox, false},
    {&OPTIMIZATION_DATA::AutoEndTasks, &Ui::TMainWindowForm::AutoCloseHungApplications_paramCheckBox, false},
    {&OPTIMIZATION_DATA::AutoRestartShell, &Ui::TMainWindowForm::AutomaticallyRestartExplorerwhenCrashesCheckBox,
     false},
    {&OPTIMIZATION_DATA::KernelResident, &Ui::TMainWindowForm::KerrnelResidentCheckBox, false},
    {&OPTIMIZATION_DATA::IOPageLockLimit, &Ui::TMainWindowForm::OptimizeDiskCacheSizeCheckBox, false},
    {&OPTIMIZATION_DATA::LargeSystemCache, &Ui::TMainWindowForm::EnableLargeSystemCacheCheckBox, false},
    {&OPTIMIZATION_DATA::CdromAutoRun, &Ui::TMainWindowForm::CDAutoplay_paramCheckBox, true},
    {&OPTIMIZATION_DATA::ClearPageFileAtShutdown, &Ui::TMainWindowForm::EnableClearPageFileatShutdownCheckBox, false},
    {&OPTIMIZATION_DATA::NoInstrumentation, &Ui::TMainWindowForm::WindowsXPTracking_paramCheckBox, false},
    {&OPTIMIZATION_DATA::DefaultSeparateVDM, &Ui::TMainWindowForm::DefaultSeparateVDMCheckBox, false},
    {&OPTIMIZATION_DATA::EnablePMTUDiscovery, &Ui::TMainWindowForm::EnableMTUAutoDiscoveryCheckBox, false},
    {&OPTIMIZATION_DATA::SackOpts, &Ui::TMainWindowForm::EnableSelectiveAcknowledgementSupportCheckBox, false},
    {&OPTIMIZATION_DATA::Tcp1323Opts, &Ui::TMainWindowForm::EnableLargeTCPWindowSupportCheckBox, false},
    {&OPTIMIZATION_DATA::EnableDVDUI, &Ui::TMainWindowForm::EnableDVDCheckBox, false},
};

// A number behind an override box: VALUE_NOT_SET while the box is unchecked.
struct OverrideRow {
  DWORD OPTIMIZATION_DATA::*Field;
  QCheckBox* Ui::TMainWindowForm::*Box;
  TCSpinEdit* Ui::TMainWindowForm::*Edit;
  DWORD Unit;  // the field's units in one unit of the edit
};

constexpr OverrideRow OverrideRows[] = {
    {&OPTIMIZATION_DATA::WaitToKillServiceTimeout, &Ui::TMainWindowForm::ServiceTimeOutValue_TIMEOUTCheckBox,
     &Ui::TMainWindowForm::ServiceTimeOutValue_TIMEOUTCSpinEdit, 1},
    {&OPTIMIZATION_DATA::WaitToKillAppTimeout, &Ui::TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCheckBox,
     &Ui::TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCSpinEdit, 1},
    {&OPTIMIZATION_DATA::HungAppTimeout, &Ui::TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCheckBox,
     &Ui::TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCSpinEdit, 1},
    {&OPTIMIZATION_DATA::MTU, &Ui::TMainWindowForm::EUnitSizeCheckBox, &Ui::TMainWindowForm::VUnitSizeCSpinEdit, 1},
    {&OPTIMIZATION_DATA::TCPWindowSize, &Ui::TMainWindowForm::ETCPIPWindowSizeCheckBox,
     &Ui::TMainWindowForm::VTCPIPWindowSizeCSpinEdit, 1},
    {&OPTIMIZATION_DATA::DefaultTTL, &Ui::TMainWindowForm::VDefaultTimetoLiveSettingCheckBox,
     &Ui::TMainWindowForm::VDefaultTimetoLiveSettingCSpinEdit, 1},
    // Seconds in the registry, hours in the window.
    {&OPTIMIZATION_DATA::SpecialPollInterval, &Ui::TMainWindowForm::SynchronizationTimeCheckBox,
     &Ui::TMainWindowForm::SynchronizationTimeCSpinEdit, 3600},
};

struct TextRow {
  StringXP<char> OPTIMIZATION_DATA::*Field;
  QLineEdit* Ui::TMainWindowForm::*Edit;
};

constexpr TextRow TextRows[] = {
    {&OPTIMIZATION_DATA::RegisteredOwner, &Ui::TMainWindowForm::UserEdit},
    {&OPTIMIZATION_DATA::RegisteredOrganization, &Ui::TMainWindowForm::FirmaEdit},
    {&OPTIMIZATION_DATA::LegalNoticeCaption, &Ui::TMainWindowForm::HiGroupEdit},
    {&OPTIMIZATION_DATA::LegalNoticeText, &Ui::TMainWindowForm::TextHiGroupEdit},
};

// Rows of the interface texts, counted from 1.
constexpr size_t FirstColumnText = 21;
constexpr size_t FirstCaptionText = 24;
constexpr size_t FirstNodeText = 97;
constexpr size_t FirstMenuText = 106;

// A caption for the control or menu named; the key of each caption text is
// that name followed by "Str".
void SetCaption(QObject* form, const QString& name, const QString& text) {
  QObject* target = form->findChild<QObject*>(name);
  if (auto* button = qobject_cast<QAbstractButton*>(target))
    button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(target))
    label->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(target))
    group->setTitle(text);
  else if (auto* menu = qobject_cast<QMenu*>(target))
    menu->setTitle(text);
  else if (auto* action = qobject_cast<QAction*>(target))
    action->setText(text);
  else
    throw "A text has no control to show it";
}

}  // namespace

TMainWindowForm::TMainWindowForm(QWidget* owner) : QMainWindow(owner) {
  setupUi(this);
  for (int i = 0; i < ImageCount; ++i)
    ImageList16X16.emplace_back(QStringLiteral(":/images16/%1.png").arg(i, 2, 10, QChar(u'0')));
  Image2->setPixmap(QPixmap::fromImage(framework::JpegResource(QStringLiteral(":/banner.jpg"))));

  if (FindWindowA("TMainWindowForm", "Velmora") != nullptr) ExitProcess(0);
  setWindowTitle(QStringLiteral("Velmora"));
  HelpMode = false;
  HelpNodeIndex = -1;
  FormHelp = nullptr;
  FormHelpBig = nullptr;
  InitHistory(&HistoryEvents);
  // The pages fill their panel through the form's layout.
  MuneTreeView->expandAll();

  for (int i = 0; i < PageCount; ++i) NodeAt(MuneTreeView, i)->setIcon(0, ImageList16X16[NodeImages[i]]);
  SpeedButton2->setIcon(ImageList16X16[HelpModeImage]);
  SpeedButton1->setIcon(ImageList16X16[ApplyImage]);
  CancelSpeedButton->setIcon(ImageList16X16[ResetImage]);
  MHelpN->setIcon(ImageList16X16[HelpBookImage]);
  ZoltSecurity->setIcon(ImageList16X16[ZoltSecurityImage]);
  ZoltEye->setIcon(ImageList16X16[ZoltEyeImage]);
  HistoryListView->setColumnWidth(0, 45);
  HistoryListView->setColumnWidth(1, 250);
  HistoryListView->setColumnWidth(2, 200);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({191, DefaultWidth - 191});
  for (QScrollArea* page : {SystemSpeedScrollBox, SettingsScrollBox, SafetyScrollBox, UtilitesScrollBox, InetScrollBox,
                            NetScrollBox, HistoryScrollBox, ListHistoryScrollBox})
    page->hide();
  RememberSpinTexts();
  ConnectHandlers();
}

TMainWindowForm::~TMainWindowForm() {
  // The language items and the help windows go with the window, their owner.
  LanguageNames.clear();
  LanguageMenuItems.clear();
  FormHelp = nullptr;
  FormHelpBig = nullptr;
}

void TMainWindowForm::ConnectHandlers() {
  using Form = TMainWindowForm;
  // A signal of sender runs the handler with sender as the Sender.
  const auto bind = [this](auto* sender, auto signal, void (Form::*handler)(QObject*)) {
    connect(sender, signal, this, framework::Handler([this, sender, handler](auto&&...) { (this->*handler)(sender); }));
  };
  const auto mouseDown = [this](QWidget* control, auto handler) {
    framework::OnMouseDown(control, std::bind_front(handler, this));
  };
  const auto click = [this](QWidget* control, void (Form::*handler)(QObject*)) {
    framework::OnClick(control, std::bind_front(handler, this));
  };

  MuneTreeView->setItemDelegate(
      new NodeDrawing(MuneTreeView, [this](QStyleOptionViewItem& option, const QModelIndex& index) {
        MuneTreeViewAdvancedCustomDrawItem(MuneTreeView, MuneTreeView->itemFromIndex(index), option);
      }));
  QItemSelectionModel* plainSelection = MuneTreeView->selectionModel();
  auto* selection = new GuardedSelection(MuneTreeView->model(), MuneTreeView, [this](const QModelIndex& index) {
    bool allow = true;
    framework::Handler([&] { MuneTreeViewChanging(MuneTreeView, MuneTreeView->itemFromIndex(index), allow); })();
    return allow;
  });
  MuneTreeView->setSelectionModel(selection);
  delete plainSelection;
  connect(selection, &QItemSelectionModel::currentChanged, this,
          framework::Handler([this](const QModelIndex& index, auto&&) {
            MuneTreeViewChange(MuneTreeView, MuneTreeView->itemFromIndex(index));
          }));
  click(MuneTreeView, &Form::MuneTreeViewClick);

  bind(ContigFileAllocSizeCheckBox, &QCheckBox::toggled, &Form::ContigFileAllocSizeCheckBoxClick);
  bind(SynchronizationTimeCheckBox, &QCheckBox::toggled, &Form::SynchronizationTimeCheckBoxClick);
  bind(EUnitSizeCheckBox, &QCheckBox::toggled, &Form::EUnitSizeCheckBoxClick);
  bind(VDefaultTimetoLiveSettingCheckBox, &QCheckBox::toggled, &Form::VDefaultTimetoLiveSettingCheckBoxClick);
  bind(ETCPIPWindowSizeCheckBox, &QCheckBox::toggled, &Form::ETCPIPWindowSizeCheckBoxClick);
  bind(ServiceTimeOutValue_TIMEOUTCheckBox, &QCheckBox::toggled, &Form::ServiceTimeOutValue_TIMEOUTCheckBoxClick);
  bind(ApplicationTimeOutValue_TIMEOUTCheckBox, &QCheckBox::toggled,
       &Form::ApplicationTimeOutValue_TIMEOUTCheckBoxClick);
  bind(HungApplicationTimeOutValue_TIMEOUTCheckBox, &QCheckBox::toggled,
       &Form::HungApplicationTimeOutValue_TIMEOUTCheckBoxClick);
  bind(HiGroupCheckBox, &QCheckBox::toggled, &Form::HiGroupCheckBoxClick);

  bind(StartMenuDelay_DELAYCSpinEdit, &TCSpinEdit::Change, &Form::StartMenuDelay_DELAYCSpinEditChange);
  for (QWidget* control : std::initializer_list<QWidget*>{StartMenuDelay_DELAYGroupBox, StartMenuDelay_DELAYStaticText,
                                                          StartMenuDelay_DELAYMSStaticText})
    click(control, &Form::StartMenuDelay_DELAYCSpinEditChange);
  bind(SynchronizationTimeCSpinEdit, &TCSpinEdit::Change, &Form::SynchronizationTimeCSpinEditChange);
  bind(VUnitSizeCSpinEdit, &TCSpinEdit::Change, &Form::VUnitSizeCSpinEditChange);
  bind(VDefaultTimetoLiveSettingCSpinEdit, &TCSpinEdit::Change, &Form::VDefaultTimetoLiveSettingCSpinEditChange);
  bind(VTCPIPWindowSizeCSpinEdit, &TCSpinEdit::Change, &Form::VTCPIPWindowSizeCSpinEditChange);
  bind(ServiceTimeOutValue_TIMEOUTCSpinEdit, &TCSpinEdit::Change, &Form::ServiceTimeOutValue_TIMEOUTCSpinEditChange);
  bind(ApplicationTimeOutValue_TIMEOUTCSpinEdit, &TCSpinEdit::Change,
       &Form::ApplicationTimeOutValue_TIMEOUTCSpinEditChange);
  bind(HungApplicationTimeOutValue_TIMEOUTCSpinEdit, &TCSpinEdit::Change,
       &Form::HungApplicationTimeOutValue_TIMEOUTCSpinEditChange);

  framework::OnEnter(ContigFileAllocSizeComboBox, std::bind_front(&Form::ContigFileAllocSizeComboBoxEnter, this));
  click(ContigFileAllocSizeGroupBox, &Form::ContigFileAllocSizeComboBoxEnter);
  click(ByteStaticText, &Form::ContigFileAllocSizeComboBoxEnter);
  // The help mode gives the cluster-size group the focus; a group box that
  // may not take it hands it on to its override box. Clicks may give it the
  // focus, the Tab key still passes it by.
  ContigFileAllocSizeGroupBox->setFocusPolicy(Qt::ClickFocus);
  framework::OnMouseMove(ContigFileAllocSizeGroupBox,
                         std::bind_front(&Form::ContigFileAllocSizeGroupBoxMouseMove, this));
  mouseDown(ContigFileAllocSizeCheckBox, &Form::ContigFileAllocSizeCheckBoxMouseDown);

  bind(SpeedButton1, &QAbstractButton::clicked, &Form::SpeedButton1Click);
  bind(CancelSpeedButton, &QAbstractButton::clicked, &Form::CancelSpeedButtonClick);
  bind(restoreSpeedButton, &QAbstractButton::clicked, &Form::restoreSpeedButtonClick);
  bind(DelSpeedButton, &QAbstractButton::clicked, &Form::DelSpeedButtonClick);
  new ListClick(HistoryListView, [this] { HistoryListViewClick(HistoryListView); });
  bind(SFCSpeedButton, &QAbstractButton::clicked, &Form::SFCSpeedButtonClick);
  bind(MSCONFIGSpeedButton, &QAbstractButton::clicked, &Form::MSCONFIGSpeedButtonClick);
  bind(DefragmentSpeedButton, &QAbstractButton::clicked, &Form::DefragmentSpeedButtonClick);
  bind(NtBackupSpeedButton, &QAbstractButton::clicked, &Form::NtBackupSpeedButtonClick);
  bind(RegeditSpeedButton, &QAbstractButton::clicked, &Form::RegeditSpeedButtonClick);
  bind(DevmenedgerSpeedButton, &QAbstractButton::clicked, &Form::DevmenedgerSpeedButtonClick);
  bind(DiskSpeedButton, &QAbstractButton::clicked, &Form::DiskSpeedButtonClick);
  bind(DRXDSpeedButton, &QAbstractButton::clicked, &Form::DRXDSpeedButtonClick);
  bind(UserMSpeedButton, &QAbstractButton::clicked, &Form::UserMSpeedButtonClick);
  bind(WindowsUpdateSpeedButton, &QAbstractButton::clicked, &Form::WindowsUpdateSpeedButtonClick);
  bind(SevicesGrpeditSpeedButton, &QAbstractButton::clicked, &Form::SevicesGrpeditSpeedButtonClick);
  bind(GpeditSpeedButton, &QAbstractButton::clicked, &Form::GpeditSpeedButtonClick);
  bind(DisableHideSpeedButton, &QAbstractButton::clicked, &Form::DisableHideSpeedButtonClick);

  bind(SpeedButton2, &QAbstractButton::clicked, &Form::SpeedButton2Click);
  bind(MWhatisit, &QAction::triggered, &Form::SpeedButton2Click);
  mouseDown(InfoStaticText, &Form::InfoStaticTextMouseDown);
  mouseDown(Image1, &Form::InfoStaticTextMouseDown);
  mouseDown(SpeedButton1, &Form::SpeedButton1MouseDown);
  mouseDown(CancelSpeedButton, &Form::CancelSpeedButtonMouseDown);
  mouseDown(NonCashCheckBox, &Form::NonCashCheckBoxMouseDown);
  mouseDown(NonWriteDriveCheckBox, &Form::NonWriteDriveCheckBoxMouseDown);
  mouseDown(NonUpdateDataCheckBox, &Form::NonUpdateDataCheckBoxMouseDown);
  mouseDown(AutomaticDellDllCheckBox, &Form::AutomaticDellDllCheckBoxMouseDown);
  mouseDown(KerrnelResidentCheckBox, &Form::KerrnelResidentCheckBoxMouseDown);
  mouseDown(OptimizeDiskCacheSizeCheckBox, &Form::OptimizeDiskCacheSizeCheckBoxMouseDown);
  mouseDown(EnableLargeSystemCacheCheckBox, &Form::EnableLargeSystemCacheCheckBoxMouseDown);
  mouseDown(SpeedCDRomCheckBox, &Form::SpeedCDRomCheckBoxMouseDown);
  mouseDown(DisabelPerCheckBox, &Form::DisabelPerCheckBoxMouseDown);
  mouseDown(NonAnimateCheckBox, &Form::NonAnimateCheckBoxMouseDown);
  mouseDown(StartMenuDelay_DELAYCSpinEdit, &Form::StartMenuDelay_DELAYCSpinEditMouseDown);
  mouseDown(EnableDVDCheckBox, &Form::EnableDVDCheckBoxMouseDown);
  mouseDown(CDAutoplay_paramCheckBox, &Form::CDAutoplay_paramCheckBoxMouseDown);
  mouseDown(SynchronizationTimeCheckBox, &Form::SynchronizationTimeCheckBoxMouseDown);
  for (QWidget* control : std::initializer_list<QWidget*>{SynchronizationTimeGroupBox, SynchronizationTimeCSpinEdit,
                                                          SynchronizationTimeStaticText})
    mouseDown(control, &Form::SynchronizationTimeCSpinEditMouseDown);
  for (QWidget* control : std::initializer_list<QWidget*>{HiGroupBox, HiGroupCheckBox, HiGroupStaticText, HiGroupEdit,
                                                          TextHiGroupStaticText, TextHiGroupEdit})
    mouseDown(control, &Form::HiGroupEditMouseDown);
  for (QWidget* control :
       std::initializer_list<QWidget*>{InfoUserGroupBox, Panel16, UserStaticText, UserEdit, FirmaStaticText, FirmaEdit})
    mouseDown(control, &Form::UserEditMouseDown);
  mouseDown(SeparateProcessCheckBox, &Form::SeparateProcessCheckBoxMouseDown);
  mouseDown(AutomaticallyRestartExplorerwhenCrashesCheckBox,
            &Form::AutomaticallyRestartExplorerwhenCrashesCheckBoxMouseDown);
  mouseDown(EnableClearPageFileatShutdownCheckBox, &Form::EnableClearPageFileatShutdownCheckBoxMouseDown);
  mouseDown(DefaultSeparateVDMCheckBox, &Form::DefaultSeparateVDMCheckBoxMouseDown);
  mouseDown(AutoCloseHungApplications_paramCheckBox, &Form::AutoCloseHungApplications_paramCheckBoxMouseDown);
  mouseDown(WindowsXPTracking_paramCheckBox, &Form::WindowsXPTracking_paramCheckBoxMouseDown);
  for (QWidget* control :
       std::initializer_list<QWidget*>{ServiceTimeOutValue_TIMEOUTGroupBox, ServiceTimeOutValue_TIMEOUTCheckBox,
                                       ServiceTimeOutValue_TIMEOUTCSpinEdit, ServiceTimeOutValue_TIMEOUTStaticText})
    mouseDown(control, &Form::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown);
  for (QWidget* control : std::initializer_list<QWidget*>{
           ApplicationTimeOutValue_TIMEOUTGroupBox, ApplicationTimeOutValue_TIMEOUTCheckBox,
           ApplicationTimeOutValue_TIMEOUTCSpinEdit, ApplicationTimeOutValue_TIMEOUTStaticText})
    mouseDown(control, &Form::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown);
  for (QWidget* control : std::initializer_list<QWidget*>{
           HungApplicationTimeOutValue_TIMEOUTGroupBox, HungApplicationTimeOutValue_TIMEOUTCheckBox,
           HungApplicationTimeOutValue_TIMEOUTCSpinEdit, HungApplicationTimeOutValue_TIMEOUTStaticText})
    mouseDown(control, &Form::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown);
  mouseDown(SFCSpeedButton, &Form::SFCSpeedButtonMouseDown);
  mouseDown(NameSpacPrintCheckBox, &Form::NameSpacPrintCheckBoxMouseDown);
  mouseDown(NameSpacWorkCheckBox, &Form::NameSpacWorkCheckBoxMouseDown);
  mouseDown(EnableMTUAutoDiscoveryCheckBox, &Form::EnableMTUAutoDiscoveryCheckBoxMouseDown);
  mouseDown(EnableSelectiveAcknowledgementSupportCheckBox,
            &Form::EnableSelectiveAcknowledgementSupportCheckBoxMouseDown);
  mouseDown(EnableLargeTCPWindowSupportCheckBox, &Form::EnableLargeTCPWindowSupportCheckBoxMouseDown);
  for (QWidget* control : std::initializer_list<QWidget*>{ChangeMaximumTransmissionUnitSizeGroupBox, EUnitSizeCheckBox,
                                                          VUnitSizeCSpinEdit, InetBitStaticText})
    mouseDown(control, &Form::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown);
  for (QWidget* control :
       std::initializer_list<QWidget*>{ChangetheDefaultTimetoLiveSettingGroupBox, VDefaultTimetoLiveSettingCheckBox,
                                       VDefaultTimetoLiveSettingCSpinEdit, InetSecStaticText})
    mouseDown(control, &Form::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown);
  for (QWidget* control :
       std::initializer_list<QWidget*>{ChangetheWindowsTCPIPWindowSizeGroupBox, ETCPIPWindowSizeCheckBox,
                                       VTCPIPWindowSizeCSpinEdit, InetTCPBitStaticText})
    mouseDown(control, &Form::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown);
  mouseDown(HistoryListView, &Form::HistoryListViewMouseDown);

  bind(MExit, &QAction::triggered, &Form::MExitClick);
  bind(MHelpN, &QAction::triggered, &Form::MHelpNClick);
  bind(MAbout, &QAction::triggered, &Form::MAboutClick);
  bind(ZoltEye, &QAction::triggered, &Form::ZoltEyeClick);
  bind(ZoltSecurity, &QAction::triggered, &Form::ZoltSecurityClick);
  bind(ZoltForum, &QAction::triggered, &Form::ZoltForumClick);
}

// ---------------------------------------------------------------------------
// Start, showing and end

void TMainWindowForm::FormCreate(QObject*) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    MessageBoxA(nullptr, "This application must be run only on Windows NT and higher (XP/2000/2003)", "Velmora Message",
                MB_OK);
    ExitProcess(0);
  }
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  BuildLanguageMenu(settings);
  LoadLocalization();
  ShowCurrentSettings();
}

void TMainWindowForm::BuildLanguageMenu(SIniFileClass& settings) {
  std::vector<OFileSystem::ifile> files;
  OFileSystem().List(ProgramFolder + "localization\\", files, true, 1, "loc");
  CurrentLanguage = settings.GetValue("CURRENT LOCALIZATION");
  auto* group = new QActionGroup(this);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = files[i].Name.substr(0, files[i].Name.size() - 4);
    auto* item = new QAction(ToQt(name), this);
    LanguageNames.push_back(name);
    item->setData(static_cast<int>(i));
    connect(item, &QAction::triggered, this, framework::Handler([this, item](auto&&...) { ProcessLanguage(item); }));
    item->setCheckable(true);
    item->setChecked(name == CurrentLanguage);
    group->addAction(item);
    LanguageMenuItems.push_back(item);
    MLanguage->addAction(item);
  }
}

namespace {

// The start of an edge of extent pixels that lies within the stretch of
// length pixels from low on, as near the wanted start as may be; at low when
// the edge is longer than the stretch.
int WithinArea(int wanted, int low, int length, int extent) {
  return std::max(low, std::min(wanted, low + length - extent));
}

}  // namespace

void TMainWindowForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (Shown) return;
  Shown = true;
  framework::Handler([this] { FormShow(this); })();
}

void TMainWindowForm::FormShow(QObject*) {
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  int width = settings.GetIntValue("Width");
  int height = DefaultHeight;
  if (width == -1) {
    width = DefaultWidth;
  } else {
    height = settings.GetIntValue("Height");
    if (height == -1) {
      width = DefaultWidth;
      height = DefaultHeight;
    }
  }
  WantedFrameSize = QSize(width, height);

  const int top = settings.GetIntValue("Top");
  const int left = top == -1 ? -1 : settings.GetIntValue("Left");
  if (left == -1)
    WantedFramePlace.reset();
  else
    WantedFramePlace = QPoint(left, top);
  MinimumFrameSize = minimumSize();
  PlaceFrame();
  // A window manager frames the window only once it maps it: the frame is
  // placed again as soon as its size is known.
  if (QWindow* window = windowHandle(); window != nullptr && PlacedMargins.isNull())
    new WindowWatch(window, [this] {
      if (FrameMargins(*this) == PlacedMargins) return false;
      framework::Handler([this] { PlaceFrame(); })();
      return true;
    });
}

void TMainWindowForm::PlaceFrame() {
  QScreen* display = WantedFramePlace ? QGuiApplication::screenAt(*WantedFramePlace) : nullptr;
  const QRect area = (display != nullptr ? display : screen())->availableGeometry();
  // Qt sizes and places the client area, the settings file the outer frame;
  // the minimum size is the frame's too.
  PlacedMargins = FrameMargins(*this);
  const QSize border(PlacedMargins.left() + PlacedMargins.right(), PlacedMargins.top() + PlacedMargins.bottom());
  setMinimumSize(MinimumFrameSize - border);
  const QSize extent = WantedFrameSize.boundedTo(area.size()).expandedTo(MinimumFrameSize);

  QPoint place;
  if (WantedFramePlace) {
    place = *WantedFramePlace;
  } else {
    QRect centred(QPoint(), extent);
    centred.moveCenter(area.center());
    place = centred.topLeft();
  }
  const QRect frame(WithinArea(place.x(), area.left(), area.width(), extent.width()),
                    WithinArea(place.y(), area.top(), area.height(), extent.height()), extent.width(),
                    extent.height());
  setGeometry(frame.marginsRemoved(PlacedMargins));
}

void TMainWindowForm::closeEvent(QCloseEvent* event) {
  TCloseAction action = caHide;
  framework::Handler([&] { FormClose(this, action); })();
  if (action == caNone)
    event->ignore();
  else
    event->accept();
}

void TMainWindowForm::FormClose(QObject*, TCloseAction& Action) {
  Action = caHide;
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QRect frame = geometry().marginsAdded(FrameMargins(*this));
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  settings.SetIntValue("Width", frame.width());
  settings.SetIntValue("Height", frame.height());
  settings.SetIntValue("Top", frame.top());
  settings.SetIntValue("Left", frame.left());
  settings.Save();
}

void TMainWindowForm::MExitClick(QObject*) { close(); }

// ---------------------------------------------------------------------------
// The settings pages

void TMainWindowForm::MuneTreeViewChanging(QObject*, QTreeWidgetItem* Node, bool& AllowChange) {
  const int index = AbsoluteIndex(MuneTreeView, Node);
  if (HelpMode) {
    HelpNodeIndex = index;
    AllowChange = false;
    return;
  }
  QScrollArea* const pages[PageCount] = {SystemScrollBox, SystemSpeedScrollBox, SettingsScrollBox,
                                         SafetyScrollBox, UtilitesScrollBox,    InetScrollBox,
                                         NetScrollBox,    HistoryScrollBox,     ListHistoryScrollBox};
  for (QScrollArea* page : pages) page->hide();
  pages[index]->show();
  InfoStaticText->setText(Node->text(0));
  Image1->clear();
  Image1->setPixmap(ImageList16X16[NodeImages[index]]);
  restoreSpeedButton->setEnabled(false);
}

void TMainWindowForm::MuneTreeViewChange(QObject*, QTreeWidgetItem*) {}

void TMainWindowForm::MuneTreeViewAdvancedCustomDrawItem(QObject*, QTreeWidgetItem* Node,
                                                         QStyleOptionViewItem& Option) {
  const int index = AbsoluteIndex(MuneTreeView, Node);
  if (index == 0 || index == 5 || index == 7) Option.font.setBold(true);
}

void TMainWindowForm::ShowCurrentSettings() {
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  const GapParser sizes = settings.GetValueList("ContigFileAllocSize");
  ContigFileAllocSizeComboBox->clear();
  for (const std::string& size : sizes.Tokens) ContigFileAllocSizeComboBox->addItem(ToQt(size));
  ContigFileAllocSizeComboBox->setCurrentIndex(0);
  ContigFileAllocSizeComboBox->setEnabled(ContigFileAllocSizeCheckBox->isChecked());

  OPTIMIZATION_DATA data;
  ReadCurrentSettings(&data);

  const bool sizeSet = data.ContigFileAllocSize != VALUE_NOT_SET;
  ContigFileAllocSizeCheckBox->setChecked(sizeSet);
  ContigFileAllocSizeComboBox->setEnabled(sizeSet);
  if (sizeSet) {
    for (int i = 0; i < ContigFileAllocSizeComboBox->count(); ++i) {
      if (ClusterSize(FromQt(ContigFileAllocSizeComboBox->itemText(i))) == data.ContigFileAllocSize) {
        ContigFileAllocSizeComboBox->setCurrentIndex(i);
        break;
      }
    }
  }
  for (const FlagRow& row : FlagRows) (this->*row.Box)->setChecked((data.*row.Field == 1) != row.Inverted);
  for (const OverrideRow& row : OverrideRows) {
    const DWORD value = data.*row.Field;
    QCheckBox* box = this->*row.Box;
    TCSpinEdit* edit = this->*row.Edit;
    box->setChecked(value != VALUE_NOT_SET);
    edit->setEnabled(value != VALUE_NOT_SET);
    if (value != VALUE_NOT_SET) edit->SetValue(static_cast<int>(value / row.Unit));
  }
  StartMenuDelay_DELAYCSpinEdit->SetValue(static_cast<int>(data.MenuShowDelay));
  for (const TextRow& row : TextRows) (this->*row.Edit)->setText(ToQt(TextOf(data.*row.Field)));
  HiGroupCheckBox->setChecked(data.LegalNotice == 1);
  HiGroupEdit->setEnabled(data.LegalNotice == 1);
  TextHiGroupEdit->setEnabled(data.LegalNotice == 1);

  FillHistoryList();
  RememberLastValidTexts();
}

void TMainWindowForm::RememberLastValidTexts() {
  LastValidTexts.ApplicationTimeOut = ApplicationTimeOutValue_TIMEOUTCSpinEdit->Text();
  LastValidTexts.ServiceTimeOut = ServiceTimeOutValue_TIMEOUTCSpinEdit->Text();
  LastValidTexts.HungApplicationTimeOut = HungApplicationTimeOutValue_TIMEOUTCSpinEdit->Text();
  LastValidTexts.VUnitSize = VUnitSizeCSpinEdit->Text();
  LastValidTexts.VDefaultTimetoLiveSetting = VDefaultTimetoLiveSettingCSpinEdit->Text();
  LastValidTexts.VTCPIPWindowSize = VTCPIPWindowSizeCSpinEdit->Text();
}

// A setting shown with the text its edit already has raises no change event,
// so every edit remembers the text it shows from the start: help on an edit
// sets it back to that text, never to an empty or an earlier window's one.
void TMainWindowForm::RememberSpinTexts() {
  LastValidStartMenuDelay = StartMenuDelay_DELAYCSpinEdit->Text();
  LastValidSynchronizationTime = SynchronizationTimeCSpinEdit->Text();
  RememberLastValidTexts();
}

OPTIMIZATION_DATA TMainWindowForm::SettingsFromControls() {
  OPTIMIZATION_DATA data;
  data.ContigFileAllocSize = ContigFileAllocSizeCheckBox->isChecked()
                                 ? ClusterSize(FromQt(ContigFileAllocSizeComboBox->currentText()))
                                 : VALUE_NOT_SET;
  for (const FlagRow& row : FlagRows) data.*row.Field = (this->*row.Box)->isChecked() != row.Inverted ? 1 : 0;
  for (const OverrideRow& row : OverrideRows)
    data.*row.Field =
        (this->*row.Box)->isChecked() ? static_cast<DWORD>((this->*row.Edit)->Value()) * row.Unit : VALUE_NOT_SET;
  data.MenuShowDelay = static_cast<DWORD>(StartMenuDelay_DELAYCSpinEdit->Value());
  for (const TextRow& row : TextRows) data.*row.Field = FromQt((this->*row.Edit)->text());
  data.LegalNotice = HiGroupCheckBox->isChecked() ? 1 : 0;
  return data;
}

// The rows shown stay when each would be made again as it is (the local
// time of each worked out anew), so that after an Apply only the new
// snapshot's row is made; otherwise every row is made anew. New rows are made
// whole apart from the list and inserted in one call, since a row made in the
// list tells the view of each of its texts. Either way the list ends as a
// refill from nothing leaves it: no row selected or current.
void TMainWindowForm::FillHistoryList() {
  const QString applied = ToQt(UiText(u"TypeAction1Str"));
  const QString restored = ToQt(UiText(u"TypeAction2Str"));
  const size_t shown = static_cast<size_t>(HistoryListView->topLevelItemCount());
  bool keep = shown <= HistoryEvents.size();
  for (size_t i = 0; keep && i < shown; ++i) {
    const HISTORY_EVENT& event = HistoryEvents[i];
    const auto* row = dynamic_cast<const HistoryRow*>(HistoryListView->topLevelItem(static_cast<int>(i)));
    keep = row != nullptr && row->Shows(i + 1, HistoryTime(event.Time), event.Kind != 0 ? applied : restored);
  }
  const size_t first = keep ? shown : 0;
  std::vector<std::unique_ptr<QTreeWidgetItem>> made;
  made.reserve(HistoryEvents.size() - first);
  for (size_t i = first; i < HistoryEvents.size(); ++i) {
    const HISTORY_EVENT& event = HistoryEvents[i];
    made.push_back(std::make_unique<HistoryRow>(i + 1, HistoryTime(event.Time), event.Kind != 0 ? applied : restored));
  }
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(made.size()));
  for (std::unique_ptr<QTreeWidgetItem>& row : made) rows.append(row.release());
  if (keep) {
    // What emptying the list does besides deleting its rows.
    HistoryListView->selectionModel()->clear();
    HistoryListView->reset();
  } else {
    HistoryListView->clear();
  }
  HistoryListView->addTopLevelItems(rows);
  DelSpeedButton->setEnabled(!HistoryEvents.empty());
}

void TMainWindowForm::ContigFileAllocSizeCheckBoxClick(QObject*) {
  ContigFileAllocSizeComboBox->setEnabled(ContigFileAllocSizeCheckBox->isChecked());
}

void TMainWindowForm::SynchronizationTimeCheckBoxClick(QObject*) {
  SynchronizationTimeCSpinEdit->setEnabled(SynchronizationTimeCheckBox->isChecked());
}

void TMainWindowForm::EUnitSizeCheckBoxClick(QObject*) {
  VUnitSizeCSpinEdit->setEnabled(EUnitSizeCheckBox->isChecked());
}

void TMainWindowForm::VDefaultTimetoLiveSettingCheckBoxClick(QObject*) {
  VDefaultTimetoLiveSettingCSpinEdit->setEnabled(VDefaultTimetoLiveSettingCheckBox->isChecked());
}

void TMainWindowForm::ETCPIPWindowSizeCheckBoxClick(QObject*) {
  VTCPIPWindowSizeCSpinEdit->setEnabled(ETCPIPWindowSizeCheckBox->isChecked());
}

void TMainWindowForm::ServiceTimeOutValue_TIMEOUTCheckBoxClick(QObject*) {
  ServiceTimeOutValue_TIMEOUTCSpinEdit->setEnabled(ServiceTimeOutValue_TIMEOUTCheckBox->isChecked());
}

void TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCheckBoxClick(QObject*) {
  ApplicationTimeOutValue_TIMEOUTCSpinEdit->setEnabled(ApplicationTimeOutValue_TIMEOUTCheckBox->isChecked());
}

void TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCheckBoxClick(QObject*) {
  HungApplicationTimeOutValue_TIMEOUTCSpinEdit->setEnabled(HungApplicationTimeOutValue_TIMEOUTCheckBox->isChecked());
}

void TMainWindowForm::HiGroupCheckBoxClick(QObject*) {
  HiGroupEdit->setEnabled(HiGroupCheckBox->isChecked());
  TextHiGroupEdit->setEnabled(HiGroupCheckBox->isChecked());
}

void TMainWindowForm::CheckSpinEdit(TCSpinEdit* edit, std::string& remembered, int topic) {
  if (HelpMode) {
    EndHelpMode();
    edit->SetText(remembered);
    ShowHelpTopic(topic);
    return;
  }
  const std::string text = edit->Text();
  if (IsNumeric(text.c_str())) {
    remembered = text;
  } else {
    edit->SetText(remembered);
    MessageBeep(0xFFFFFFFF);
  }
}

void TMainWindowForm::StartMenuDelay_DELAYCSpinEditChange(QObject*) {
  CheckSpinEdit(StartMenuDelay_DELAYCSpinEdit, LastValidStartMenuDelay, 22);
}

void TMainWindowForm::SynchronizationTimeCSpinEditChange(QObject*) {
  CheckSpinEdit(SynchronizationTimeCSpinEdit, LastValidSynchronizationTime, 26);
}

void TMainWindowForm::VUnitSizeCSpinEditChange(QObject*) {
  CheckSpinEdit(VUnitSizeCSpinEdit, LastValidTexts.VUnitSize, 55);
}

void TMainWindowForm::VDefaultTimetoLiveSettingCSpinEditChange(QObject*) {
  CheckSpinEdit(VDefaultTimetoLiveSettingCSpinEdit, LastValidTexts.VDefaultTimetoLiveSetting, 56);
}

void TMainWindowForm::VTCPIPWindowSizeCSpinEditChange(QObject*) {
  CheckSpinEdit(VTCPIPWindowSizeCSpinEdit, LastValidTexts.VTCPIPWindowSize, 57);
}

void TMainWindowForm::ServiceTimeOutValue_TIMEOUTCSpinEditChange(QObject*) {
  CheckSpinEdit(ServiceTimeOutValue_TIMEOUTCSpinEdit, LastValidTexts.ServiceTimeOut, 35);
}

void TMainWindowForm::ApplicationTimeOutValue_TIMEOUTCSpinEditChange(QObject*) {
  CheckSpinEdit(ApplicationTimeOutValue_TIMEOUTCSpinEdit, LastValidTexts.ApplicationTimeOut, 36);
}

void TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTCSpinEditChange(QObject*) {
  CheckSpinEdit(HungApplicationTimeOutValue_TIMEOUTCSpinEdit, LastValidTexts.HungApplicationTimeOut, 37);
}

void TMainWindowForm::ContigFileAllocSizeComboBoxEnter(QObject*) {
  if (!HelpMode) return;
  EndHelpMode();
  ContigFileAllocSizeGroupBox->setFocus();
  // A click that brought the focus goes on to open the list; it is closed
  // again once that click is done.
  QMetaObject::invokeMethod(ContigFileAllocSizeComboBox, &QComboBox::hidePopup, Qt::QueuedConnection);
  ShowHelpTopic(23);
}

void TMainWindowForm::ContigFileAllocSizeComboBoxClick(QObject*) {
  if (!HelpMode) return;
  EndHelpMode();
  ShowHelpTopic(23);
}

void TMainWindowForm::ContigFileAllocSizeGroupBoxMouseMove(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (HelpMode) ContigFileAllocSizeGroupBox->setFocus();
}

void TMainWindowForm::ContigFileAllocSizeCheckBoxMouseDown(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                           int) {
  ContigFileAllocSizeComboBoxClick(Sender);
}

// ---------------------------------------------------------------------------
// Apply, Reset, the history and the tools

int TMainWindowForm::ShowBox(const std::string& text, const std::string& caption, UINT type) {
  return MessageBoxA(framework::HandleOf(this), text.c_str(), caption.c_str(), type);
}

void TMainWindowForm::ReportHistoryFailure(const std::string& what) {
  ShowBox(what + ", so no setting was changed.", "Velmora Error", MB_ICONERROR | MB_OK);
  ShowCurrentSettings();
}

// An unusable registry stops Apply and Restore before they store or change
// anything; the controls are not read back, since every read would fail too.
void TMainWindowForm::ReportRegistryFailure(const RegistryUnusable& failure) {
  ShowBox("The registry of this machine cannot be used (error " + std::to_string(failure.Code) +
              "), so nothing was stored or changed.",
          "Velmora Error", MB_ICONERROR | MB_OK);
}

void TMainWindowForm::SpeedButton1Click(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    return;
  }
  if (ShowBox(UiText(u"DAgreeSpeedButton1Str"), UiText(u"NAgreeSpeedButton1Str"), MB_ICONQUESTION | MB_OKCANCEL) !=
      IDOK)
    return;
  const OPTIMIZATION_DATA data = SettingsFromControls();
  std::string failure;
  try {
    BusyCursor busy(this);
    failure = HistoryFailure([&] { ApplySettings(data, HISTORY_KIND_OPTIMIZATION); });
    if (failure.empty()) ShowCurrentSettings();
  } catch (const RegistryUnusable& unusable) {
    ReportRegistryFailure(unusable);
    return;
  }
  if (!failure.empty()) {
    ReportHistoryFailure("The current settings could not be stored in the history (" + failure + ")");
    return;
  }
  if (ShowBox(UiText(u"DDoneSpeedButton1Str"), UiText(u"NDoneSpeedButton1Str"), MB_ICONINFORMATION | MB_YESNO) != IDYES)
    return;
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
  TOKEN_PRIVILEGES privileges{};
  LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
}

void TMainWindowForm::CancelSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    return;
  }
  if (ShowBox(UiText(u"DAgreeCancelSpeedButtonStr"), UiText(u"NAgreeCancelSpeedButtonStr"),
              MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return;
  ShowCurrentSettings();
  ShowBox(UiText(u"DDoneCancelSpeedButtonStr"), UiText(u"NDoneCancelSpeedButtonStr"), MB_ICONINFORMATION);
}

void TMainWindowForm::restoreSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(59);
    return;
  }
  const QList<QTreeWidgetItem*> selected = HistoryListView->selectedItems();
  if (selected.isEmpty()) return;
  if (ShowBox(UiText(u"DAgreeRestoreStr"), UiText(u"NAgreeRestoreStr"), MB_ICONQUESTION | MB_OKCANCEL) != IDOK) return;
  const int id = HistoryEvents[HistoryListView->indexOfTopLevelItem(selected.front())].RecordID;
  std::string failure;
  try {
    failure = HistoryFailure([id] { RestoreHistoryEvent(id); });
  } catch (const RegistryUnusable& unusable) {
    ReportRegistryFailure(unusable);
    return;
  }
  if (failure == NoHistoryEvent) {
    ReportHistoryFailure("The chosen history entry could not be read (" + failure + ")");
    return;
  }
  if (!failure.empty()) {
    ReportHistoryFailure("The current settings could not be stored in the history (" + failure + ")");
    return;
  }
  ShowBox(UiText(u"DRestoreStr"), UiText(u"NRestoreStr"), MB_ICONINFORMATION);
  ShowCurrentSettings();
}

void TMainWindowForm::DelSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(60);
    return;
  }
  if (ShowBox(UiText(u"DAgreeClearHistoryStr"), UiText(u"NAgreeClearHistoryStr"), MB_ICONQUESTION | MB_OKCANCEL) !=
      IDOK)
    return;
  ClearHistory();
  HistoryListView->clear();
  restoreSpeedButton->setEnabled(false);
  DelSpeedButton->setEnabled(false);
}

void TMainWindowForm::HistoryListViewClick(QObject*) {
  restoreSpeedButton->setEnabled(!HistoryListView->selectedItems().isEmpty());
}

void TMainWindowForm::ReportToolStart(bool started) {
  if (!started) ShowBox(UiText(u"DNotFindProgram"), UiText(u"NNotFindProgram"), MB_ICONINFORMATION);
}

void TMainWindowForm::RunTool(bool (*launcher)(), int topic) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(topic);
    return;
  }
  ReportToolStart(launcher());
}

void TMainWindowForm::SFCSpeedButtonClick(QObject*) {
  // Its topic was shown when the mouse went down.
  if (HelpMode) {
    EndHelpMode();
    return;
  }
  ReportToolStart(RunSfcScan());
}

void TMainWindowForm::MSCONFIGSpeedButtonClick(QObject*) { RunTool(RunMsconfig, 39); }
void TMainWindowForm::DefragmentSpeedButtonClick(QObject*) { RunTool(RunDefragmenter, 40); }
void TMainWindowForm::NtBackupSpeedButtonClick(QObject*) { RunTool(RunNtBackup, 41); }
void TMainWindowForm::RegeditSpeedButtonClick(QObject*) { RunTool(RunRegistryEditor, 42); }
void TMainWindowForm::DevmenedgerSpeedButtonClick(QObject*) { RunTool(RunDeviceManager, 43); }
void TMainWindowForm::DiskSpeedButtonClick(QObject*) { RunTool(RunDiskManagement, 44); }
void TMainWindowForm::DRXDSpeedButtonClick(QObject*) { RunTool(RunDxDiag, 45); }
void TMainWindowForm::UserMSpeedButtonClick(QObject*) { RunTool(RunLocalUsers, 46); }
void TMainWindowForm::WindowsUpdateSpeedButtonClick(QObject*) { RunTool(RunWindowsUpdate, 47); }
void TMainWindowForm::SevicesGrpeditSpeedButtonClick(QObject*) { RunTool(RunServices, 48); }
void TMainWindowForm::GpeditSpeedButtonClick(QObject*) { RunTool(RunGroupPolicy, 49); }

void TMainWindowForm::DisableHideSpeedButtonClick(QObject*) {
  if (HelpMode) {
    EndHelpMode();
    ShowHelpTopic(61);
    return;
  }
  if (ShowHiddenComponents())
    ShowBox(UiText(u"DClearSysocInfStr"), UiText(u"NClearSysocInfStr"), MB_ICONINFORMATION);
  else
    ShowBox(UiText(u"DNotFindProgram"), UiText(u"NNotFindProgram"), MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// The context-help mode

void TMainWindowForm::ShowHelpTopic(int topic) { FormHelp->ShowTopic(static_cast<unsigned>(topic), 0, 0); }

void TMainWindowForm::EndHelpMode() {
  Screen->SetCursor(crDefault);
  HelpMode = false;
}

void TMainWindowForm::HelpTopicMouseDown(int topic) {
  if (!HelpMode) return;
  EndHelpMode();
  ShowHelpTopic(topic);
}

void TMainWindowForm::SpeedButton2Click(QObject*) {
  if (HelpMode) {
    EndHelpMode();
  } else {
    HelpMode = true;
    Screen->SetCursor(crHelp);
  }
}

void TMainWindowForm::MuneTreeViewClick(QObject*) {
  if (!HelpMode) return;
  int node = HelpNodeIndex;
  if (node == -1) node = AbsoluteIndex(MuneTreeView, MuneTreeView->currentItem());
  if (node >= 0 && node < PageCount) ShowHelpTopic(node + 3);
  EndHelpMode();
  HelpNodeIndex = -1;
}

// The three action buttons show their topic on mouse-down and leave the mode
// on for their click, which then only ends it.
void TMainWindowForm::SpeedButton1MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (HelpMode) ShowHelpTopic(1);
}

void TMainWindowForm::CancelSpeedButtonMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (HelpMode) ShowHelpTopic(2);
}

void TMainWindowForm::SFCSpeedButtonMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (HelpMode) ShowHelpTopic(38);
}

void TMainWindowForm::InfoStaticTextMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(-1);
}

void TMainWindowForm::NonCashCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(12);
}

void TMainWindowForm::NonWriteDriveCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(13);
}

void TMainWindowForm::NonUpdateDataCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(14);
}

void TMainWindowForm::AutomaticDellDllCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(15);
}

void TMainWindowForm::KerrnelResidentCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(16);
}

void TMainWindowForm::OptimizeDiskCacheSizeCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                             int) {
  HelpTopicMouseDown(17);
}

void TMainWindowForm::EnableLargeSystemCacheCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                              int) {
  HelpTopicMouseDown(18);
}

void TMainWindowForm::SpeedCDRomCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(19);
}

void TMainWindowForm::DisabelPerCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(20);
}

void TMainWindowForm::NonAnimateCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(21);
}

void TMainWindowForm::StartMenuDelay_DELAYCSpinEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                             int) {
  HelpTopicMouseDown(22);
}

void TMainWindowForm::EnableDVDCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(24);
}

void TMainWindowForm::CDAutoplay_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(25);
}

void TMainWindowForm::SynchronizationTimeCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(26);
}

void TMainWindowForm::SynchronizationTimeCSpinEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                            int) {
  HelpTopicMouseDown(26);
}

void TMainWindowForm::HiGroupEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(27);
}

void TMainWindowForm::UserEditMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(28);
}

void TMainWindowForm::SeparateProcessCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(29);
}

void TMainWindowForm::AutomaticallyRestartExplorerwhenCrashesCheckBoxMouseDown(QObject*, Qt::MouseButton,
                                                                               Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(30);
}

void TMainWindowForm::EnableClearPageFileatShutdownCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                     int, int) {
  HelpTopicMouseDown(31);
}

void TMainWindowForm::DefaultSeparateVDMCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(32);
}

void TMainWindowForm::AutoCloseHungApplications_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(33);
}

void TMainWindowForm::WindowsXPTracking_paramCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                               int) {
  HelpTopicMouseDown(34);
}

void TMainWindowForm::ServiceTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                   int, int) {
  HelpTopicMouseDown(35);
}

void TMainWindowForm::ApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(36);
}

void TMainWindowForm::HungApplicationTimeOutValue_TIMEOUTGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                           Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(37);
}

void TMainWindowForm::NameSpacPrintCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(50);
}

void TMainWindowForm::NameSpacWorkCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(51);
}

void TMainWindowForm::EnableMTUAutoDiscoveryCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                                              int) {
  HelpTopicMouseDown(52);
}

void TMainWindowForm::EnableSelectiveAcknowledgementSupportCheckBoxMouseDown(QObject*, Qt::MouseButton,
                                                                             Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(53);
}

void TMainWindowForm::EnableLargeTCPWindowSupportCheckBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                   int, int) {
  HelpTopicMouseDown(54);
}

void TMainWindowForm::ChangeMaximumTransmissionUnitSizeGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                         Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(55);
}

void TMainWindowForm::ChangetheDefaultTimetoLiveSettingGroupBoxMouseDown(QObject*, Qt::MouseButton,
                                                                         Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(56);
}

void TMainWindowForm::ChangetheWindowsTCPIPWindowSizeGroupBoxMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers,
                                                                       int, int) {
  HelpTopicMouseDown(57);
}

void TMainWindowForm::HistoryListViewMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  HelpTopicMouseDown(58);
}

// ---------------------------------------------------------------------------
// The help book, the About box and the product forms

void TMainWindowForm::MHelpNClick(QObject*) { FormHelpBig->ShowTopic(0, 600, 800); }

void TMainWindowForm::MAboutClick(QObject*) {
  TAboutForm dialog(this);
  dialog.exec();
}

void TMainWindowForm::ZoltEyeClick(QObject*) {
  TFormZoltEye dialog(this);
  dialog.exec();
}

void TMainWindowForm::ZoltSecurityClick(QObject*) {
  TZoltSecurityForm dialog(this);
  dialog.exec();
}

void TMainWindowForm::ZoltForumClick(QObject*) {
  TZoltForumForm dialog(this);
  dialog.exec();
}

// ---------------------------------------------------------------------------
// Languages

void TMainWindowForm::LoadLocalization() {
  try {
    Localization texts(ProgramFolder + "localization\\");
    texts.Load(CurrentLanguage);
    delete FormHelp;
    FormHelp = nullptr;
    delete FormHelpBig;
    FormHelpBig = nullptr;
    const std::string folder = ProgramFolder + "help\\";
    const std::string book = "Help_" + CurrentLanguage + ".htm";
    FormHelp = new TFormHelp(this, "#FEF2A0", folder.c_str(), book.c_str());
    FormHelpBig = new TFormHelpBig(this, "#FFFFFF", folder.c_str(), book.c_str());
    for (UiTextEntry& entry : UiTexts) entry.Text = texts.Translate(entry.Key);
    ShowTexts();
    FillHistoryList();
  } catch (...) {
    ShowBox("Error loading program files. Reinstalling the program can fix this error", "Velmora Error",
            MB_ICONERROR | MB_OK);
    ExitProcess(0);
  }
  update();
}

void TMainWindowForm::ShowTexts() {
  for (size_t column = 0; column < 3; ++column)
    HistoryListView->headerItem()->setText(static_cast<int>(column), ToQt(UiTexts[FirstColumnText - 1 + column].Text));
  for (size_t row = FirstCaptionText; row < FirstNodeText; ++row) {
    const UiTextEntry& entry = UiTexts[row - 1];
    const std::u16string_view key = entry.Key;
    const QString text = ToQt(entry.Text);
    if (key == u"HintDisableHideSpeedButtonStr") {
      DisableHideSpeedButton->setToolTip(text);
    } else if (key == u"ServiceTimeOutValue_TIMEOUTStaticTextStr") {
      for (QLabel* unit : {ServiceTimeOutValue_TIMEOUTStaticText, ApplicationTimeOutValue_TIMEOUTStaticText,
                           HungApplicationTimeOutValue_TIMEOUTStaticText, StartMenuDelay_DELAYMSStaticText})
        unit->setText(text);
    } else {
      SetCaption(this, QString::fromUtf16(key.data(), static_cast<qsizetype>(key.size() - 3)), text);
    }
  }
  for (size_t row = FirstNodeText; row < FirstMenuText; ++row)
    NodeAt(MuneTreeView, static_cast<int>(row - FirstNodeText))->setText(0, ToQt(UiTexts[row - 1].Text));
  // The top bar's title is the text of the node whose page is shown.
  if (const QTreeWidgetItem* node = MuneTreeView->currentItem()) InfoStaticText->setText(node->text(0));
  for (size_t row = FirstMenuText; row <= UiTexts.size(); ++row) {
    const std::u16string_view key = UiTexts[row - 1].Key;
    SetCaption(this, QString::fromUtf16(key.data(), static_cast<qsizetype>(key.size() - 3)),
               ToQt(UiTexts[row - 1].Text));
  }
}

void TMainWindowForm::ProcessLanguage(QObject* Sender) {
  // The menu has already moved the check mark; it follows the language that
  // is loaded instead.
  for (QAction* item : LanguageMenuItems) item->setChecked(LanguageNames[item->data().toInt()] == CurrentLanguage);
  CurrentLanguage = LanguageNames[static_cast<QAction*>(Sender)->data().toInt()];
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  settings.SetValue("CURRENT LOCALIZATION", CurrentLanguage);
  settings.Save();
  LoadLocalization();
  for (QAction* item : LanguageMenuItems) item->setChecked(LanguageNames[item->data().toInt()] == CurrentLanguage);
}
