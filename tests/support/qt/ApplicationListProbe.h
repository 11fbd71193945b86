#pragma once

// What the finder and expired-list tests share: a host that records what the lists ask it to
// show, and readers of a list's headers and rows.
#include "controls/ApplicationList.h"

#include <QHeaderView>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace tool_list_test {

struct RecordingHost : kestrova::gui::ApplicationListHost {
    void showApplication(const std::string& name) override { shown.push_back(name); }
    std::vector<std::string> shown;
};

inline QStringList headers(const QTreeWidget& list)
{
    QStringList texts;
    for (int column = 0; column < list.columnCount(); ++column)
        texts << list.headerItem()->text(column);
    return texts;
}

inline QList<int> columnWidths(const QTreeWidget& list)
{
    QList<int> widths;
    for (int column = 0; column < list.columnCount(); ++column)
        widths << list.columnWidth(column);
    return widths;
}

// Every cell of every row, row by row.
inline QList<QStringList> rows(const QTreeWidget& list)
{
    QList<QStringList> all;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list.columnCount(); ++column)
            cells << list.topLevelItem(row)->text(column);
        all << cells;
    }
    return all;
}

// The first column of every row.
inline QStringList firstColumn(const QTreeWidget& list)
{
    QStringList names;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        names << list.topLevelItem(row)->text(0);
    return names;
}

// Clicks (or double-clicks) a row as the user does, in the middle of its first cell. A double
// click is a click, then the double-click press and its release.
inline void clickRow(QTreeWidget& list, int row, bool twice = false)
{
    const QPoint middle = list.visualItemRect(list.topLevelItem(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, middle);
    if (!twice)
        return;
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, middle);
}

}  // namespace tool_list_test
