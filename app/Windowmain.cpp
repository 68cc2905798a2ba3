// The main window's construction with the wiring of its handlers, its start,
// showing and end, and the menu commands that open other windows.
#include "Windowmain.h"

#include "About.h"
#include "Bighelp.h"
#include "Fomhelp.h"
#include "Pictures.h"
#include "StartupReads.h"
#include "UiTexts.h"
#include "WindowFrame.h"
#include "WindowmainTopics.h"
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
#include <framework/MenuBarKeys.h>
#include <framework/Png.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <windows.h>

#include <algorithm>
#include <functional>

// Starts null; WinMain passes it to the application's CreateForm, and it is the only main window
// the program makes.
TMainWindowForm* MainWindowForm = nullptr;

namespace {

// The outer frame's size in pixels when the settings file names no Width or Height. The tree
// pane's split below is also measured from this width.
constexpr int DefaultWidth = 741;
constexpr int DefaultHeight = 528;

// Pictures of the top bar and the menus in ImageList16X16.
constexpr int HelpModeImage = 9;
constexpr int ApplyImage = 10;
constexpr int ResetImage = 11;
constexpr int HelpBookImage = 12;
constexpr int ZoltSecurityImage = 13;
constexpr int ZoltEyeImage = 14;

}  // namespace

// The order matters: the Components table and the pictures must exist before ConnectHandlers and
// the icon lines use them. The spin texts are remembered before any Change handler is connected.
TMainWindowForm::TMainWindowForm(QWidget* owner) : QMainWindow(owner) {
  setupUi(this);
  // Only named children go in the table. FormControl looks them up by that name, so a control
  // renamed in the form description shows up as a FormDefect rather than a null pointer.
  for (QObject* component : findChildren<QObject*>())
    if (!component->objectName().isEmpty()) Components.insert(component->objectName(), component);
  // ImageList16X16[i] is pictures::Small(i). The fixed picture indexes above, up to 14, need
  // SmallCount to be at least 15.
  for (int i = 0; i < pictures::SmallCount; ++i)
    ImageList16X16.push_back(QPixmap::fromImage(framework::PngResource(pictures::Small(i))));
  Image2->setPixmap(QPixmap::fromImage(framework::JpegResource(pictures::Banner())));

  // The lookup runs before this window takes its title, so it can only find another window. The
  // process then ends quietly with 0, before anything is shown.
  if (FindWindowA("TMainWindowForm", "Velmora") != nullptr) ExitProcess(0);
  setWindowTitle(QStringLiteral("Velmora"));
  HelpMode = false;
  HelpNodeIndex = -1;
  FormHelp = nullptr;
  FormHelpBig = nullptr;
  InitHistory(&HistoryEvents);
  // The pages fill their panel through the form's layout.
  MuneTreeView->expandAll();

  // Node i, counted over the whole expanded tree, gets the picture that NodeImages[i] names.
  for (int i = 0; i < PageCount; ++i) NodeAt(MuneTreeView, i)->setIcon(0, ImageList16X16[NodeImages[i]]);
  SpeedButton2->setIcon(ImageList16X16[HelpModeImage]);
  SpeedButton1->setIcon(ImageList16X16[ApplyImage]);
  CancelSpeedButton->setIcon(ImageList16X16[ResetImage]);
  MHelpN->setIcon(ImageList16X16[HelpBookImage]);
  ZoltSecurity->setIcon(ImageList16X16[ZoltSecurityImage]);
  ZoltEye->setIcon(ImageList16X16[ZoltEyeImage]);
  // Widths in pixels of the number, date and action columns of the history list.
  HistoryListView->setColumnWidth(0, 45);
  HistoryListView->setColumnWidth(1, 250);
  HistoryListView->setColumnWidth(2, 200);
  Splitter1->setStretchFactor(1, 1);
  // The tree pane starts at 191 pixels and the pages take the rest of 741. Stretch factor 1 on the
  // second pane gives every later resize to the pages alone.
  Splitter1->setSizes({191, DefaultWidth - 191});
  // Every page starts hidden.
  for (QScrollArea* page : {SystemSpeedScrollBox, SettingsScrollBox, SafetyScrollBox, UtilitesScrollBox, InetScrollBox,
                            NetScrollBox, HistoryScrollBox, ListHistoryScrollBox})
    page->hide();
  RememberSpinTexts();
  ConnectHandlers();
  new framework::MenuBarKeys(MainMenu);
}

