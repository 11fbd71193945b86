/*
 * Drives the main window's entry form: it shows a repository entry read-only or editable, picks
 * the echo character of the password edits, tracks unsaved edits through the Save button and shows
 * expiry dates and warnings. showEntry reads an entry and keeps the real username and password in
 * currentUsername_ and currentPassword_, since the edits may show only the mask. refresh then
 * draws the edit or read-only view according to the Edit check box. usernameValue and
 * passwordValue map a masked edit back to the kept value, and without a repository every entry
 * reads as empty.
 */
#include "app/EntryForm.h"

#include "app/ExpiryWarning.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "app/MainWindowUi.h"
#include "app/UserDialogs.h"
#include "controls/CColorEdit.h"
#include "controls/CColorStatic.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/PrimarySelectionGuard.h"
#include "controls/StoredText.h"
#include "repository/PasswordMap.h"
#include "settings/RegistryInit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QProxyStyle>
#include <QTimeEdit>

namespace kestrova::app {
namespace {

using gui::WindowsColor;

// The character a password edit shows for each character of its text.
class PasswordCharacterStyle : public QProxyStyle {
public:
    explicit PasswordCharacterStyle(QChar character) : character_(character) {}

    // Qt asks this hint for the character that an edit in Password echo mode draws; every other
    // hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return character_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar character_;
};

// Edit mode with hidden passwords draws multiplication signs; the read-only view of the extra
// password draws asterisks.
constexpr QChar MultiplicationSign(0x00D7);
constexpr QChar Asterisk(u'*');

const WindowsColor White(0xFFFFFF);
const WindowsColor Black(0x000000);
const WindowsColor ReadOnlyBackground(0x99FFFF);
const WindowsColor GroupBackground(0xC8C8C8);
const WindowsColor GroupText(0x3C3C3C);
const WindowsColor EditedUrlText(0xFF0000);
const WindowsColor ReadOnlyUrlText(0x825050);
const WindowsColor PathBackground(0xEBD2A9);
const WindowsColor WarningText(0x00007F);
const WindowsColor ExpiringBackground(0xD2FAFA);
const WindowsColor ExpiredBackground(0x00007F);

// The edits show this text in place of a hidden value, and the value getters compare an edit's
// text with it to tell whether the edit holds the real value.
QString mask()
{
    return QString::fromLatin1(PasswordMask);
}

void putCaretAtEnd(QLineEdit* edit)
{
    edit->setCursorPosition(int(edit->text().size()));
}

}  // namespace

EntryForm::EntryForm(MainWindowUi& ui, UserDialogs& dialogs, const RegistryInit& settings, WallClock clock)
    : ui_(ui), dialogs_(dialogs), settings_(settings), clock_(std::move(clock))
{
    // Each style belongs to its edit and goes with it.
    passwordMultiplicationStyle_ = new PasswordCharacterStyle(MultiplicationSign);
    passwordMultiplicationStyle_->setParent(ui_.password);
    passwordAsteriskStyle_ = new PasswordCharacterStyle(Asterisk);
    passwordAsteriskStyle_->setParent(ui_.password);
    extraMultiplicationStyle_ = new PasswordCharacterStyle(MultiplicationSign);
    extraMultiplicationStyle_->setParent(ui_.extra);
    extraAsteriskStyle_ = new PasswordCharacterStyle(Asterisk);
    extraAsteriskStyle_->setParent(ui_.extra);
    // The extra password is hidden behind asterisks before any entry is shown.
    setPasswordCharacter(ui_.extra, Asterisk);
    // In edit mode the password edits may show their text; a selection of it stays in the window.
    gui::PrimarySelectionGuard::guard(ui_.password);
    gui::PrimarySelectionGuard::guard(ui_.extra);

    connect(ui_.editCheck, &QCheckBox::clicked, this, &EntryForm::onEditClicked);
    connect(ui_.expiresCheck, &QCheckBox::clicked, this, &EntryForm::onExpiresClicked);
    // Choosing from the favourites box and selecting an application in the tree both end in
    // showEntry.
    connect(ui_.favourites, qOverload<int>(&QComboBox::activated), this, &EntryForm::chooseFavourite);
    connect(ui_.tree, &gui::CSerializedTreeCtrl::applicationSelected, this, &EntryForm::showEntry);
    // Focus entering any of these edits marks the form modified while in edit mode, and focus on
    // the URL edit lights the open-URL button.
    for (QWidget* edit : {static_cast<QWidget*>(ui_.name), static_cast<QWidget*>(ui_.username),
                          static_cast<QWidget*>(ui_.password), static_cast<QWidget*>(ui_.note),
                          static_cast<QWidget*>(ui_.url)})
        edit->installEventFilter(this);
    // Until an entry is shown, the pickers show now and take no input.
    setPickersToNow();
    setPickersShown(true, false);
}

EntryForm::~EntryForm() = default;

bool EntryForm::isEditing() const
{
    return ui_.editCheck->isChecked();
}

bool EntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (isEditing())
            setModified(true);
        if (watched == ui_.url)
            setUrlPresent(true);
    }
    // The base result lets every event, focus included, go on to the edit.
    return QObject::eventFilter(watched, event);
}

