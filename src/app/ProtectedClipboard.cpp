#include "app/ProtectedClipboard.h"

#include "app/ClipboardReaders.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kestrova::app {

namespace {
const QString TextPlain = QStringLiteral("text/plain");
const QString TextPlainUtf8 = QStringLiteral("text/plain;charset=utf-8");
}  // namespace

bool OneTimeTextMimeData::isTextFormat(const QString& mimeType)
{
    return mimeType == TextPlain || mimeType == TextPlainUtf8;
}

QStringList OneTimeTextMimeData::formats() const
{
    return {TextPlain, QString::fromLatin1(PasswordManagerHintFormat)};
}

bool OneTimeTextMimeData::hasFormat(const QString& mimeType) const
{
    return isTextFormat(mimeType) || mimeType == QLatin1String(PasswordManagerHintFormat);
}

void OneTimeTextMimeData::discard()
{
    pending_.clear();
    served_ = true;
}

QVariant OneTimeTextMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == QLatin1String(PasswordManagerHintFormat))
        return QByteArray(PasswordManagerHintValue);
    if (!isTextFormat(mimeType))
        return {};
    // The first reader takes the value with it; the text stays announced but renders empty.
    // A program the user does not work in gets the empty text and takes nothing.
    QString text;
    if (!served_ && ClipboardReaders::current() != ClipboardReaders::Reader::Other) {
        text.swap(pending_);
        served_ = true;
    }
    if (type.id() == QMetaType::QByteArray)
        return text.toUtf8();
    return text;
}

void copyMarkedSecret(const QString& value, QClipboard* clipboard)
{
    auto* data = new QMimeData;
    data->setText(value);
    data->setData(QString::fromLatin1(OneTimeTextMimeData::PasswordManagerHintFormat),
                  OneTimeTextMimeData::PasswordManagerHintValue);
    (clipboard ? clipboard : QGuiApplication::clipboard())->setMimeData(data);
}

ProtectedClipboard::ProtectedClipboard(QClipboard* clipboard)
    : clipboard_(clipboard ? clipboard : QGuiApplication::clipboard())
{
    ClipboardReaders::watch();
}

ProtectedClipboard::~ProtectedClipboard()
{
    clear();
}

void ProtectedClipboard::copy(const QString& value)
{
    auto* data = new OneTimeTextMimeData(value);
    // The clipboard owns the data from here on and deletes it when it is replaced.
    clipboard_->setMimeData(data);
    current_ = data;
}

void ProtectedClipboard::clear()
{
    if (current_)
        current_->discard();
}

bool ProtectedClipboard::hasPendingText() const
{
    return current_ && current_->isPending();
}

}  // namespace kestrova::app
