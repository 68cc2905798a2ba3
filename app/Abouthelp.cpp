/*
 * Builds the help viewer's About dialog at a fixed size. The maker's web address is shown as a
 * hand-cursor link that opens through the shell, and the dialog closes on OK.
 */
#include "Abouthelp.h"

#include "MakerAddresses.h"

#include <framework/Application.h>
#include <framework/Cursor.h>
#include <framework/Dialogs.h>
#include <framework/Events.h>
#include <framework/Text.h>

#include <windows.h>

// The viewer's AboutClick points this at a dialog on its stack; QPointer turns null by itself once
// that dialog is destroyed.
QPointer<TFormHelpAbout> FormHelpAbout;

TFormHelpAbout::TFormHelpAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setupUi(this);
  framework::MarkForm(this);
  StaticText1->setText(framework::ToQt(maker::WebSite));
  framework::SetControlCursor(StaticText1, crHandPoint);
  framework::OnClick(StaticText1, [this](QObject* sender) { StaticText1Click(sender); });
  connect(OK, &QPushButton::clicked, this, framework::Handler([this](bool) { OKClick(OK); }));
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormHelpAbout::StaticText1Click(QObject*) {
  ShellExecuteA(framework::HandleOf(this), "open", maker::WebSite, nullptr, nullptr, SW_SHOW);
}

void TFormHelpAbout::OKClick(QObject*) { close(); }