// The two language vectors are globals that hold this window's actions. They are emptied so that
// no pointer into a destroyed window stays behind.
TMainWindowForm::~TMainWindowForm() {
  // The language items and the help windows go with the window, their owner.
  LanguageNames.clear();
  LanguageMenuItems.clear();
}

void TMainWindowForm::ConnectHandlers() {
  using Form = TMainWindowForm;
  // A signal of sender runs the handler with sender as the Sender.
  const auto bind = [this](auto* sender, auto signal, void (Form::*handler)(QObject*)) {
    // The signal's own arguments, such as a check box's new state, are dropped. The handler gets
    // only the sender and reads the control itself.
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
  // The tree's selection model is replaced by one that first asks MuneTreeViewChanging. allow
  // starts true, so a handler that leaves it untouched lets the change through.
  auto* selection =
      new framework::GuardedSelection(MuneTreeView->model(), MuneTreeView, [this](const QModelIndex& index) {
        bool allow = true;
        framework::Handler([&] { MuneTreeViewChanging(MuneTreeView, MuneTreeView->itemFromIndex(index), allow); })();
        return allow;
      });
  MuneTreeView->setSelectionModel(selection);
  // Qt does not delete a replaced selection model, so the plain one is deleted here once the new
  // one is in place.
  delete plainSelection;
  connect(selection, &QItemSelectionModel::currentChanged, this,
          framework::Handler([this](const QModelIndex& index, auto&&) {
            MuneTreeViewChange(MuneTreeView, MuneTreeView->itemFromIndex(index));
          }));
  click(MuneTreeView, &Form::MuneTreeViewClick);

  // toggled also fires when code sets a box, so setting a box from the registry runs its handler
  // as a click would.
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

  bind(SpeedButton1, &QAbstractButton::clicked, &Form::SpeedButton1Click);
  bind(CancelSpeedButton, &QAbstractButton::clicked, &Form::CancelSpeedButtonClick);
  new framework::ListClick(HistoryListView, [this] { HistoryListViewClick(HistoryListView); });
  bind(SFCSpeedButton, &QAbstractButton::clicked, &Form::SFCSpeedButtonClick);

  bind(SpeedButton2, &QAbstractButton::clicked, &Form::SpeedButton2Click);
  // The menu item and the top-bar button share one handler and differ only in the Sender.
  bind(MWhatisit, &QAction::triggered, &Form::SpeedButton2Click);
  // Every control that shows a help topic, and the other handlers of the
  // events that show them.
  for (const HelpTopicRow& row : topics::Rows) {
    // A row that names a missing control, or one of the wrong kind, throws FormDefect out of the
    // constructor. For Change rows, the control must be a TCSpinEdit.
    QWidget* control = FormControl<QWidget>(row.Control);
    switch (row.Event) {
      case HelpEvent::MouseDown:
        mouseDown(control, std::get<HelpTopicRow::Mouse>(row.Handler));
        break;
      case HelpEvent::Click:
        // Buttons use their clicked signal, so keyboard presses count as clicks too. Other
        // controls get the framework's mouse click.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
          bind(button, &QAbstractButton::clicked, std::get<HelpTopicRow::Notify>(row.Handler));
        else
          click(control, std::get<HelpTopicRow::Notify>(row.Handler));
        break;
      case HelpEvent::Change:
        bind(FormControl<TCSpinEdit>(row.Control), &TCSpinEdit::Change, std::get<HelpTopicRow::Notify>(row.Handler));
        break;
      case HelpEvent::Enter:
        framework::OnEnter(control, std::bind_front(std::get<HelpTopicRow::Notify>(row.Handler), this));
        break;
    }
  }
  // The help mode gives the cluster-size group the focus; a group box that
  // may not take it hands it on to its override box. Clicks may give it the
  // focus, the Tab key still passes it by.
  ContigFileAllocSizeGroupBox->setFocusPolicy(Qt::ClickFocus);
  framework::OnMouseMove(ContigFileAllocSizeGroupBox,
                         std::bind_front(&Form::ContigFileAllocSizeGroupBoxMouseMove, this));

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
  // A Windows that is not of the NT family gets a message box, and the process ends before any
  // setting is read.
  GetVersionExA(&version);
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    MessageBoxA(nullptr, "This application must be run only on Windows NT and higher (XP/2000/2003)", "Velmora Message",
                MB_OK);
    ExitProcess(0);
  }
  // The language is read before the startup reads begin, since they take it to choose the help
  // book. The menu is built before the texts are loaded.
  CurrentLanguage = SIniFileClass(ProgramFolder + "Velmora.ini").GetValue("CURRENT LOCALIZATION");
  StartupReads reads(&ReadHelpBook, CurrentLanguage);
  BuildLanguageMenu();
  LoadLocalization(reads.Book());
  ShowCurrentSettings(reads.Settings());
}

