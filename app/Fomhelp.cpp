#include "Fomhelp.h"

#include "BaseHtmlHelp/BaseHtmlHelp.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Events.h>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>

QPointer<TFormHelp> FormHelp;

TFormHelp::TFormHelp(QWidget* owner, const char* colour, const char* folder, const char* fileName)
    : TFormHelp(owner, colour, std::make_shared<BaseHtmlHelp>(fileName, folder)) {}

TFormHelp::TFormHelp(QWidget* owner, const char* colour, std::shared_ptr<BaseHtmlHelp> book)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      PageColour(colour),
      HelpBook(std::move(book)) {
  setupUi(this);
  framework::MarkForm(this);
  // A page margin of 15 pixels, as the help pages expect of a browser, keeps
  // the text clear of the parts of the browser that lie outside the window.
  WebBrowser1->document()->setDocumentMargin(15);
  OldBrowserWindowProc = [this](QObject* watched, QEvent* message) { return QWidget::eventFilter(watched, message); };
  WebBrowser1->viewport()->installEventFilter(this);
  framework::OnClick(this, [this](QObject* sender) { FormClick(sender); });
}

TFormHelp::~TFormHelp() = default;

void TFormHelp::ShowTopic(unsigned topic, int height, int width) {
  const BaseHtmlHelp::IndexHelp* entry = HelpBook->MakeTopicPage(topic, 0, PageColour.c_str());
  if (entry == nullptr) return;
  QSize size = height != 0 || width != 0 ? QSize(width, height) : QSize(entry->Width, entry->Height);
  POINT pointer;
  GetCursorPos(&pointer);
  // The popup stays whole on the screen under the pointer: at most the size
  // of its free area, and moved left and up where it would cross its edge.
  const QPoint place(pointer.x, pointer.y);
  const QScreen* screen = QGuiApplication::screenAt(place);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  size = size.expandedTo(QSize(1, 1)).boundedTo(area.size());
  resize(size);
  move(std::clamp(place.x(), area.left(), area.right() + 1 - size.width()),
       std::clamp(place.y(), area.top(), area.bottom() + 1 - size.height()));
  const StringXP<char> page = HelpBook->GetPagePath();
  WebBrowser1->Navigate(std::string(page.Buffer, page.Length));
  // Placed at -4, -14 and this much larger, the browser's border lies outside
  // the window on every side.
  WebBrowser1->resize(this->width() + 12, this->height() + 28);
  show();
  activateWindow();
}

void TFormHelp::FormDeactivate(QObject*) { hide(); }

void TFormHelp::FormClick(QObject*) { hide(); }

bool TFormHelp::event(QEvent* message) {
  if (message->type() == QEvent::WindowDeactivate) FormDeactivate(this);
  return QWidget::event(message);
}

bool TFormHelp::eventFilter(QObject* watched, QEvent* message) {
  if (watched == WebBrowser1->viewport()) return BrowserWindowProc(watched, message);
  return QWidget::eventFilter(watched, message);
}

bool TFormHelp::BrowserWindowProc(QObject* watched, QEvent* message) {
  if (message->type() == QEvent::MouseButtonPress && !KeepOnClick) hide();
  return OldBrowserWindowProc(watched, message);
}
