// The launcher's only form: a 1 x 1 window without border that hides itself,
// leaving the notification-area icon, and starts the main program on each
// paint after the first and from the icon's menu.
#pragma once

#include "ui_Mainvelmoratray.h"

#include <framework/TrayIcon.h>

#include <QList>
#include <QPixmap>
#include <QWidget>

// 0 until the form's first paint has run; then 1 for good, so that the paint
// of the program's start never starts the main program.
extern unsigned char FirstPaintDone;

class TVelmoraTray : public QWidget, public Ui::TVelmoraTray {
  Q_OBJECT
 public:
  // Shows the notification-area icon, then ends the process with exit code 0
  // when another launcher of this session already runs.
  explicit TVelmoraTray(QWidget* owner);

  // Paint handler and handler of "Launch Velmora": from the second call on,
  // starts Velmora.exe from the launcher's own folder; then hides the
  // launcher.
  void FormPaint(QObject* Sender);
  // Handler of "Exit": closes the form, which ends the program.
  void ExitClick(QObject* Sender);

  TTrayIcon* TrayIcon1;
  QList<QPixmap> ImageList1;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
