#include "controls/PrimarySelectionGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace kestrova::gui {

void PrimarySelectionGuard::guard(QLineEdit* edit)
{
    new PrimarySelectionGuard(edit);
}

PrimarySelectionGuard::PrimarySelectionGuard(QLineEdit* edit) : QObject(edit), edit_(edit)
{
    // The clipboard announces a new selection of ours before it returns to the edit.
    connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this,
            &PrimarySelectionGuard::onSelectionChanged);
}

void PrimarySelectionGuard::onSelectionChanged()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsSelection() || !edit_->hasSelectedText())
        return;
    // Ours and the edit's selected text: it came from the edit.
    if (clipboard->text(QClipboard::Selection) == edit_->selectedText())
        clipboard->clear(QClipboard::Selection);
}

}  // namespace kestrova::gui
