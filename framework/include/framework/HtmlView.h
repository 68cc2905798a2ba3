// The HTML view: shows local pages, and asks before every navigation, its
// own Navigate calls included.
#pragma once

#include <QTextBrowser>

#include <functional>
#include <string>

class THtmlView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit THtmlView(QWidget* parent = nullptr);

  // Goes to a local page by its Windows path (code page 1251 text, read
  // anew on every call).
  void Navigate(const std::string& path);
  // The address of the page shown; empty before the first navigation.
  const std::string& LocationURL() const { return Location; }

  // Before every navigation, with the address (a Navigate's path as given, a
  // link's address as written in the page, resolved against the page), and a
  // cancel flag that starts false. A cancelled navigation changes nothing.
  std::function<void(QObject* sender, const std::string& url, bool& cancel)> BeforeNavigate2;

 private:
  void Go(const std::string& url, bool isLink);
  std::string Location;
};