namespace {

// The start of an edge of extent pixels that lies within the stretch of
// length pixels from low on, as near the wanted start as may be; at low when
// the edge is longer than the stretch.
int WithinArea(int wanted, int low, int length, int extent) {
  // Example: wanted 1900, low 0, length 1920, extent 741 gives min(1900, 1179) = 1179. An extent
  // of 2000 gives max(0, -80) = 0.
  return std::max(low, std::min(wanted, low + length - extent));
}

}  // namespace

void TMainWindowForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // FormShow runs on the first show only; a later show, after being hidden for example, keeps the
  // frame as the user left it.
  if (Shown) return;
  Shown = true;
  framework::Handler([this] { FormShow(this); })();
}

void TMainWindowForm::FormShow(QObject*) {
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  int width = settings.GetIntValue("Width");
  int height = DefaultHeight;
  // -1 marks a value the settings file lacks. Height is read only when Width is there, and a
  // missing Height resets both: Width 900 with no Height gives 741 by 528.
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
  // Left is read only when Top is there. If either is missing, or is a stored -1, the frame is
  // centred.
  const int left = top == -1 ? -1 : settings.GetIntValue("Left");
  if (left == -1)
    WantedFramePlace.reset();
  else
    WantedFramePlace = QPoint(left, top);
  // This is taken once, before PlaceFrame lowers the client minimum by the border. Each later
  // placement subtracts from this same value, so the subtractions do not pile up.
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
  // A saved place that lies on no attached screen falls back to the window's current screen.
  QScreen* display = WantedFramePlace ? QGuiApplication::screenAt(*WantedFramePlace) : nullptr;
  const QRect area = (display != nullptr ? display : screen())->availableGeometry();
  // Qt sizes and places the client area, the settings file the outer frame;
  // the minimum size is the frame's too.
  PlacedMargins = FrameMargins(*this);
  const QSize border(PlacedMargins.left() + PlacedMargins.right(), PlacedMargins.top() + PlacedMargins.bottom());
  setMinimumSize(MinimumFrameSize - border);
  // First the wanted size is cut to the area, then raised to the minimum, so the minimum wins.
  // Example: 2000 by 528 in a 1920 by 1040 area with minimum 600 by 400 gives 1920 by 528.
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
  // setGeometry takes the client area, so the margins come off the outer frame.
  setGeometry(frame.marginsRemoved(PlacedMargins));
}

void TMainWindowForm::closeEvent(QCloseEvent* event) {
  TCloseAction action = caHide;
  framework::Handler([&] { FormClose(this, action); })();
  // Only caNone keeps the window open; every other action accepts the close.
  if (action == caNone)
    event->ignore();
  else
    event->accept();
}

void TMainWindowForm::FormClose(QObject*, TCloseAction& Action) {
  Action = caHide;
  // A minimized, maximized or full-screen window stores nothing. The file keeps the last normal
  // frame.
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  // The outer frame is saved, which is the size and place that FormShow reads back.
  const QRect frame = geometry().marginsAdded(FrameMargins(*this));
  SIniFileClass settings(ProgramFolder + "Velmora.ini");
  settings.SetIntValue("Width", frame.width());
  settings.SetIntValue("Height", frame.height());
  settings.SetIntValue("Top", frame.top());
  settings.SetIntValue("Left", frame.left());
  settings.Save();
}

// This goes through closeEvent, so the frame is saved just as on any other close.
void TMainWindowForm::MExitClick(QObject*) { close(); }

int TMainWindowForm::ShowBox(const std::string& text, const std::string& caption, UINT type) {
  // The window owns the box, which is modal to it. The return value is MessageBoxA's result, the
  // button pressed.
  return MessageBoxA(framework::HandleOf(this), text.c_str(), caption.c_str(), type);
}

// ---------------------------------------------------------------------------
// The help book, the About box and the product forms

void TMainWindowForm::MHelpNClick(QObject*) { FormHelpBig->ShowTopic(0, 600, 800); }

void TMainWindowForm::MAboutClick(QObject*) {
  // Each dialog lives on the stack, runs modally and is destroyed when exec returns.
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
