// The About box: the product picture, name, version and copyright, with the
// maker's mail and web addresses as links.
#pragma once

#include "ui_About.h"

#include <QDialog>

class TAboutForm : public QDialog, public Ui::TAboutForm {
  Q_OBJECT
 public:
  // Centred on its owner, the main window.
  explicit TAboutForm(QWidget* owner);

  void OKButtonClick(QObject* Sender);
  // Opens the maker's web site through the shell.
  void StaticText2Click(QObject* Sender);
  // Opens a mail to the maker through the shell.
  void StaticText6Click(QObject* Sender);
};
