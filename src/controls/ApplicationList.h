#pragma once

#include <QString>
#include <QTreeWidget>

#include <initializer_list>
#include <string>

namespace kestrova::gui {

// What the finder and the expired-passwords list need of the main window.
class ApplicationListHost {
public:
    virtual ~ApplicationListHost() = default;
    // Leaves edit mode and shows application `name` (its stored bytes) in the entry form.
    virtual void showApplication(const std::string& name) = 0;
};

// A list in report view whose rows each stand for one application of the repository, named in
// the first column. Selecting a row asks the host to show that application.
class ApplicationList : public QTreeWidget {
    Q_OBJECT

public:
    struct Column {
        QString header;  // shown as given: the caller translates it
        int width;
    };

    explicit ApplicationList(ApplicationListHost& host, QWidget* parent = nullptr);

    // Replaces the columns: the given headers and widths, left-aligned.
    void setColumns(std::initializer_list<Column> columns);
    // Appends a row for application `name`, shown in the first column; the caller fills the others.
    QTreeWidgetItem* addApplication(const std::string& name);
    // The application a row stands for, as stored (names need not be valid UTF-8).
    static std::string applicationName(const QTreeWidgetItem& row);
    // Gives every column the same share of the list's width, less one pixel.
    void shareWidthEqually();
    // Widens `column` to the widest of its texts when they do not fit; never narrows it.
    void widenToContents(int column);

private:
    void onSelectionChanged();

    ApplicationListHost& host_;
};

}  // namespace kestrova::gui
