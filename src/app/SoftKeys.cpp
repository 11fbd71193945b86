/*
 * Builds the passphrase dialogs' on-screen keyboard and keeps a typed-text copy of what the secure
 * edit holds. The constructor lays out a grid of buttons from the static key table and the further
 * keys, and sends every click to press(). press() changes the typed text and calls refresh(),
 * which writes it into the edit; edits made with the physical keyboard come back through
 * onEditChanged(). The shift and special toggles only change which text a key types, and
 * updateCaptions() relabels the buttons to match. Before typed text is replaced or dropped, its
 * characters are overwritten with zeros.
 */
#include "app/SoftKeys.h"

#include "controls/ControlId.h"
#include "settings/gui/TranslatedText.h"
#include "tools/gui/CSecureEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <iterator>

namespace kestrova::app {
namespace {

constexpr std::array<SoftKey, 36> Keys = {{
    {1041, "a", "A", "\\"}, {1042, "b", "B", "!"}, {1043, "c", "C", "\""}, {1022, "d", "D", "£"},
    {1026, "e", "E", "$"},  {1040, "f", "F", "%"}, {1032, "g", "G", "&"},  {1033, "h", "H", "/"},
    {1034, "i", "I", "("},  {1024, "j", "J", ")"}, {1027, "k", "K", "="},  {1044, "l", "L", "?"},
    {1045, "m", "M", "^"},  {1047, "n", "N", "*"}, {1029, "o", "O", "-"},  {1023, "p", "P", "+"},
    {1025, "q", "Q", "°"},  {1028, "r", "R", ">"}, {1035, "s", "S", "<"},  {1036, "t", "T", "#"},
    {1037, "u", "U", "@"},  {1046, "v", "V", "~"}, {1038, "w", "W", "{"},  {1031, "x", "X", "}"},
    {1039, "y", "Y", ","},  {1030, "z", "Z", "."}, {1048, "1", "1", ":"},  {1049, "2", "2", ";"},
    {1050, "3", "3", "["},  {1051, "4", "4", "]"}, {1052, "5", "5", "|"},  {1053, "6", "6", "'"},
    {1054, "7", "7", "§"},  {1055, "8", "8", ""},  {1056, "9", "9", ""},   {1057, "0", "0", "0"},
}};

// Rows of the on-screen keyboard, by the text each key types without shift.
constexpr std::array<const char*, 4> Rows = {"1234567890", "qwertyuiop", "asdfghjkl_", "zxcvbnm"};

// Finds a table key by the first character of its unshifted text. It returns a pointer into the
// static table or null; for the '_' in the third row it finds nothing, so the constructor makes
// the underscore key instead.
const SoftKey* keyTyping(char plain)
{
    const auto found = std::find_if(Keys.begin(), Keys.end(),
                                     [plain](const SoftKey& key) { return key.plain[0] == plain; });
    return found == Keys.end() ? nullptr : &*found;
}

// The panel becomes the button's parent and owns it, and the control number lets button() find it
// again later.
QPushButton* makeKey(QWidget& panel, int id, const QString& role, const QString& caption)
{
    auto* button = new QPushButton(caption, &panel);
    gui::setControlId(button, id, role);
    // The keys leave the focus (and the Return key) to the edit and the dialog's default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    // With NoFocus, a click never takes focus from the edit, so typing on the physical keyboard
    // can go on straight after an on-screen key.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(30);
    return button;
}

// Overwrites every character with zero before emptying the string, so the old text is not simply
// left in the released buffer.
void wipe(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}

}  // namespace

std::span<const SoftKey> softKeyTable()
{
    return Keys;
}

const SoftKey* findSoftKey(int controlId)
{
    const auto found = std::find_if(Keys.begin(), Keys.end(),
                                    [controlId](const SoftKey& key) { return key.controlId == controlId; });
    return found == Keys.end() ? nullptr : &*found;
}

// Special wins over shift. For key "a", (shift off, special off) gives "a", (shift on) gives "A",
// and (special on) gives "\" whatever shift is.
QString softKeyText(const SoftKey& key, bool shift, bool special)
{
    return QString::fromUtf8(special ? key.special : shift ? key.shifted : key.plain);
}

QString softKeyCaption(const SoftKey& key, bool shift, bool special)
{
    QString caption = softKeyText(key, shift, special);
    // A button treats "&" as a mnemonic marker. The special text of key "g" is "&", so its caption
    // becomes "&&" and the button shows one ampersand.
    caption.replace(u'&', QStringLiteral("&&"));
    return caption;
}

// The panel is this object's QObject parent. It therefore owns the SoftKeys, and button() searches
// it for the keys.
SoftKeys::SoftKeys(gui::CSecureEdit& edit, QWidget& panel) : QObject(&panel), edit_(edit)
{
    auto* grid = new QGridLayout(&panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);

    const auto connectKey = [this](QPushButton* button, int id) {
        connect(button, &QPushButton::clicked, this, [this, id] { press(id); });
    };
    for (int row = 0; row < int(Rows.size()); ++row) {
        const char* letters = Rows[std::size_t(row)];
        // Each key spans two grid columns and starts at column*2+row. For example, "q" (row 1,
        // column 0) takes columns 1-2, and "a" (row 2, column 0) takes columns 2-3.
        for (int column = 0; letters[column] != '\0'; ++column) {
            const char plain = letters[column];
            QPushButton* button = nullptr;
            int id = 0;
            if (const SoftKey* key = keyTyping(plain)) {
                id = key->controlId;
                button = makeKey(panel, id, QStringLiteral("key_") + QLatin1Char(plain), softKeyCaption(*key, false, false));
            } else {
                id = softkey_id::Underscore;
                button = makeKey(panel, id, QStringLiteral("key_underscore"), QStringLiteral("_"));
            }
            // Each row starts half a key further right than the one above, as on a keyboard.
            grid->addWidget(button, row, column * 2 + row, 1, 2);
            connectKey(button, id);
        }
    }
    // The bottom row below the four letter rows: Shift at columns 0-3, Special 4-7, Space 8-15,
    // Backspace 16-17 and Delete 18-21, roughly under the 20 columns of the letter rows.
    struct FurtherKey {
        int id;
        const char* role;
        const char* caption;
        int column;
        int span;
    };
    constexpr FurtherKey further[] = {
        {softkey_id::Shift, "key_shift", "Maiusc", 0, 4},
        {softkey_id::Special, "key_special", "Spec Ch", 4, 4},
        {softkey_id::Space, "key_space", "SPACE", 8, 8},
        {softkey_id::Backspace, "key_backspace", "<--", 16, 2},
        {softkey_id::Delete, "key_delete", "Delete", 18, 4},
    };
    for (const FurtherKey& key : further) {
        QPushButton* button = makeKey(panel, key.id, QString::fromLatin1(key.role), QString::fromLatin1(key.caption));
        grid->addWidget(button, int(Rows.size()), key.column, 1, key.span);
        connectKey(button, key.id);
    }

    // A change the user types into the edit replaces the typed text. Changes made by refresh() are
    // not expected here, because refreshed() is announced separately.
    connect(&edit_, &gui::CSecureEdit::realTextEdited, this, &SoftKeys::onEditChanged);
}

SoftKeys::~SoftKeys()
{
    wipe(typed_);
}

QPushButton* SoftKeys::button(int controlId) const
{
    // Looks up the control number under the panel, which is where makeKey placed every button.
    return gui::findControl<QPushButton>(parent(), controlId);
}

void SoftKeys::setTypedText(const QString& text)
{
    // The old text is wiped before it is replaced, so no copy of the previous passphrase stays in
    // this object.
    wipe(typed_);
    typed_ = text;
    refresh();
}

void SoftKeys::clearTypedText()
{
    wipe(typed_);
    refresh();
}

void SoftKeys::refresh()
{
    edit_.setText(typed_);
    // Puts the caret after the edit's shown text. The caret position uses the edit's shown length,
    // not typed_.size().
    edit_.setCursorPosition(edit_.shownLength());
    emit refreshed();
}

// Unlike refresh(), this does not move the caret or emit refreshed().
void SoftKeys::setNoKeyboard(bool checked)
{
    edit_.setReadOnly(checked);
    edit_.setText(typed_);
    edit_.setFocus();
}

void SoftKeys::resetModes()
{
    shift_ = false;
    special_ = false;
    updateCaptions();
}

void SoftKeys::press(int controlId)
{
    // Table keys (letters and digits) are handled first. Any id that is neither a table key nor
    // one of the further keys is ignored.
    if (const SoftKey* key = findSoftKey(controlId)) {
        append(softKeyText(*key, shift_, special_));
        return;
    }
    switch (controlId) {
    case softkey_id::Underscore: append(QStringLiteral("_")); break;
    case softkey_id::Space: append(QStringLiteral(" ")); break;
    case softkey_id::Backspace: removeLast(); break;
    case softkey_id::Delete: clearTypedText(); break;
    case softkey_id::Shift:
        shift_ = !shift_;
        updateCaptions();
        break;
    case softkey_id::Special:
        special_ = !special_;
        updateCaptions();
        break;
    default: break;
    }
}

// Accepts the whole text or none of it. With a maximum length of 10 and 9 characters typed, one
// more character gives 10 and is added; two would give 11 and are both refused. The edit is
// refreshed either way.
void SoftKeys::append(const QString& text)
{
    // Characters, not UTF-16 units, count against the edit's limit.
    const qsizetype length = typed_.toUcs4().size() + text.toUcs4().size();
    if (length <= edit_.maxLength())
        typed_ += text;
    refresh();
}

// Each removed UTF-16 unit is set to zero before chop() drops it. On empty text, only the refresh
// takes place.
void SoftKeys::removeLast()
{
    if (!typed_.isEmpty()) {
        // A character outside the Basic Multilingual Plane is two UTF-16 units: remove both.
        const bool pair = typed_.size() >= 2 && typed_.back().isLowSurrogate()
                          && typed_.at(typed_.size() - 2).isHighSurrogate();
        typed_[typed_.size() - 1] = QChar(0);
        typed_.chop(1);
        if (pair) {
            typed_[typed_.size() - 1] = QChar(0);
            typed_.chop(1);
        }
    }
    refresh();
}

// Only the 36 table keys and the Special key change their labels. The Special key reads "Alpha"
// while the special mode is on, as a way back.
void SoftKeys::updateCaptions()
{
    for (const SoftKey& key : Keys) {
        if (QPushButton* shown = button(key.controlId))
            shown->setText(softKeyCaption(key, shift_, special_));
    }
    if (QPushButton* specialKey = button(softkey_id::Special))
        specialKey->setText(gui::translated(special_ ? "Alpha" : "Spec Ch"));
}

// Takes the edit's real text as the new typed text and announces it. No refresh follows, so the
// edit and its caret are left as the user typed them.
void SoftKeys::onEditChanged()
{
    wipe(typed_);
    typed_ = edit_.realText();
    emit editedByKeyboard();
}

// The key panel and the check box are children of `dialog`. The SoftKeys belongs to the key panel,
// and the button row belongs to `layout` once it is added, so the dialog's teardown frees all of
// them.
KeyboardDialogBody addKeyboardDialogBody(QVBoxLayout& layout, gui::CSecureEdit& edit, int noKeyboardId,
                                         QWidget* dialog)
{
    KeyboardDialogBody body{};
    auto* keyPanel = new QWidget(dialog);
    keyPanel->setObjectName(QStringLiteral("keys"));
    body.keys = new SoftKeys(edit, *keyPanel);
    layout.addWidget(keyPanel);

    body.buttonRow = new QHBoxLayout;
    body.noKeyboard = new QCheckBox(QStringLiteral("No Keyboard"), dialog);
    gui::setControlId(body.noKeyboard, noKeyboardId, QStringLiteral("noKeyboard"));
    body.buttonRow->addWidget(body.noKeyboard);
    body.buttonRow->addStretch(1);
    body.ok = gui::numberedButton(QStringLiteral("OK"), 1, QStringLiteral("ok"), dialog);
    // OK is the default button, while makeKey turned that off for every key, so Return in the edit
    // triggers OK.
    body.ok->setAutoDefault(true);
    body.ok->setDefault(true);
    body.buttonRow->addWidget(body.ok);
    layout.addLayout(body.buttonRow);
    return body;
}

}  // namespace kestrova::app
