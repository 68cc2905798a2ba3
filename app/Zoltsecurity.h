// The ZoltSecurity product form: its picture links to the maker's products
// page.
#pragma once

#include "ui_Zoltsecurity.h"

#include <QDialog>

class TZoltSecurityForm : public QDialog, public Ui::TZoltSecurityForm {
  Q_OBJECT
 public:
  // Centred on the desktop.
  explicit TZoltSecurityForm(QWidget* owner);

  void OKButtonClick(QObject* Sender);
  // Opens the maker's products page through the shell.
  void Image1Click(QObject* Sender);
};
