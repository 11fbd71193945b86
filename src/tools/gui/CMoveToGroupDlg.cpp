/*
 * Builds the "Move To Group" dialog and turns its answer into one target string: the typed group
 * name, or the group tree's root marker when the check box is set. The caller reads targetGroup()
 * after exec() returns accepted; otherwise it stays empty.
 */
#include "tools/gui/CMoveToGroupDlg.h"

#include "controls/ApplicationList.h"
#include "controls/ControlId.h"
#include "controls/StoredText.h"
#include "repository/GroupTree.h"
#include "settings/gui/TranslatedText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::gui {

CMoveToGroupDlg::CMoveToGroupDlg(const std::string& itemName, QWidget* parent) : QDialog(parent)
{
    setControlId(this, DialogId, QStringLiteral("moveToGroupDialog"));
    setWindowTitle(translated("Move '") + fromStoredText(itemName) + translated("' To Group"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Insert the group name where do you want to move the selected item:"), this));
    groupName_ = new QLineEdit(this);
    setControlId(groupName_, 1112, QStringLiteral("groupName"));
    layout->addWidget(groupName_);
    toRoot_ = new QCheckBox(QStringLiteral("Move To Root"), this);
    setControlId(toRoot_, 1061, QStringLiteral("moveToRoot"));
    layout->addWidget(toRoot_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = numberedButton(QStringLiteral("OK"), 1, QStringLiteral("ok"), this);
    ok->setDefault(true);
    QPushButton* cancel = numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Using the name edit as the connection's context ties the connection's lifetime to that edit.
    // The box starts unchecked, so the name starts enabled.
    connect(toRoot_, &QCheckBox::toggled, groupName_, [this](bool checked) { groupName_->setEnabled(!checked); });
    connect(ok, &QPushButton::clicked, this, &CMoveToGroupDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus given to the dialog goes to the name edit.
    setFocusProxy(groupName_);
}

void CMoveToGroupDlg::accept()
{
    // This is set before QDialog::accept so the target is ready when exec() returns. The text is
    // kept as typed, even when it is empty.
    targetGroup_ = toRoot_->isChecked() ? QString::fromLatin1(GroupTree::RootMarker) : groupName_->text();
    QDialog::accept();
}

}  // namespace kestrova::gui
