#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QClipboard;

namespace kestrova::app {

// Clipboard contents whose text is rendered only when someone asks for it: the first request
// for the text receives the value, every later request an empty text, so a paste works once and
// whatever reads the clipboard afterwards (clipboard monitors, a second paste) gets nothing.
// Where the window system tells who reads (X11), only the program the user works in counts as a
// reader: the others — clipboard managers read at once when the owner changes, or poll — get an
// empty text and leave the value for the user's paste.
// It also carries the password-manager hint so clipboard managers keep no history of it.
class OneTimeTextMimeData : public QMimeData {
    Q_OBJECT

public:
    static constexpr const char* PasswordManagerHintFormat = "x-kde-passwordManagerHint";
    static constexpr const char* PasswordManagerHintValue = "secret";

    explicit OneTimeTextMimeData(QString value) : pending_(std::move(value)) {}

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Whether the value is still waiting for its one reader.
    bool isPending() const { return !served_; }
    // Drops the value: from now on every request receives an empty text.
    void discard();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    static bool isTextFormat(const QString& mimeType);

    mutable QString pending_;
    mutable bool served_ = false;
};

// Puts a value on the clipboard as ordinary text, for any reader and any number of reads, marked
// with the password-manager hint: the copies made without clipboard protection.
void copyMarkedSecret(const QString& value, QClipboard* clipboard = nullptr);

// The protected copy of the main window: puts a value on the clipboard as one-time text and
// keeps track of it, so the text can be dropped when another repository is started or opened.
class ProtectedClipboard {
public:
    // The system clipboard unless another is given.
    explicit ProtectedClipboard(QClipboard* clipboard = nullptr);
    // A value nobody has read yet is dropped, so nothing takes it over after the program ends.
    ~ProtectedClipboard();

    ProtectedClipboard(const ProtectedClipboard&) = delete;
    ProtectedClipboard& operator=(const ProtectedClipboard&) = delete;

    void copy(const QString& value);
    // Drops the pending text: the clipboard keeps announcing text, but it renders empty.
    void clear();
    // Whether a copied value is still on the clipboard, unread.
    bool hasPendingText() const;

private:
    QClipboard* clipboard_;
    QPointer<OneTimeTextMimeData> current_;
};

}  // namespace kestrova::app
