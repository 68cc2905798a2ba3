#include "Fomhelp.h"

#include "BaseHtmlHelp/BaseHtmlHelp.h"

#include <framework/Dialogs.h>
#include <framework/Events.h>

#include <QEvent>
#include <QTextDocument>

TFormHelp* FormHelp = nullptr;

TFormHelp::TFormHelp(QWidget* owner, const char* colour, const char* folder, const char* fileName)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), PageColour(colour) {
  setupUi(this);
  // A page margin of 15 pixels, as the help pages expect of a browser, keeps
  // the text clear of the parts of the browser that lie outside the window.
  WebBrowser1->document()->setDocumentMargin(15);
  HelpBook = new BaseHtmlHelp(fileName, folder);
  OldBrowserWindowProc = [this](QObject* watched, QEvent* message) { return QWidget::eventFilter(watched, message); };
  WebBrowser1->viewport()->installEventFilter(this);
  framework::OnClick(this, [this](QObject* sender) { FormClick(sender); });
}

TFormHelp::~TFormHelp() { delete HelpBook; }

void TFormHelp::ShowTopic(unsigned topic, int height, int width) {
  const BaseHtmlHelp::IndexHelp* entry = HelpBook->MakeTopicPage(topic, 0, PageColour.c_str());
  if (entry == nullptr) return;
  if (height != 0 || width != 0)
    resize(width, height);
  else
    resize(entry->Width, entry->Height);
  POINT pointer;
  GetCursorPos(&pointer);
  move(pointer.x, pointer.y);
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
