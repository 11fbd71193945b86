#pragma once

#include "controls/ApplicationList.h"

#include <QDialog>
#include <QSize>

#include <initializer_list>

class QResizeEvent;
class QShowEvent;

namespace kestrova::gui {

// A tool dialog built around a list of applications (the finder, the expired-passwords list).
// It opens minimised when its main window (the parent) is minimised at that moment. Its controls
// keep their places while it is narrower than 540 pixels; from that width on they follow the
// window (placeControls), and a resize by the user gives every column an equal share of the list.
class ApplicationListDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int WideLayoutWidth = 540;
    static constexpr int WideListWidth = 500;

protected:
    ApplicationListDialog(ApplicationListHost& host, QWidget* parent);

    ApplicationList* list() const { return list_; }
    // Sets the order in which Tab visits `controls`; the list is made first, before the others.
    void setKeyboardOrder(std::initializer_list<QWidget*> controls);

    // Places the controls in a window of `clientSize`.
    virtual void placeControls(QSize clientSize) = 0;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ApplicationList* list_;
    bool opened_ = false;
};

// "Results : %d" in the current language with `rows` put in.
QString resultsText(int rows);

}  // namespace kestrova::gui
