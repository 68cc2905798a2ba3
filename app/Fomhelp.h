// The help popup: one topic of the help book at the mouse pointer, gone at
// the next click or when another window is activated.
#pragma once

#include "ui_Fomhelp.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class BaseHtmlHelp;

class TFormHelp : public QWidget, public Ui::TFormHelp {
  Q_OBJECT
 public:
  // Reads the help book folder + fileName; a book that cannot be built
  // throws (std::out_of_range) and no window is left.
  TFormHelp(QWidget* owner, const char* colour, const char* folder, const char* fileName);
  // Shows a book already read, which the help viewer may share; a null one
  // is replaced in HelpBook before the first topic is shown.
  TFormHelp(QWidget* owner, const char* colour, std::shared_ptr<BaseHtmlHelp> book);
  ~TFormHelp() override;

  // height = width = 0: the topic's own size from its marker.
  void ShowTopic(unsigned topic, int height, int width);

  void FormDeactivate(QObject* sender);
  void FormClick(QObject* sender);

  std::string PageColour;
  // Shared with the help viewer of the same language.
  std::shared_ptr<BaseHtmlHelp> HelpBook;
  // While false, a click into the browser hides the popup.
  bool KeepOnClick = false;
  // The browser's own handling of the events that reach its page.
  std::function<bool(QObject* watched, QEvent* message)> OldBrowserWindowProc;

 protected:
  bool event(QEvent* message) override;
  bool eventFilter(QObject* watched, QEvent* message) override;

 private:
  // Stands in the browser's window procedure: sees every event of its page
  // first and passes each one on.
  bool BrowserWindowProc(QObject* watched, QEvent* message);
};

// Null until the first language load, and again once the popup is gone.
extern QPointer<TFormHelp> FormHelp;
