#include "controls/StoredText.h"

#include <QStringDecoder>

#include <array>

namespace kestrova::gui {
namespace {

// Windows-1252 bytes 0x80..0x9F; the other bytes have their Latin-1 values. Unassigned bytes keep
// their own value, as the Windows conversion does.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(value >= 0x80 && value < 0xA0 ? QChar(Windows1252High[value - 0x80]) : QChar(value));
    }
    return text;
}

}  // namespace

QString fromStoredText(std::string_view bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

std::string toStoredText(const QString& text)
{
    return text.toStdString();
}

}  // namespace kestrova::gui
