#pragma once

#include <QLineEdit>

#include <string>

namespace kestrova::gui {

// The passphrase field of the login dialog and the soft keyboard. Unlike a password field it never
// lets the real characters stay in the window: the window text is one mask character (U+00D7, the
// multiplication sign) per character of the passphrase, and the real text lives only in this
// object. Every change of the window text (typing, deleting, pasting, typing over a selection) is
// folded into the real text at once, and the window text goes back to masks; the edit keeps no
// undo history of what was typed.
//
// A mask character in the window stands for an existing character; any other character is new.
// So the mask character itself cannot be entered.
class CSecureEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr char16_t MaskCharacter = u'\u00D7';

    explicit CSecureEdit(QWidget* parent = nullptr);
    ~CSecureEdit() override;

    // Fills (or, with an empty text, clears) the field: the real text becomes `text`, cut at the
    // field's maximum length, and the window shows that many mask characters.
    void setText(const QString& text);

    // The passphrase as typed.
    QString realText() const;
    // Number of characters of the passphrase (and of mask characters in the window).
    int shownLength() const { return int(real_.size()); }

signals:
    // The text changed through the window (typing, deleting, pasting, clear()); setText does not
    // announce itself.
    // Read the new text with realText().
    void realTextEdited();

private:
    void onTextChanged(const QString& windowText);
    void showMask(int caret);
    void replaceRealText(std::u32string text);

    std::u32string real_;
    bool updating_ = false;
};

}  // namespace kestrova::gui