void EntryForm::setModified(bool modified)
{
    // The Save button's picture and the Save command's enabled state follow this flag.
    modified_ = modified;
    ui_.setButtonBitmap(button_id::Save, modified ? button_bitmap::SaveUnsaved : button_bitmap::SaveSaved);
    ui_.setCommandEnabled(command_id::Save, modified);
}

void EntryForm::setUrlPresent(bool present)
{
    urlPresent_ = present;
    ui_.setButtonBitmap(button_id::OpenUrl, present ? button_bitmap::UrlPresent : button_bitmap::NoUrl);
}

// Shows the named entry read-only: the Edit and Expires boxes are reset, the values are read from
// the repository, the real username and password are kept aside, the expiry is shown, and
// refresh() applies the read-only look.
void EntryForm::showEntry(const QString& name)
{
    ui_.editCheck->setChecked(false);
    ui_.editCheck->setEnabled(true);
    ui_.expiresCheck->setChecked(false);
    ui_.expiresCheck->setEnabled(true);
    ui_.setButtonBitmap(button_id::DeleteApplication, button_bitmap::DeleteShown);
    entryShown_ = true;
    setModified(false);
    ui_.name->setText(name);

    const ApplicationValues values = repository_ ? repository_->getApplication(gui::toStoredText(name))
                                                 : ApplicationValues{};
    currentPassword_ = gui::fromStoredText(values.password);
    currentUsername_ = gui::fromStoredText(values.username);
    ui_.group->setText(ui_.tree->groupPathOf(name));
    // With HideUsernames the edit shows the mask, while currentUsername_ keeps the real name for
    // edit mode.
    ui_.username->setText(settings_.HideUsernames ? mask() : currentUsername_);
    ui_.note->setPlainText(gui::fromStoredText(values.note));
    ui_.extra->setText(gui::fromStoredText(values.extraPassword));
    ui_.expiryWarning->hide();
    showExpiry(values.expiration);

    const QString url = gui::fromStoredText(values.url);
    ui_.url->setText(url);
    setUrlPresent(!url.isEmpty());

    // findText gives -1 for no match; item 0 stands for no entry (choosing it clears the form), so
    // any result up to 0 selects item 0.
    const int favourite = ui_.favourites->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui_.favourites->setCurrentIndex(favourite > 0 ? favourite : 0);
    refresh();
}

void EntryForm::chooseFavourite(int index)
{
    // Item 0 clears the form for a new entry; any later item shows the entry of that name.
    if (index > 0) {
        showEntry(ui_.favourites->itemText(index));
        return;
    }
    clearCurrentValues();
    clear();
}

void EntryForm::clearCurrentValues()
{
    currentPassword_.clear();
    currentUsername_.clear();
}

void EntryForm::setPickersToNow()
{
    // The clock gives seconds since the epoch; the pickers take the local date and time of that
    // instant.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(clock_());
    ui_.expiryDate->setDate(now.date());
    ui_.expiryTime->setTime(now.time());
}

void EntryForm::setPickersShown(bool shown, bool enabled)
{
    for (QWidget* picker : {static_cast<QWidget*>(ui_.expiryDate), static_cast<QWidget*>(ui_.expiryTime)}) {
        picker->setVisible(shown);
        picker->setEnabled(enabled);
    }
}

