#include "Bighelp.h"

#include "Abouthelp.h"
#include "BaseHtmlHelp/BaseHtmlHelp.h"
#include "Pictures.h"
#include "WindowFrame.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/MenuBarKeys.h>
#include <framework/Png.h>

#include <windows.h>

#include <QShowEvent>
#include <QTextDocument>

#include <cctype>

QPointer<TFormHelpBig> FormHelpBig;

namespace {

// A topic link ends with the topic's number in four characters: leading
// blanks are skipped and the digits up to the first other character read; no
// digits give 0.
int TopicOfLink(const std::string& url) {
  size_t at = url.size() < 4 ? 0 : url.size() - 4;
  while (at < url.size() && std::isspace(static_cast<unsigned char>(url[at]))) ++at;
  int topic = 0;
  for (; at < url.size() && std::isdigit(static_cast<unsigned char>(url[at])); ++at) topic = topic * 10 + (url[at] - '0');
  return topic;
}

}  // namespace

TFormHelpBig::TFormHelpBig(QWidget* owner, const char* colour, const char* folder, const char* fileName)
    : TFormHelpBig(owner, colour, std::make_shared<BaseHtmlHelp>(fileName, folder)) {}

TFormHelpBig::TFormHelpBig(QWidget* owner, const char* colour, std::shared_ptr<BaseHtmlHelp> book)
    : QMainWindow(owner), PageColour(colour), HelpBook(std::move(book)) {
  setupUi(this);
  framework::MarkForm(this);
  ToolButton1->setIcon(QPixmap::fromImage(framework::PngResource(pictures::HelpBack())));
  ToolButton2->setIcon(QPixmap::fromImage(framework::PngResource(pictures::HelpNext())));
  ToolButton3->setIcon(QPixmap::fromImage(framework::PngResource(pictures::HelpContent())));
  HelpBrouser->document()->setDocumentMargin(10);
  new framework::MenuBarKeys(MainMenu1);

  HelpBrouser->BeforeNavigate2 = framework::Handler(
      [this](QObject* sender, const std::string& url, bool& cancel) { HelpBrouserBeforeNavigate2(sender, url, cancel); });
  connect(ToolButton1, &QToolButton::clicked, this, framework::Handler([this](bool) { Button1Click(ToolButton1); }));
  connect(Button1, &QPushButton::clicked, this, framework::Handler([this](bool) { Button1Click(Button1); }));
  connect(ToolButton2, &QToolButton::clicked, this, framework::Handler([this](bool) { Button2Click(ToolButton2); }));
  connect(Button2, &QPushButton::clicked, this, framework::Handler([this](bool) { Button2Click(Button2); }));
  connect(ToolButton3, &QToolButton::clicked, this, framework::Handler([this](bool) { ContentClick(ToolButton3); }));
  connect(Content, &QAction::triggered, this, framework::Handler([this](bool) { ContentClick(Content); }));
  connect(Exit, &QAction::triggered, this, framework::Handler([this](bool) { ExitClick(Exit); }));
  connect(About, &QAction::triggered, this, framework::Handler([this](bool) { AboutClick(About); }));
}

TFormHelpBig::~TFormHelpBig() = default;

void TFormHelpBig::ShowTopic(unsigned topic, int height, int width) {
  if (height != 0) {
    hide();
    TopicHistory = {static_cast<int>(topic)};
    HistoryIndex = 0;
    FrameSize = QSize(width, height);
    EnableNext(false);
    EnableBack(true);
  } else {
    FrameSize = geometry().marginsAdded(FrameMargins(*this)).size();
  }
  PassNextNavigation = true;
  PlaceFrame();
  if (HelpBook->MakeTopicPage(topic, 1, PageColour.c_str()) == nullptr) return;
  // The browser fills the client area through the window's layout, so it
  // follows the window's size by itself.
  const StringXP<char> page = HelpBook->GetPagePath();
  HelpBrouser->Navigate(std::string(page.Buffer, page.Length));
  show();
  raise();
  activateWindow();
  // A window manager frames the window only once it maps it: the frame is
  // placed again as soon as its size is known.
  if (QWindow* window = windowHandle(); window != nullptr && PlacedMargins.isNull() && FrameWatch.isNull())
    FrameWatch = new WindowWatch(window, [this] {
      if (FrameMargins(*this) == PlacedMargins) return false;
      framework::Handler([this] { PlaceFrame(); })();
      // Gone only later: the next opening may want a watch of its own.
      FrameWatch = nullptr;
      return true;
    });
}

