#include <framework/Application.h>

#include <framework/Dialogs.h>
#include <framework/Text.h>

#include <platform/Windows.h>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <unordered_map>
#include <vector>

TApplication* Application = nullptr;

namespace {

// The registrations of the forms shown so far, while they exist.
std::unordered_map<const QObject*, std::unique_ptr<platform::WindowRegistration>> Registrations;
// The forms that CreateForm made, in the order it made them.
std::vector<QPointer<QWidget>> Forms;

// The property that marks a window as one of the program's forms.
constexpr char kFormMark[] = "framework.form";

// A window marked as one of the program's forms, whatever its class is
// called; never a menu, a tool tip or another window that Qt makes, nor a
// marked form placed inside another window.
bool IsForm(const QObject* object) {
  return object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow() &&
         object->property(kFormMark).toBool();
}

}  // namespace

void framework::MarkForm(QWidget* form) { form->setProperty(kFormMark, true); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Application = this;
  // The application ends with its main form only, not when its last visible
  // window closes while the main form is hidden.
  setQuitOnLastWindowClosed(false);
  installEventFilter(this);
}

TApplication::~TApplication() {
  removeEventFilter(this);
  for (auto form = Forms.rbegin(); form != Forms.rend(); ++form) delete form->data();
  Forms.clear();
  Registrations.clear();
  Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) { AppTitle = title; }

void TApplication::Adopt(QWidget* form) {
  Forms.emplace_back(form);
  connect(form, &QObject::destroyed, this, [this](QObject* gone) {
    if (MainForm == gone) MainForm = nullptr;
  });
}

int TApplication::Run() {
  if (MainForm != nullptr && !MainForm->isVisible()) MainForm->show();
  Running = true;
  const int code = exec();
  Running = false;
  return code;
}

void TApplication::ShowException(const Exception& failure) {
  QWidget* owner = activeWindow() != nullptr ? activeWindow() : MainForm;
  MessageBoxA(framework::HandleOf(owner), failure.Message().c_str(), AppTitle.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException() {
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (const Exception& failure) {
    ShowException(failure);
  } catch (...) {
    ShowException(Exception(UnknownErrorMessage));
  }
}

void TApplication::Minimize() {
  for (QWidget* window : topLevelWidgets())
    if (window->isVisible() && IsForm(window)) window->hide();
}

void TApplication::Restore() {
  if (MainForm == nullptr) return;
  MainForm->showNormal();
  MainForm->raise();
  MainForm->activateWindow();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    const bool closingMain = Running && event->type() == QEvent::Close && receiver == MainForm;
    const bool handled = QApplication::notify(receiver, event);
    // Closing the main form ends the application, whatever else is open.
    if (closingMain && event->isAccepted()) exit(0);
    return handled;
  } catch (...) {
    HandleException();
    return false;
  }
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
      if (!Registrations.contains(watched) && IsForm(watched)) {
        const QWidget* form = static_cast<const QWidget*>(watched);
        Registrations.emplace(watched, std::make_unique<platform::WindowRegistration>(
                                           form->metaObject()->className(), framework::FromQt(form->windowTitle())));
        connect(watched, &QObject::destroyed, this, [this](QObject* gone) {
          Registrations.erase(gone);
          if (MainForm == gone) MainForm = nullptr;
        });
      }
      break;
    case QEvent::WindowTitleChange:
      if (auto found = Registrations.find(watched); found != Registrations.end())
        found->second->SetTitle(framework::FromQt(static_cast<const QWidget*>(watched)->windowTitle()));
      break;
    default:
      break;
  }
  return QApplication::eventFilter(watched, event);
}
