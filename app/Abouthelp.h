// The help viewer's About box: its name, version and maker, with a link to
// the maker's web site.
#pragma once

#include "ui_Abouthelp.h"

#include <QDialog>
#include <QPointer>

class TFormHelpAbout : public QDialog, public Ui::TFormHelpAbout {
  Q_OBJECT
 public:
  explicit TFormHelpAbout(QWidget* owner);

  void StaticText1Click(QObject* sender);
  void OKClick(QObject* sender);
};

// The viewer's About box while it is shown, null when there is none.
extern QPointer<TFormHelpAbout> FormHelpAbout;
