#include "tools/gui/CSecureEdit.h"

#include <algorithm>

namespace kestrova::gui {
namespace {

constexpr char32_t Mask = CSecureEdit::MaskCharacter;

std::u32string toCodePoints(const QString& text)
{
    std::u32string points;
    points.reserve(std::size_t(text.size()));
    for (const char32_t point : text.toUcs4())
        points.push_back(point);
    return points;
}

// Overwrites a text before its memory is given back.
void wipe(std::u32string& text)
{
    std::fill(text.begin(), text.end(), U'\0');
    text.clear();
}

}  // namespace

CSecureEdit::CSecureEdit(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Normal);
    // Dragging the masks out or dropping text in would bypass the caret rules below.
    setDragEnabled(false);
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, &CSecureEdit::onTextChanged);
}

CSecureEdit::~CSecureEdit()
{
    wipe(real_);
}

void CSecureEdit::setText(const QString& text)
{
    std::u32string points = toCodePoints(text);
    if (points.size() > std::size_t(maxLength()))
        points.resize(std::size_t(maxLength()));
    replaceRealText(std::move(points));
    showMask(int(real_.size()));
}

QString CSecureEdit::realText() const
{
    return QString::fromUcs4(real_.data(), qsizetype(real_.size()));
}

void CSecureEdit::replaceRealText(std::u32string text)
{
    wipe(real_);
    real_ = std::move(text);
}

void CSecureEdit::showMask(int caret)
{
    updating_ = true;
    // Setting the text also drops the edit's undo history, which held the typed characters.
    QLineEdit::setText(QString(qsizetype(real_.size()), QChar(MaskCharacter)));
    setCursorPosition(std::clamp(caret, 0, int(real_.size())));
    updating_ = false;
}

void CSecureEdit::onTextChanged(const QString& windowText)
{
    if (updating_)
        return;
    // Positions count characters, so a character outside the Basic Multilingual Plane (two UTF-16
    // units) is never split.
    const std::u32string window = toCodePoints(windowText);
    const std::size_t n = window.size();
    const std::size_t m = real_.size();
    const std::size_t caret = std::size_t(QStringView(windowText).left(cursorPosition()).toUcs4().size());

    // The first run of new (non-mask) characters: window[start..end].
    const std::size_t start = window.find_first_not_of(Mask);
    const bool typed = start != std::u32string::npos;
    std::size_t end = 0;
    if (typed) {
        const std::size_t nextMask = window.find(Mask, start);
        end = (nextMask == std::u32string::npos ? n : nextMask) - 1;
    }

    std::u32string real = real_;
    if (n < m) {
        // Characters were removed: keep the head up to the caret and the tail after it.
        const std::size_t head = std::min(caret, m);
        const std::size_t tail = std::min(n - std::min(caret, n), m - head);
        real = real_.substr(0, head) + real_.substr(m - tail);
    }
    if (typed) {
        // The head before the typed run, the run, and the tail after it.
        const std::size_t head = std::min(start, real.size());
        const std::size_t tail = std::min(n - end - 1, real.size() - head);
        real = real.substr(0, head) + window.substr(start, end - start + 1) + real.substr(real.size() - tail);
    }
    const std::size_t length = real.size();
    replaceRealText(std::move(real));

    // The window shows one mask per real character. When it held more characters than that (a
    // typed mask character, which is taken for an existing one), the caret moves back by the
    // difference.
    const std::size_t surplus = n > length ? n - length : 0;
    showMask(int(caret > surplus ? caret - surplus : 0));
    emit realTextEdited();
}

}  // namespace kestrova::gui