// With no expiry the Expires box is cleared and disabled and the pickers are hidden but keep their
// enabled state. With a date the box is set yet disabled until edit mode enables it. A state that
// shows no date returns without touching the box or the pickers.
void EntryForm::showExpiry(const std::string& expiry)
{
    const ExpiryDisplay display = readExpiry(expiry, clock_());
    if (display.state == ExpiryDisplay::State::None) {
        setPickersToNow();
        ui_.expiresCheck->setChecked(false);
        ui_.expiresCheck->setEnabled(false);
        setPickersShown(false, ui_.expiryDate->isEnabled());
        return;
    }
    if (!display.showsDate())
        return;

    const QDateTime when = QDateTime::fromSecsSinceEpoch(display.expiry);
    ui_.expiryDate->setDate(when.date());
    ui_.expiryTime->setTime(when.time());
    ui_.expiresCheck->setChecked(true);
    ui_.expiresCheck->setEnabled(false);
    setPickersShown(true, ui_.expiryDate->isEnabled());

    if (!display.showsWarning())
        return;
    // An expired entry gets white text on the dark background; any other warned entry gets dark
    // text on the light one.
    const bool expired = display.state == ExpiryDisplay::State::Expired;
    ui_.expiryWarning->setText(expiryWarningText(display));
    ui_.expiryWarning->setTextColor(expired ? White : WarningText);
    ui_.expiryWarning->setBackgroundColor(expired ? ExpiredBackground : ExpiringBackground);
    ui_.expiryWarning->show();
}

void EntryForm::showPath(const std::string& path)
{
    ui_.path->setText(shortenedPath(gui::fromStoredText(path)));
}

void EntryForm::refresh(FormRefresh options)
{
    // Only the Edit check box chooses the view; the options say whether to change the modified
    // flag and whether to put the real password in the edit.
    if (isEditing())
        showEditView(options);
    else
        showReadOnlyView(options);
}

void EntryForm::setEntryEditsReadOnly(bool readOnly)
{
    for (QLineEdit* edit : {static_cast<QLineEdit*>(ui_.name), static_cast<QLineEdit*>(ui_.username),
                            static_cast<QLineEdit*>(ui_.password), static_cast<QLineEdit*>(ui_.url),
                            static_cast<QLineEdit*>(ui_.extra)})
        edit->setReadOnly(readOnly);
    ui_.note->setReadOnly(readOnly);
}

