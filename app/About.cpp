/*
 * Shows the About dialog from its designer form. The picture comes from the compiled-in resources,
 * and two labels show the maker's mail and web addresses, each of which opens through the shell
 * when clicked. OK calls accept(), which ends the dialog.
 */
#include "About.h"

#include "MakerAddresses.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Events.h>
#include <framework/Jpeg.h>
#include <framework/Text.h>

#include <windows.h>

#include <QPixmap>

#include <string>

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
  setupUi(this);
  framework::MarkForm(this);
  Image1->setPixmap(QPixmap::fromImage(framework::JpegResource(QStringLiteral(":/about.jpg"))));
  StaticText6->setText(framework::ToQt(maker::MailAddress));
  StaticText2->setText(framework::ToQt(maker::WebSite));
  connect(OKButton, &QPushButton::clicked, this, framework::Handler([this](bool) { OKButtonClick(OKButton); }));
  framework::OnClick(StaticText2, [this](QObject* sender) { StaticText2Click(sender); });
  framework::OnClick(StaticText6, [this](QObject* sender) { StaticText6Click(sender); });
}

void TAboutForm::OKButtonClick(QObject*) { accept(); }

void TAboutForm::StaticText2Click(QObject*) {
  ShellExecuteA(framework::HandleOf(this), "open", maker::WebSite, nullptr, nullptr, SW_SHOW);
}

void TAboutForm::StaticText6Click(QObject*) {
  // The mailto: scheme makes the shell start a new message in the system's mail program instead of
  // treating the address as a file.
  const std::string address = std::string("mailto:") + maker::MailAddress;
  ShellExecuteA(framework::HandleOf(this), "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}
