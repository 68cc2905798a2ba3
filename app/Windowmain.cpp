// The main window's construction with the wiring of its handlers, its start,
// showing and end, and the menu commands that open other windows.
#include "Windowmain.h"

#include "About.h"
#include "Bighelp.h"
#include "Fomhelp.h"
#include "WindowFrame.h"
#include "WindowmainTree.h"
#include "Zolteye.h"
#include "Zoltforum.h"
#include "Zoltsecurity.h"

#include "ErrorLog/ErrorLog.h"
#include "History.h"
#include "SIniFile/SIniFile.h"

#include <framework/Application.h>
#include <framework/Events.h>
#include <framework/ItemViewEvents.h>
#include <framework/Jpeg.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <windows.h>

#include <algorithm>
#include <functional>

TMainWindowForm* MainWindowForm = nullptr;

namespace {

constexpr int DefaultWidth = 741;
constexpr int DefaultHeight = 528;

// Pictures of the top bar and the menus in ImageList16X16.
constexpr int HelpModeImage = 9;
constexpr int ApplyImage = 10;
constexpr int ResetImage = 11;
constexpr int HelpBookImage = 12;
constexpr int ZoltSecurityImage = 13;
constexpr int ZoltEyeImage = 14;
constexpr int ImageCount = 15;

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
      new framework::NodeDrawing(MuneTreeView, [this](QStyleOptionViewItem& option, const QModelIndex& index) {
        MuneTreeViewAdvancedCustomDrawItem(MuneTreeView, MuneTreeView->itemFromIndex(index), option);
      }));
  QItemSelectionModel* plainSelection = MuneTreeView->selectionModel();
  auto* selection =
      new framework::GuardedSelection(MuneTreeView->model(), MuneTreeView, [this](const QModelIndex& index) {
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
  new framework::ListClick(HistoryListView, [this] { HistoryListViewClick(HistoryListView); });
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

int TMainWindowForm::ShowBox(const std::string& text, const std::string& caption, UINT type) {
  return MessageBoxA(framework::HandleOf(this), text.c_str(), caption.c_str(), type);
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