void EntryForm::setPasswordCharacter(QLineEdit* edit, QChar character)
{
    // A null character means plain echo. Otherwise the edit gets the style that draws that
    // character, taken from its own pair, since each style is parented to its edit; setStyle is
    // skipped when that style is already in place.
    if (character.isNull()) {
        edit->setEchoMode(QLineEdit::Normal);
        return;
    }
    const bool password = edit == ui_.password;
    QStyle* style = character == MultiplicationSign
                        ? (password ? passwordMultiplicationStyle_ : extraMultiplicationStyle_)
                        : (password ? passwordAsteriskStyle_ : extraAsteriskStyle_);
    if (edit->style() != style)
        edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

void EntryForm::showEditView(FormRefresh options)
{
    setEntryEditsReadOnly(false);
    if (options.markModified)
        setModified(true);

    for (auto* edit : {ui_.name, ui_.username, ui_.password, ui_.url, ui_.extra}) {
        edit->setBackgroundColor(White);
        edit->setTextColor(Black);
    }
    ui_.note->setBackgroundColor(White);
    ui_.group->setBackgroundColor(GroupBackground);
    ui_.group->setTextColor(GroupText);
    ui_.url->setTextColor(EditedUrlText);
    ui_.path->setBackgroundColor(PathBackground);

    // In edit mode the passwords show as plain text unless hiding on edit is set, and then as
    // multiplication signs.
    const QChar hidden = hidePasswordOnEdit_ ? MultiplicationSign : QChar();
    setPasswordCharacter(ui_.password, hidden);
    setPasswordCharacter(ui_.extra, hidden);

    // A masked edit gets the real value back; showRealPassword also replaces text already in the
    // edit, as when another window hands in a password.
    if (ui_.password->text() == mask() || options.showRealPassword)
        ui_.password->setText(currentPassword_);
    if (ui_.username->text() == mask())
        ui_.username->setText(currentUsername_);
    putCaretAtEnd(ui_.password);
    putCaretAtEnd(ui_.username);
    showPath(repository_ ? repository_->filePath() : std::string());

    // The pickers become editable only when Expires is already checked.
    ui_.expiresCheck->setEnabled(true);
    if (ui_.expiresCheck->isChecked())
        setPickersShown(true, true);
}

void EntryForm::showReadOnlyView(FormRefresh options)
{
    // The read-only password edit shows the mask as plain text, and the real value stays in
    // currentPassword_.
    setPasswordCharacter(ui_.password, QChar());
    ui_.password->setText(mask());
    setPasswordCharacter(ui_.extra, Asterisk);
    if (settings_.HideUsernames)
        ui_.username->setText(mask());

    setEntryEditsReadOnly(true);
    for (auto* edit : {ui_.name, ui_.username, ui_.password, ui_.url, ui_.group, ui_.extra})
        edit->setBackgroundColor(ReadOnlyBackground);
    ui_.note->setBackgroundColor(ReadOnlyBackground);
    ui_.url->setTextColor(ReadOnlyUrlText);
    // Here markModified clears the flag, so leaving edit mode drops the unsaved mark.
    if (options.markModified)
        setModified(false);

    ui_.expiresCheck->setEnabled(false);
    ui_.expiryDate->setEnabled(false);
    ui_.expiryTime->setEnabled(false);
    ui_.setStatus(QString());
    // Any read-only redraw ends the new entry that clear() began.
    newEntry_ = false;
}

void EntryForm::clear()
{
    // Prepares an empty form for a new entry. Edit mode is forced on, and the Edit box is disabled
    // so it cannot be left. The pickers show now but stay disabled until Expires is checked, and
    // the edit-view refresh marks the form modified.
    newEntry_ = true;
    ui_.favourites->setCurrentIndex(0);
    ui_.setButtonBitmap(button_id::DeleteApplication, button_bitmap::DeleteNothing);
    entryShown_ = false;
    for (auto* edit : {ui_.name, ui_.group, ui_.username, ui_.password, ui_.url, ui_.extra})
        edit->clear();
    ui_.note->clear();
    ui_.editCheck->setChecked(true);
    ui_.editCheck->setEnabled(false);
    ui_.expiresCheck->setEnabled(true);
    ui_.expiresCheck->setChecked(false);
    setPickersToNow();
    setPickersShown(true, false);
    ui_.expiryWarning->hide();
    refresh({.markModified = true});
}

void EntryForm::onEditClicked()
{
    refresh({.markModified = true});
}

void EntryForm::onExpiresClicked(bool checked)
{
    // The pickers are shown and editable exactly while Expires is checked.
    setPickersShown(checked, checked);
}

bool EntryForm::setPasswordFromOtherWindow(const QString& password)
{
    // Outside edit mode the password is refused with an error and the form is left unchanged.
    // Otherwise it becomes the kept password and is put in the edit, shown or hidden as edit mode
    // draws it, with the form marked modified.
    if (!isEditing()) {
        dialogs_.error(translated("Sorry, You aren't in Edit Mode. Check \"Edit\"."));
        return false;
    }
    currentPassword_ = password;
    refresh({.showRealPassword = true, .markModified = true});
    return true;
}

void EntryForm::setCurrentValues(const QString& username, const QString& password)
{
    currentUsername_ = username;
    currentPassword_ = password;
}

QString EntryForm::usernameValue() const
{
    // While the edit still shows the mask, the kept value stands for it; any other text is taken
    // as typed.
    return ui_.username->text() == mask() ? currentUsername_ : ui_.username->text();
}

QString EntryForm::passwordValue() const
{
    return ui_.password->text() == mask() ? currentPassword_ : ui_.password->text();
}

std::string EntryForm::expiryText() const
{
    // An unchecked Expires box gives an empty text, meaning no expiry. Otherwise the pickers are
    // written day first, as two-digit fields with a four-digit year and 24-hour time.
    if (!ui_.expiresCheck->isChecked())
        return {};
    const QDateTime when(ui_.expiryDate->date(), ui_.expiryTime->time());
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
}

void EntryForm::addFavourites(const std::vector<std::string>& names)
{
    // Each name goes in after item 0 at position index + 1 with its tree image. Once the box holds
    // MaxFavouriteItems items, the remaining names are dropped.
    for (std::size_t index = 0; index < names.size() && ui_.favourites->count() < MaxFavouriteItems; ++index) {
        const QString name = gui::fromStoredText(names[index]);
        ui_.favourites->insertItemWithImage(int(index) + 1, name, ui_.tree->imageOf(name));
    }
}

}  // namespace kestrova::app
