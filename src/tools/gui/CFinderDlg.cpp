/*
 * Builds the repository finder and runs its searches. onSearch empties the list and hands the
 * edit's text, in stored form, to searchRepository with the two check boxes as options. It then
 * adds one row per result. The repository is only borrowed through a pointer set by setRepository,
 * which also clears stale rows. With no repository or an empty text, a search only clears the
 * list.
 */
#include "tools/gui/CFinderDlg.h"

#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/StoredText.h"
#include "repository/PasswordMap.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "settings/gui/TranslatedText.h"
#include "tools/RepositorySearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace kestrova::gui {
namespace {

QLabel* fixedLabel(const char* text, int x, int y, QWidget* parent)
{
    // Captions made this way are fixed Latin-1 text, 250 pixels wide, and are not translated.
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, y, 250, 16);
    return label;
}

}  // namespace

CFinderDlg::CFinderDlg(ApplicationListHost& host, Reporter& reporter, QWidget* parent)
    : ApplicationListDialog(host, parent), reporter_(reporter)
{
    setControlId(this, DialogId, QStringLiteral("finderDialog"));
    setWindowTitle(QStringLiteral("Repository Finder"));
    setWindowIcon(icon(WindowIcon));

    fixedLabel("Enter text to search:", 11, 11, this)->setObjectName(QStringLiteral("searchTextCaption"));
    text_ = new QLineEdit(this);
    setControlId(text_, 1154, QStringLiteral("searchText"));

    caseSensitive_ = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    setControlId(caseSensitive_, 1153, QStringLiteral("caseSensitive"));
    caseSensitive_->setGeometry(11, 58, 200, 18);
    wholeWords_ = new QCheckBox(QStringLiteral("Whole Words Only"), this);
    setControlId(wholeWords_, 1150, QStringLiteral("wholeWords"));
    wholeWords_->setGeometry(11, 80, 200, 18);

    fixedLabel("Search Result", 11, 109, this)->setObjectName(QStringLiteral("resultsCaption"));
    setControlId(list(), 1151, QStringLiteral("searchResults"));
    list()->setColumns({{translated("Application"), ColumnWidth},
                        {translated("Username"), ColumnWidth},
                        {translated("Password"), ColumnWidth},
                        {translated("Url"), ColumnWidth},
                        {translated("Notes"), ColumnWidth}});

    // The same text that clearResults sets, there translated.
    count_ = new QLabel(QStringLiteral("Results : 0"), this);
    setControlId(count_, 1155, QStringLiteral("resultCount"));

    search_ = numberedButton(QStringLiteral("Search"), 1152, QStringLiteral("search"), this);
    // Search is the default button, so Enter in the edit runs a search.
    search_->setDefault(true);
    cancel_ = numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this);

    connect(search_, &QPushButton::clicked, this, &CFinderDlg::onSearch);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a row closes the finder.
    connect(list(), &QTreeWidget::itemDoubleClicked, this, &QDialog::close);

    // Unlike in the expired list, the result list comes last in the Tab order.
    setKeyboardOrder({text_, caseSensitive_, wholeWords_, search_, cancel_, list()});
    resize(TemplateSize);
    placeControls(TemplateSize);
    // Focus given to the dialog goes on to the search edit, so the user can type at once.
    setFocusProxy(text_);
}

void CFinderDlg::setRepository(const PasswordMap* repository)
{
    repository_ = repository;
    clearResults();
}

void CFinderDlg::prepareSearch(const std::string& text)
{
    clearResults();
    text_->setText(fromStoredText(text));
}

void CFinderDlg::placeControls(QSize clientSize)
{
    const int width = clientSize.width();
    const int height = clientSize.height();
    text_->setGeometry(11, 29, width - 22, 22);
    // At 380 pixels high the list is 227 tall, leaving room for the count line below it.
    list()->setGeometry(11, 127, width - 22, std::max(0, height - 153));
    count_->setGeometry(11, height - 25, 250, 16);
    // Both buttons are anchored to the right edge, Search 85 pixels left of Cancel.
    search_->setGeometry(width - 170, 57, 75, 25);
    cancel_->setGeometry(width - 85, 57, 75, 25);
}

void CFinderDlg::clearResults()
{
    list()->clear();
    count_->setText(translated("Results : 0"));
}

void CFinderDlg::onSearch()
{
    clearResults();
    const QString text = text_->text();
    // Without a repository or text nothing is searched: the list stays empty and no message is
    // shown.
    if (!repository_ || text.isEmpty())
        return;

    const SearchOptions options{caseSensitive_->isChecked(), wholeWords_->isChecked()};
    // The edit's text is turned into stored bytes, the form the repository's fields are compared
    // in.
    for (const SearchResult& found : searchRepository(*repository_, toStoredText(text), options)) {
        QTreeWidgetItem* row = list()->addApplication(found.name);
        // addApplication already fills the name column. Any other matched field goes into the list
        // column whose number the search result gives.
        if (found.column != NameColumn)
            row->setText(found.column, fromStoredText(found.text));
    }
    const int rows = list()->topLevelItemCount();
    count_->setText(resultsText(rows));
    // Only an empty result is announced; found rows are shown without a message.
    if (rows == 0)
        reporter_.report({translate("Text not found"), translate("Kestrova"), MessageIcon::Information});
}

}  // namespace kestrova::gui
