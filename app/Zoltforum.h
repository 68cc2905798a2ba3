// The ZoltForum product form: its picture links to the maker's products page.
#pragma once

#include "ui_Zoltforum.h"

#include <QDialog>

class TZoltForumForm : public QDialog, public Ui::TZoltForumForm {
  Q_OBJECT
 public:
  // Centred on the desktop, above every other window, with the close box only.
  explicit TZoltForumForm(QWidget* owner);

  void Button1OKClick(QObject* Sender);
  // Opens the maker's products page through the shell.
  void Image1Click(QObject* Sender);
};
