/*
 * Builds the about box. The window icon, scaled to 48 pixels, sits top-aligned beside a column
 * holding the program title, the version line and a one-line summary. The title uses the label's
 * font in bold, two points larger. A single OK button accepts the dialog. The box is then fixed at
 * the size its finished layout asks for.
 */
#include "app/CAboutDlg.h"

#include "app/MainWindowIds.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrova::app {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    // The whole dialog carries DialogId (100) as its control number, and the label and OK button
    // get their own numbers below.
    gui::setControlId(this, DialogId, QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About Kestrova"));
    setWindowIcon(gui::icon(main_picture::WindowIcon));

    auto* picture = new QLabel(this);
    picture->setPixmap(gui::icon(main_picture::WindowIcon).pixmap(48, 48));
    auto* title = new QLabel(QString::fromLatin1(ProgramTitle), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    auto* version = new QLabel(versionText(), this);
    // 1161 is the version label's control number, set next to its role name.
    gui::setControlId(version, 1161, QStringLiteral("versionLabel"));
    auto* summary = new QLabel(QStringLiteral("Password manager: one encrypted repository for all your logins."), this);

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addWidget(summary);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The OK button takes control number 1, and its accepted signal closes the box through
    // QDialog::accept.
    gui::setControlId(buttons->button(QDialogButtonBox::Ok), 1, QStringLiteral("okButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The size is read only after every widget and layout has been added, so sizeHint covers them
    // all and the box cannot be resized.
    setFixedSize(sizeHint());
}

QString CAboutDlg::versionText()
{
    // With ProgramVersion "0.1.0", this gives "Version 0.1.0".
    return QStringLiteral("Version %1").arg(QString::fromLatin1(ProgramVersion));
}

}  // namespace kestrova::app
