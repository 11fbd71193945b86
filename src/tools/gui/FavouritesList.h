#pragma once

#include "controls/ApplicationList.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrova::gui {

// The repository editor's Favorites list: at most MaxNames application names in the user's order,
// one column "Favorites", each name with the icon of its tree item. Like every application list,
// selecting a row asks the host to show that application.
class FavouritesList : public ApplicationList {
    Q_OBJECT

public:
    static constexpr int MaxNames = 20;
    static constexpr int ColumnWidth = 127;

    // The icon-strip position for an application name (stored bytes); -1 for no icon.
    using ImageOfName = std::function<int(const std::string& name)>;

    enum class AddResult { Added, AlreadyPresent, Full };

    FavouritesList(ApplicationListHost& host, ImageOfName imageOfName, QWidget* parent = nullptr);

    // Replaces the list by `names`, in order; names past the limit are left out.
    void fill(const std::vector<std::string>& names);
    // Appends `name` unless it is listed already or the list is full.
    AddResult add(const std::string& name);
    // Drops the selected row; false when none is selected.
    bool removeSelected();
    // Drops every row of `name`.
    void removeName(const std::string& name);
    // Swaps the selected row with the one above (below) and keeps it selected; false when there
    // is no selected row or it is the first (last) one.
    bool moveSelectedUp();
    bool moveSelectedDown();
    // Gives every row the icon of its name again (after the tree changed).
    void refreshIcons();

    bool contains(const std::string& name) const;
    std::vector<std::string> names() const;
    // The selected row's position; -1 when no row is selected.
    int selectedPosition() const;

private:
    void addRow(const std::string& name);
    void showIconOf(QTreeWidgetItem& row) const;
    bool moveSelectedBy(int offset);

    ImageOfName imageOfName_;
};

}  // namespace kestrova::gui
