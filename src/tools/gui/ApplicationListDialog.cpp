/*
 * Shared base of the list-based tool dialogs. It owns the application list, chains the Tab order,
 * and follows a minimised owner on its first show. From the wide widths on, it hands the layout to
 * the subclass's placeControls.
 */
#include "tools/gui/ApplicationListDialog.h"

#include "settings/gui/TranslatedText.h"

#include <QResizeEvent>
#include <QShowEvent>

namespace kestrova::gui {

ApplicationListDialog::ApplicationListDialog(ApplicationListHost& host, QWidget* parent)
    : QDialog(parent), list_(new ApplicationList(host, this))
{
}

void ApplicationListDialog::setKeyboardOrder(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void ApplicationListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show is checked; later shows keep whatever state the user gave the window.
    if (opened_)
        return;
    opened_ = true;
    if (parentWidget() && parentWidget()->window()->isMinimized())
        setWindowState(windowState() | Qt::WindowMinimized);
}

void ApplicationListDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Both the window and the list must be wide enough. Below either width the controls stay where
    // they are and the columns keep their widths.
    if (event->size().width() < WideLayoutWidth || list_->width() < WideListWidth)
        return;
    placeControls(event->size());
    // The first size a window gets is its opening size: the columns keep their opening widths.
    if (event->oldSize().isValid())
        list_->shareWidthEqually();
}

QString resultsText(int rows)
{
    // The placeholder is replaced as text, so a translation may put %d anywhere in the sentence.
    return translated("Results : %d").replace(QStringLiteral("%d"), QString::number(rows));
}

}  // namespace kestrova::gui
