// The help viewer: the help book topic by topic in the book's own frame, with
// links between topics, web links sent to the system's browser, and a
// Back/Next history.
#pragma once

#include "ui_Bighelp.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class BaseHtmlHelp;

class TFormHelpBig : public QMainWindow, public Ui::TFormHelpBig {
  Q_OBJECT
 public:
  // Reads the help book folder + fileName; a book that cannot be built
  // throws (std::out_of_range) and no window is left.
  TFormHelpBig(QWidget* owner, const char* colour, const char* folder, const char* fileName);
  // Shows a book already read, which the help popup may share; a null one
  // is replaced in HelpBook before the first topic is shown.
  TFormHelpBig(QWidget* owner, const char* colour, std::shared_ptr<BaseHtmlHelp> book);
  ~TFormHelpBig() override;

  // height not 0: a fresh opening with that size and a new history.
  void ShowTopic(unsigned topic, int height, int width);

  void HelpBrouserBeforeNavigate2(QObject* sender, const std::string& url, bool& cancel);
  void Button1Click(QObject* sender);
  void Button2Click(QObject* sender);
  void ContentClick(QObject* sender);
  void FormShow(QObject* sender);
  void ExitClick(QObject* sender);
  void BitBtn1Click(QObject* sender);
  void AboutClick(QObject* sender);

  std::string PageColour;
  // Shared with the help popup of the same language.
  std::shared_ptr<BaseHtmlHelp> HelpBook;
  std::vector<int> TopicHistory;
  int HistoryIndex = 0;
  // Kept at 0; nothing reads it.
  int Reserved = 0;
  // The browser's next navigation is the viewer's own and is let through.
  bool PassNextNavigation = false;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Back and Next each act on their tool button and their hidden button.
  void EnableBack(bool enabled);
  void EnableNext(bool enabled);
  // A step to topic after the one shown: what follows it is dropped.
  void RecordStep(int topic);
  // Sizes the outer frame to FrameSize with its top-left corner at the
  // screen's, as far as the window manager's frame is known.
  void PlaceFrame();

  // The outer frame's size: a fresh opening's, then the one the user gives it.
  QSize FrameSize;
  // The frame's margins when the frame was last placed.
  QMargins PlacedMargins;
  // Places the frame again once the window manager has framed the window.
  QPointer<QObject> FrameWatch;
};

// Null until the first language load, and again once the viewer is gone.
extern QPointer<TFormHelpBig> FormHelpBig;