void TFormHelpBig::PlaceFrame() {
  // Qt sizes and places the client area, the form the outer frame.
  PlacedMargins = FrameMargins(*this);
  setGeometry(QRect(QPoint(0, 0), FrameSize).marginsRemoved(PlacedMargins));
}

void TFormHelpBig::HelpBrouserBeforeNavigate2(QObject*, const std::string& url, bool& cancel) {
  if (PassNextNavigation) {
    PassNextNavigation = false;
    return;
  }
  if (url.empty()) return;
  // Only a web address goes to the shell: a local path may hold "http://"
  // further on, and the shell would start the program it names.
  std::string scheme = url.substr(0, 7);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "http://") {
    ShellExecuteA(framework::HandleOf(this), "open", url.c_str(), nullptr, nullptr, SW_SHOW);
    cancel = true;
    return;
  }
  const int topic = TopicOfLink(url);
  ShowTopic(static_cast<unsigned>(topic), 0, 0);
  RecordStep(topic);
  cancel = true;
}

void TFormHelpBig::ContentClick(QObject*) {
  RecordStep(0);
  ShowTopic(0, 0, 0);
}

void TFormHelpBig::Button1Click(QObject*) {
  if (HistoryIndex == 1) EnableBack(false);
  EnableNext(true);
  --HistoryIndex;
  ShowTopic(static_cast<unsigned>(TopicHistory[static_cast<size_t>(HistoryIndex)]), 0, 0);
}

void TFormHelpBig::Button2Click(QObject*) {
  if (HistoryIndex == static_cast<int>(TopicHistory.size()) - 2) EnableNext(false);
  EnableBack(true);
  ++HistoryIndex;
  ShowTopic(static_cast<unsigned>(TopicHistory[static_cast<size_t>(HistoryIndex)]), 0, 0);
}

void TFormHelpBig::FormShow(QObject*) {
  EnableBack(false);
  EnableNext(false);
}

void TFormHelpBig::ExitClick(QObject*) { close(); }

void TFormHelpBig::BitBtn1Click(QObject*) { close(); }

void TFormHelpBig::AboutClick(QObject*) {
  TFormHelpAbout dialog(this);
  FormHelpAbout = &dialog;
  dialog.exec();
}

void TFormHelpBig::showEvent(QShowEvent* event) {
  // Only the window's own showing counts, not the window system's showing
  // of it again, as after it was minimised.
  if (!event->spontaneous()) FormShow(this);
  QMainWindow::showEvent(event);
}

void TFormHelpBig::EnableBack(bool enabled) {
  ToolButton1->setEnabled(enabled);
  Button1->setEnabled(enabled);
}

void TFormHelpBig::EnableNext(bool enabled) {
  ToolButton2->setEnabled(enabled);
  Button2->setEnabled(enabled);
}

void TFormHelpBig::RecordStep(int topic) {
  const bool wasLast = HistoryIndex == static_cast<int>(TopicHistory.size()) - 1;
  ++HistoryIndex;
  if (wasLast) {
    TopicHistory.push_back(topic);
  } else {
    TopicHistory.resize(static_cast<size_t>(HistoryIndex) + 1);
    TopicHistory[static_cast<size_t>(HistoryIndex)] = topic;
  }
  EnableNext(false);
  EnableBack(true);
}
