#pragma once

#include "tools/gui/ApplicationListDialog.h"

#include <QSize>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {
class PasswordMap;
class Reporter;
}  // namespace kestrova

namespace kestrova::gui {

// The repository finder (dialog 200), a modeless window made once by the main window and shown on
// demand. "Search" (1152, the default button) looks for the text of 1154 in the names, user
// names, passwords, URLs and notes of the open repository, with "Case Sensitive" (1153) and
// "Whole Words Only" (1150), and lists one row per application found in 1151 with the field that
// matched in its column; 1155 counts the rows. Selecting a row shows that application in the main
// window; double-clicking it closes the finder. "Cancel" (2) closes it too.
class CFinderDlg : public ApplicationListDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 200;
    static constexpr int WindowIcon = 216;
    static constexpr QSize TemplateSize{600, 380};
    static constexpr int ColumnWidth = 115;

    CFinderDlg(ApplicationListHost& host, Reporter& reporter, QWidget* parent = nullptr);

    // The repository searched from now on (null: none). Its rows belong to the repository that was
    // open before, so the list is emptied.
    void setRepository(const PasswordMap* repository);
    // Empties the list and puts `text` (stored bytes) into the search edit, without searching.
    void prepareSearch(const std::string& text);

protected:
    void placeControls(QSize clientSize) override;

private:
    void clearResults();
    void onSearch();

    Reporter& reporter_;
    const PasswordMap* repository_ = nullptr;

    QLineEdit* text_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QCheckBox* wholeWords_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace kestrova::gui
