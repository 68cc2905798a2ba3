// The yardstick of the window benchmarks: the same toolkit as the program,
// the framework's application object with one empty main window of the
// program's default size, and nothing else.
#include <framework/Application.h>

#include <QMainWindow>

class TBareWindowForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TBareWindowForm(QWidget* owner) : QMainWindow(owner) {
    setWindowTitle(QStringLiteral("Bare"));
    resize(741, 528);
  }
};

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  TBareWindowForm* form = nullptr;
  Application->CreateForm(form);
  return Application->Run();
}

#include "barewindow.moc"
