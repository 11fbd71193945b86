#pragma once

#include "repository/WallClock.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QLineEdit;
class QStyle;

namespace kestrova {
class PasswordMap;
class RegistryInit;
}  // namespace kestrova

namespace kestrova::app {

class MainWindowUi;
class UserDialogs;

// What EntryForm::refresh does besides showing the view.
struct FormRefresh {
    // Puts the current password into the password edit (edit mode).
    bool showRealPassword = false;
    // Marks (edit mode) or unmarks (read-only) the form modified.
    bool markModified = false;
};

// The entry form of the main window: one application shown read-only or edited, the masks over
// its username and password, its expiry and warning, and the favourites box that picks entries.
// It keeps the real username and password of the shown entry (the edits may show the mask) and
// the form's flags.
class EntryForm : public QObject {
    Q_OBJECT

public:
    // The favourites box holds "New Application" and at most 20 names.
    static constexpr int MaxFavouriteItems = 21;

    EntryForm(MainWindowUi& ui, UserDialogs& dialogs, const RegistryInit& settings, WallClock clock);
    ~EntryForm() override;

    // The repository whose entries the form shows (not owned; may be null).
    void setRepository(const PasswordMap* repository) { repository_ = repository; }

    // Shows application `name` read-only: values, group path, masks, expiry, URL button, the
    // favourites item of that name.
    void showEntry(const QString& name);
    // The favourites box's choice: an application, or item 0, which empties the form.
    void chooseFavourite(int index);
    // Shows the read-only or the edited view.
    void refresh(FormRefresh options = {});
    // Empties the form for a new entry: always edited.
    void clear();
    // Forgets the shown entry's real username and password.
    void clearCurrentValues();
    // A password typed or made in another window becomes the shown entry's password, in edit
    // mode only; otherwise the user is told to check "Edit". True when it was taken.
    bool setPasswordFromOtherWindow(const QString& password);
    // The expiry of the shown entry in the pickers, "Expires" and the warning (1183).
    void showExpiry(const std::string& expiry);
    // Puts the repository path into 1096, shortened when long.
    void showPath(const std::string& path);

    // Inserts favourites after "New Application" with their tree icons while the box holds
    // fewer than MaxFavouriteItems items.
    void addFavourites(const std::vector<std::string>& names);

    bool isEditing() const;
    const QString& currentPassword() const { return currentPassword_; }
    const QString& currentUsername() const { return currentUsername_; }
    // The shown entry's values become the current ones (after a save).
    void setCurrentValues(const QString& username, const QString& password);
    // What the username and password edits hold, or the real value where an edit shows the mask
    // (an edit changed in edit mode, or emptied for a new entry, never gives an older value).
    QString usernameValue() const;
    QString passwordValue() const;
    // The expiry the pickers show, "DD/MM/YYYY HH:MM:SS", when "Expires" is checked; else empty.
    std::string expiryText() const;
    bool isModified() const { return modified_; }
    void setModified(bool modified);
    bool isEntryShown() const { return entryShown_; }
    bool isNewEntry() const { return newEntry_; }
    bool isUrlPresent() const { return urlPresent_; }
    bool hidePasswordOnEdit() const { return hidePasswordOnEdit_; }
    void setHidePasswordOnEdit(bool hide) { hidePasswordOnEdit_ = hide; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEditClicked();
    void onExpiresClicked(bool checked);
    void setPickersToNow();
    void setPickersShown(bool shown, bool enabled);
    void setUrlPresent(bool present);
    void showEditView(FormRefresh options);
    void showReadOnlyView(FormRefresh options);
    void setEntryEditsReadOnly(bool readOnly);
    // The password character of `edit` (U+00D7 or "*"), or plain text for a null character.
    void setPasswordCharacter(QLineEdit* edit, QChar character);

    MainWindowUi& ui_;
    UserDialogs& dialogs_;
    const RegistryInit& settings_;
    WallClock clock_;
    const PasswordMap* repository_ = nullptr;

    QString currentPassword_;
    QString currentUsername_;
    bool modified_ = false;
    bool entryShown_ = false;
    bool newEntry_ = false;
    bool urlPresent_ = false;
    bool hidePasswordOnEdit_ = false;

    QStyle* passwordMultiplicationStyle_ = nullptr;
    QStyle* passwordAsteriskStyle_ = nullptr;
    QStyle* extraMultiplicationStyle_ = nullptr;
    QStyle* extraAsteriskStyle_ = nullptr;
};

}  // namespace kestrova::app
