#include <framework/HtmlView.h>

#include <framework/Application.h>
#include <framework/Text.h>

#include <platform/Paths.h>

#include <QUrl>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The page's bytes, code page 1251; a page that cannot be read shows empty.
std::string ReadPage(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Shows the page with its own address as the base of its relative links and
// pictures.
void ShowPage(THtmlView& view, const std::filesystem::path& file, const QString& fragment) {
  const std::string page = ReadPage(file);
  view.document()->setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file).string())));
  view.setHtml(framework::ToQt(page));
  if (!fragment.isEmpty()) view.scrollToAnchor(fragment);
}

}  // namespace

THtmlView::THtmlView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, framework::Handler([this](const QUrl& link) {
            const QUrl address = document()->baseUrl().resolved(link);
            Go(framework::FromQt(address.toString(QUrl::PrettyDecoded)), true);
          }));
}

void THtmlView::Navigate(const std::string& path) { Go(path, false); }

void THtmlView::Go(const std::string& url, bool isLink) {
  bool cancel = false;
  if (BeforeNavigate2) BeforeNavigate2(this, url, cancel);
  if (cancel) return;
  if (!isLink) {
    // A name Windows refuses is a page that cannot be read: it shows empty.
    const std::optional<std::filesystem::path> file = platform::HostPath(url);
    if (file) ShowPage(*this, *file, {});
    else clear();
  } else {
    // Only local pages are shown; the program sends other addresses elsewhere.
    const QUrl address(framework::ToQt(url));
    if (!address.isLocalFile()) return;
    ShowPage(*this, std::filesystem::path(address.toLocalFile().toStdString()), address.fragment());
  }
  Location = url;
}
