/*
 * Builds the Preferences page: three check boxes, the default repository path with a Browse
 * button, and an Associate button for kvf files. fillControls and readControls copy LoadOnStartup,
 * keepOnTop, ForceExplorer and FilePath to and from the controls, converting the path between
 * stored text and QString. Browse and Associate both work through the OptionsHost. Only a
 * successful association disables its button.
 */
#include "settings/gui/COptionsPreferences.h"

#include "controls/ControlId.h"
#include "controls/StoredText.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "settings/gui/OptionsHost.h"
#include "settings/gui/PageControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::gui {

COptionsPreferences::COptionsPreferences(OptionsHost& host, Reporter& reporter, QWidget* parent)
    : CTreePropPage(TemplateId, QStringLiteral("Preferences"), Icon, parent), host_(host), reporter_(reporter)
{
    setObjectName(QStringLiteral("preferencesPage"));
    loadOnStartup_ = numberedCheckBox(QStringLiteral("Load Kestrova on Windows startup"), 1125,
                                      QStringLiteral("loadOnStartup"), this);
    keepOnTop_ = numberedCheckBox(QStringLiteral("Always keep Kestrova on top"), 1126, QStringLiteral("keepOnTop"), this);
    forceExplorer_ = numberedCheckBox(QStringLiteral("Use always Internet Explorer to open web sites"), 1127,
                                      QStringLiteral("forceExplorer"), this);

    filePath_ = new QLineEdit(this);
    setControlId(filePath_, 1084, QStringLiteral("filePath"));
    // No field holds this button; it is reached only through its layout and the connection below.
    auto* browse = numberedButton(QStringLiteral("Browse"), 1085, QStringLiteral("browse"), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(filePath_, 1);
    fileRow->addWidget(browse);

    auto* associateGroup = new QGroupBox(QStringLiteral("Associate kvf files to Kestrova"), this);
    associate_ = numberedButton(QStringLiteral("Associate"), 1149, QStringLiteral("associate"), associateGroup);
    auto* associateRow = new QHBoxLayout(associateGroup);
    associateRow->addWidget(pageText(QStringLiteral("Kestrova opens kvf files when double-clicking on it"),
                                     associateGroup),
                            1);
    associateRow->addWidget(associate_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(loadOnStartup_);
    layout->addWidget(keepOnTop_);
    layout->addWidget(forceExplorer_);
    layout->addSpacing(6);
    layout->addWidget(pageText(QStringLiteral("Default Kestrova Repository File  (*.kvf)"), this));
    layout->addLayout(fileRow);
    layout->addSpacing(6);
    layout->addWidget(associateGroup);
    layout->addStretch(1);

    connect(browse, &QPushButton::clicked, this, &COptionsPreferences::onBrowse);
    connect(associate_, &QPushButton::clicked, this, &COptionsPreferences::onAssociate);
}

void COptionsPreferences::fillControls()
{
    // The boolean fields set the check boxes directly. A cancelled sheet leaves them untouched,
    // since only readControls writes them.
    loadOnStartup_->setChecked(LoadOnStartup);
    keepOnTop_->setChecked(keepOnTop);
    forceExplorer_->setChecked(ForceExplorer);
    filePath_->setText(fromStoredText(FilePath));
}

void COptionsPreferences::readControls()
{
    LoadOnStartup = loadOnStartup_->isChecked();
    keepOnTop = keepOnTop_->isChecked();
    ForceExplorer = forceExplorer_->isChecked();
    FilePath = toStoredText(filePath_->text());
}

// The chooser starts in the folder of the path in the edit.
void COptionsPreferences::onBrowse()
{
    const std::string path = toStoredText(filePath_->text());
    // For example, "/home/u/Passwords.kvf" gives "/home/u/", with the slash kept. A name without
    // '/' or an empty edit gives an empty folder, which leaves the starting place to the host.
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // The chosen file only fills the edit. FilePath changes in readControls, so a cancelled sheet
    // keeps the old path.
    if (const auto chosen = host_.chooseFileToOpen(QString::fromLatin1(Filter), folder, window()))
        filePath_->setText(fromStoredText(*chosen));
}

// Done once; after a failure the button stays for another try (once xdg-utils is installed).
void COptionsPreferences::onAssociate()
{
    // Whether the association succeeded is known only from the host's return value; nothing is
    // checked here.
    if (host_.associateRepositoryFiles()) {
        associate_->setEnabled(false);
        return;
    }
    // An error message with a translated title. The button stays enabled, so Associate can be
    // pressed again.
    reporter_.report({translate(AssociationFailed), translate("Kestrova"), MessageIcon::Error});
}

}  // namespace kestrova::gui
