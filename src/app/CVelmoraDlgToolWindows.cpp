// The tool windows of the main window: the password generator, the strength calculator, the
// finder (made hidden at the start and kept) and the expired-passwords list (made on demand).
#include "app/CVelmoraDlg.h"

#include "app/EntryForm.h"
#include "app/KeyBoardDlg.h"
#include "app/MainWindowUi.h"
#include "app/UserDialogs.h"
#include "controls/CColorEdit.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/StoredText.h"
#include "platform/ProgramFolder.h"
#include "platform/RemovableDrives.h"
#include "platform/VolumeInfo.h"
#include "repository/PasswordMap.h"
#include "tools/gui/CExpiredListDlg.h"
#include "tools/gui/CFinderDlg.h"
#include "tools/WordList.h"
#include "tools/gui/CInstallUSB.h"

#include <QCheckBox>

namespace kestrova::app {

void CVelmoraDlg::createToolWindows()
{
    // The word list is beside the program, or in the data folder of an installed copy.
    const std::string wordListFolder = platform::companionFolder(settings_.exePath(), WordList::FileName);
    generator_ = new gui::PasswordGeneratorDlg(wordListFolder, *this, this);
    strengthCalculator_ = new gui::CPwdStrengthDlg(wordListFolder, *this, this);
    finder_ = new gui::CFinderDlg(*this, reporter_, this);
    finder_->setRepository(repository_.get());
    const auto confirm = [this](const QString& question) {
        return services_.dialogs.askYesNo(question, UserDialogs::DefaultCaption, MessageIcon::Warning) == DialogAnswer::Yes;
    };
    editor_ = new gui::ListAppDlg(*this, reporter_, confirm, this);
}

void CVelmoraDlg::hideToolWindows()
{
    for (QWidget* window : {static_cast<QWidget*>(generator_), static_cast<QWidget*>(strengthCalculator_),
                            static_cast<QWidget*>(finder_), static_cast<QWidget*>(editor_)}) {
        if (window)
            window->hide();
    }
}

void CVelmoraDlg::adoptRepository(std::unique_ptr<PasswordMap> repository)
{
    const std::unique_ptr<PasswordMap> previous = std::move(repository_);
    repository_ = std::move(repository);
    form_->setRepository(repository_.get());
    if (finder_)
        finder_->setRepository(repository_.get());
    showRepositoryTree();
    rememberRepositoryFile();
}

void CVelmoraDlg::showGenerator()
{
    generator_->show();
    generator_->raise();
    generator_->activateWindow();
}

void CVelmoraDlg::showStrengthOfShownEntry()
{
    showStrengthFor(gui::toStoredText(form_->passwordValue()));
}

void CVelmoraDlg::showStrengthFor(const std::string& password)
{
    strengthCalculator_->showFor(password);
}

void CVelmoraDlg::hideStrength()
{
    strengthCalculator_->hide();
}

void CVelmoraDlg::copyGeneratedPassword(const std::string& password)
{
    // Out of edit mode the form says so; the clipboard takes the password either way.
    setPasswordFromOtherWindow(password);
    copyMarkedSecret(gui::fromStoredText(password));
}

void CVelmoraDlg::showFinder()
{
    finder_->show();
    finder_->raise();
    finder_->activateWindow();
}

void CVelmoraDlg::showExpiredList()
{
    const auto pause = lock_.pauseInactivityCheck();
    gui::CExpiredListDlg dialog(*repository_, *this, reporter_, services_.clock, this);
    dialog.exec();
}

void CVelmoraDlg::showApplication(const std::string& name)
{
    if (!repository_ || !repository_->hasApplication(name))
        return;
    ui_.editCheck->setChecked(false);
    form_->showEntry(gui::fromStoredText(name));
}

void CVelmoraDlg::showRepositoryEditor()
{
    // A hidden editor starts from the window's tree; an open one keeps its own changes.
    if (!editor_->isVisible())
        editor_->loadTree(repository_->groupTree());
    editor_->fill(repository_->favourites());
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

void CVelmoraDlg::deleteApplicationNamed(const std::string& name)
{
    // A tree name not in the table must not delete whatever the form shows.
    if (!repository_ || !repository_->hasApplication(name))
        return;
    showApplication(name);
    deleteApplication();
}

void CVelmoraDlg::replaceTree(const GroupTree& tree)
{
    repository_->changeGroupTree() = tree;
    ui_.tree->showTree(&repository_->changeGroupTree());
}

void CVelmoraDlg::showPassKeyGeneration()
{
    const auto pause = lock_.pauseInactivityCheck();
    PassKeyDlg dialog(*repository_, *this, services_.dialogs, services_.files, platform::systemVolumeInfo(), this);
    dialog.exec();
}

void CVelmoraDlg::showInstallToRemovableDrive()
{
    const auto pause = lock_.pauseInactivityCheck();
    gui::CInstallUSB dialog(settings_.exePath(), repository_ ? repository_->filePath() : std::string(),
                            platform::RemovableDrives().mountPoints(), reporter_, this);
    dialog.exec();
}

bool CVelmoraDlg::prepareRepositorySave()
{
    makeAutomaticBackup();
    return beginRepositoryWrite();
}

void CVelmoraDlg::showStatus(const QString& text)
{
    ui_.setStatus(text);
}

void CVelmoraDlg::showFinderForFiller(const std::string& address)
{
    if (isConcealed() || isLoginDialogOpen() || !finder_)
        return;
    finder_->prepareSearch(address);
    bringToFront();
    finder_->showNormal();
}

}  // namespace kestrova::app
