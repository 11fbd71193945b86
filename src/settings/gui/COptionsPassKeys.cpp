/*
 * Builds the PassKeys page, whose two buttons change the open repository immediately; readControls
 * does nothing. fillControls enables Invalidate whenever a repository is open, enables Remove only
 * while its lock flag is set, and clears changed. Each action first needs the user's yes; when it
 * is carried out it disables its button and sets changed. Invalidate shows a warning instead while
 * the lock flag is set, so the binding has to be removed first.
 */
#include "settings/gui/COptionsPassKeys.h"

#include "controls/ControlId.h"
#include "repository/PassKey.h"
#include "repository/PasswordMap.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "settings/gui/OptionsHost.h"
#include "settings/gui/PageControls.h"
#include "settings/gui/TranslatedText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::gui {

COptionsPassKeys::COptionsPassKeys(PasswordMap* openRepository, OptionsHost& host, Reporter& reporter,
                                   QWidget* parent)
    : CTreePropPage(TemplateId, QStringLiteral("PassKeys"), Icon, parent),
      repository(openRepository),
      host_(host),
      reporter_(reporter)
{
    setObjectName(QStringLiteral("passKeysPage"));
    auto* group = new QGroupBox(QStringLiteral("Old PassKeys of Current Repository"), this);
    invalidate_ = numberedButton(QStringLiteral("Invalidate"), 1147, QStringLiteral("invalidate"), group);
    remove_ = numberedButton(QStringLiteral("Remove"), 1148, QStringLiteral("remove"), group);

    auto* grid = new QGridLayout(group);
    grid->addWidget(pageText(QStringLiteral("Invalidate Old PassKeys"), group), 0, 0);
    grid->addWidget(invalidate_, 0, 1, Qt::AlignTop);
    grid->addWidget(pageText(QStringLiteral("Remove Binding Access with PassKey\n"
                                            "(if there is an access dependency from a PassKey)"),
                             group),
                    1, 0);
    grid->addWidget(remove_, 1, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addStretch(1);

    connect(invalidate_, &QPushButton::clicked, this, &COptionsPassKeys::onInvalidate);
    connect(remove_, &QPushButton::clicked, this, &COptionsPassKeys::onRemove);
}

void COptionsPassKeys::fillControls()
{
    invalidate_->setEnabled(repository != nullptr);
    remove_->setEnabled(repository && repository->lockFlag());
    // Reset on every fill, so changed reflects only actions taken since the controls were last
    // filled.
    changed = false;
}

// While the repository opens only with a PassKey AND its passphrase, a new identifier would lock
// the user out: the binding has to go first.
void COptionsPassKeys::onInvalidate()
{
    if (!repository)
        return;
    if (repository->lockFlag()) {
        // Both the message and its title pass through translate, so they follow the language
        // chosen at start.
        reporter_.report({translate(passkey_text::InvalidateRefused), translate("Kestrova"), MessageIcon::Warning});
        return;
    }
    if (!host_.askYesNo(translated(passkey_text::InvalidateQuestion)))
        return;
    // The button stays disabled afterwards, so a second click cannot regenerate the identifier
    // again before the controls are refilled.
    repository->regenerateIdentifier();
    invalidate_->setEnabled(false);
    changed = true;
}

void COptionsPassKeys::onRemove()
{
    // The lock flag is not checked here; the button is enabled only while the flag is set.
    if (!repository || !host_.askYesNo(translated(passkey_text::RemoveQuestion)))
        return;
    // Once the flag is cleared, a later Invalidate click no longer meets the refusal.
    repository->setLockFlag(false);
    remove_->setEnabled(false);
    changed = true;
}

}  // namespace kestrova::gui
