// The floor of the program's start: the main window's form built from its
// form description, on a plain main window of the same toolkit and
// application object, and shown. Nothing is read: no settings file, history,
// language, help book or picture, and no handler is connected.
#include "ui_Windowmain.h"

#include <framework/Application.h>

#include <QMainWindow>

class TFormFloorForm : public QMainWindow, public Ui::TMainWindowForm {
  Q_OBJECT
 public:
  explicit TFormFloorForm(QWidget* owner) : QMainWindow(owner) { setupUi(this); }
};

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  TFormFloorForm* form = nullptr;
  Application->CreateForm(form);
  return Application->Run();
}

#include "formfloor.moc"
