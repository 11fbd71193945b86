/*
 * Keeps the favourites column as an ordered, capped list of application names, each row showing
 * the icon that imageOfName_ gives for its name. fill replaces all rows, add appends one name
 * after checks, and the remove and move methods edit rows in place. names() reads the current
 * order back out.
 */
#include "tools/gui/FavouritesList.h"

#include "controls/Resources.h"
#include "settings/gui/TranslatedText.h"

namespace kestrova::gui {

FavouritesList::FavouritesList(ApplicationListHost& host, ImageOfName imageOfName, QWidget* parent)
    : ApplicationList(host, parent), imageOfName_(std::move(imageOfName))
{
    setColumns({{translated("Favorites"), ColumnWidth}});
    setIconSize(iconStripIconSize());
}

void FavouritesList::fill(const std::vector<std::string>& names)
{
    clear();
    for (const std::string& name : names) {
        // Names beyond MaxNames are dropped; duplicates in `names` are not filtered here.
        if (topLevelItemCount() == MaxNames)
            break;
        addRow(name);
    }
}

FavouritesList::AddResult FavouritesList::add(const std::string& name)
{
    // The duplicate check runs before the cap check, so a duplicate reports AlreadyPresent even
    // when the list is full.
    if (contains(name))
        return AddResult::AlreadyPresent;
    if (topLevelItemCount() >= MaxNames)
        return AddResult::Full;
    addRow(name);
    return AddResult::Added;
}

bool FavouritesList::removeSelected()
{
    const int position = selectedPosition();
    if (position < 0)
        return false;
    delete takeTopLevelItem(position);
    return true;
}

void FavouritesList::removeName(const std::string& name)
{
    // Walking from the end keeps the positions still to visit valid after each removal; every row
    // with the name is removed.
    for (int position = topLevelItemCount() - 1; position >= 0; --position) {
        if (applicationName(*topLevelItem(position)) == name)
            delete takeTopLevelItem(position);
    }
}

bool FavouritesList::moveSelectedUp()
{
    return moveSelectedBy(-1);
}

bool FavouritesList::moveSelectedDown()
{
    return moveSelectedBy(1);
}

bool FavouritesList::moveSelectedBy(int offset)
{
    const int position = selectedPosition();
    const int target = position + offset;
    // Example: moving the top row up gives target -1 and is refused. Nothing changes when no row
    // is selected.
    if (position < 0 || target < 0 || target >= topLevelItemCount())
        return false;
    QTreeWidgetItem* row = takeTopLevelItem(position);
    insertTopLevelItem(target, row);
    // Taking the row out of the tree drops it as the current item; setting it again keeps it
    // selected for a repeated move.
    setCurrentItem(row);
    return true;
}

void FavouritesList::refreshIcons()
{
    for (int position = 0; position < topLevelItemCount(); ++position)
        showIconOf(*topLevelItem(position));
}

bool FavouritesList::contains(const std::string& name) const
{
    for (int position = 0; position < topLevelItemCount(); ++position) {
        if (applicationName(*topLevelItem(position)) == name)
            return true;
    }
    return false;
}

std::vector<std::string> FavouritesList::names() const
{
    std::vector<std::string> all;
    for (int position = 0; position < topLevelItemCount(); ++position)
        all.push_back(applicationName(*topLevelItem(position)));
    return all;
}

int FavouritesList::selectedPosition() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // With several rows selected, the first in selection order counts.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void FavouritesList::addRow(const std::string& name)
{
    showIconOf(*addApplication(name));
}

void FavouritesList::showIconOf(QTreeWidgetItem& row) const
{
    row.setIcon(0, iconStripIcon(imageOfName_(applicationName(row))));
}

}  // namespace kestrova::gui
