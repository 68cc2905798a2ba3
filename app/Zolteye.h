// The ZoltEye product form: its picture links to the maker's products page.
#pragma once

#include "ui_Zolteye.h"

#include <QDialog>

class TFormZoltEye : public QDialog, public Ui::TFormZoltEye {
  Q_OBJECT
 public:
  // Centred on its owner, the main window.
  explicit TFormZoltEye(QWidget* owner);

  void OKButtonClick(QObject* Sender);
  // Opens the maker's products page through the shell.
  void Image1Click(QObject* Sender);
};
