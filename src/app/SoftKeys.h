#pragma once

#include <QObject>
#include <QString>

#include <span>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kestrova::gui {
class CSecureEdit;
}

namespace kestrova::app {

// One on-screen key: its control number and the text it types without shift, with shift and in
// the special-characters mode (UTF-8; an empty special text types nothing).
struct SoftKey {
    int controlId;
    const char* plain;
    const char* shifted;
    const char* special;
};

// The 36 letter and digit keys, a to z and then 1 to 9 and 0.
std::span<const SoftKey> softKeyTable();
// The key with number `controlId`; null for any other number.
const SoftKey* findSoftKey(int controlId);

// The further keys.
namespace softkey_id {
inline constexpr int Underscore = 1058;  // "_" types "_"
inline constexpr int Delete = 1059;      // "Delete" empties the text
inline constexpr int Backspace = 1063;   // "<--" removes the last character
inline constexpr int Shift = 1064;       // "Maiusc" toggles shift
inline constexpr int Space = 1065;       // "SPACE" types a blank
inline constexpr int Special = 1066;     // "Spec Ch" toggles the special-characters mode
}  // namespace softkey_id

// What `key` types; the special-characters mode takes precedence over shift.
QString softKeyText(const SoftKey& key, bool shift, bool special);
// What `key` shows: the text it types, with "&" doubled so that the button shows it.
QString softKeyCaption(const SoftKey& key, bool shift, bool special);

// The on-screen keyboard of the passphrase dialogs: the key buttons, the typed text and the
// secure edit that shows it. Every key changes the typed text and then refreshes the edit (real
// text = typed text, caret at the end); a change made in the edit with the physical keyboard is
// copied back into the typed text. The typed text never grows beyond the edit's maximum length.
//
// The buttons are made as children of `panel`, which gets a grid layout of its own; the owner
// puts the panel where the keys belong.
class SoftKeys : public QObject {
    Q_OBJECT

public:
    SoftKeys(gui::CSecureEdit& edit, QWidget& panel);
    ~SoftKeys() override;

    QString typedText() const { return typed_; }
    // Replaces the typed text and refreshes the edit.
    void setTypedText(const QString& text);
    // Empties the typed text (its characters are overwritten first) and refreshes the edit.
    void clearTypedText();
    // The secure edit shows the typed text, caret at the end; announced by refreshed().
    void refresh();

    // "No Keyboard": checked makes the edit read-only, so only the on-screen keys type; the
    // edit then gets the typed text and the focus.
    void setNoKeyboard(bool checked);

    bool shift() const { return shift_; }
    bool special() const { return special_; }
    // Shift and special-characters mode off, captions back to lower-case letters.
    void resetModes();

    // The button of key `controlId` (letter, digit or further key); null for any other number.
    QPushButton* button(int controlId) const;

signals:
    // The edit was refreshed with the typed text (after every on-screen key, and whenever the
    // owner refreshes).
    void refreshed();
    // The user changed the edit's text with the physical keyboard; typedText() holds it.
    void editedByKeyboard();

private:
    void press(int controlId);
    void append(const QString& text);
    void removeLast();
    void updateCaptions();
    void onEditChanged();

    gui::CSecureEdit& edit_;
    QString typed_;
    bool shift_ = false;
    bool special_ = false;
};

// What both keyboard dialogs show below their secure edit: the on-screen keys, then a row with
// "No Keyboard" and the default "OK" button. Each dialog adds its further buttons to the row.
struct KeyboardDialogBody {
    SoftKeys* keys;
    QCheckBox* noKeyboard;
    QPushButton* ok;
    QHBoxLayout* buttonRow;
};
KeyboardDialogBody addKeyboardDialogBody(QVBoxLayout& layout, gui::CSecureEdit& edit, int noKeyboardId,
                                         QWidget* dialog);

}  // namespace kestrova::app
