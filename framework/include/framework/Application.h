// The application object: title, message loop, the standard display of a
// failure that leaves an event handler, and the creation of forms.
#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <string>

// The framework's exception: a message in code page 1251.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Text(std::move(message)) {}
  const std::string& Message() const { return Text; }
  const char* what() const noexcept override { return Text.c_str(); }

 private:
  std::string Text;
};

namespace framework {

// Makes the window one of the program's forms, before it is first shown: it
// is then registered for FindWindowA and hidden by TApplication::Minimize.
// CreateForm marks the forms it makes; a form made otherwise marks itself.
void MarkForm(QWidget* form);

}  // namespace framework

class TApplication : public QApplication {
  Q_OBJECT
 public:
  // Also registers every form (framework::MarkForm), while it exists from
  // its first showing on, as a window of its class name and title for
  // FindWindowA.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  void Initialize() {}
  void SetTitle(const std::string& title);
  const std::string& Title() const { return AppTitle; }

  // Constructs a form with no owner, marks it as a form, runs its
  // FormCreate(Sender) when it has one, and makes the first form created the
  // main form. The application destroys the forms it created that still
  // exist when it ends.
  template <class T>
  void CreateForm(T*& form) {
    form = new T(nullptr);
    framework::MarkForm(form);
    Adopt(form);
    if (MainForm == nullptr) MainForm = form;
    if constexpr (requires { form->FormCreate(form); }) form->FormCreate(form);
  }

  // Shows the main form and runs the message loop until it closes.
  int Run();

  // The standard exception display: a message box with the failure's text,
  // the application's title as caption, an error icon and OK.
  void ShowException(const Exception& failure);
  // Called inside a catch block: shows the failure being handled, a
  // framework exception by its message and anything else by
  // UnknownErrorMessage.
  void HandleException();

  // Minimises the application and hides its windows; Restore shows the main
  // form again and brings it to the front.
  void Minimize();
  void Restore();

  // Every failure that leaves an event handler is shown, never lost.
  bool notify(QObject* receiver, QEvent* event) override;

  // Null again once the main form is destroyed.
  QWidget* MainForm = nullptr;
  // What HandleException shows for a failure that is not an Exception.
  std::string UnknownErrorMessage;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Adopt(QWidget* form);
  std::string AppTitle;
  bool Running = false;
};

// The application object while it exists.
extern TApplication* Application;

namespace framework {

// Wraps an event handler so that a failure leaving it goes to
// Application->HandleException instead of through Qt.
template <class F>
auto Handler(F handler) {
  return [handler](auto&&... args) {
    try {
      handler(std::forward<decltype(args)>(args)...);
    } catch (...) {
      Application->HandleException();
    }
  };
}

}  // namespace framework
