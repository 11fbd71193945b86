#include "controls/Resources.h"

#include <QFile>
#include <QHash>
#include <QString>

// The resource file is compiled into a static library; this pulls it into every program that
// asks for a picture (a static library's own initialiser could be left out by the linker).
static void initialiseKestrovaResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(kestrova);
        return true;
    }();
    (void)done;
}

namespace kestrova::gui {
namespace {

QString bitmapPath(int id) { return QStringLiteral(":/kestrova/bitmaps/%1.png").arg(id); }
QString iconPath(int id) { return QStringLiteral(":/kestrova/icons/%1.png").arg(id); }

const QPixmap& iconStrip()
{
    static const QPixmap strip = bitmap(IconStripBitmap);
    return strip;
}

}  // namespace

QPixmap bitmap(int id)
{
    initialiseKestrovaResources();
    return hasBitmap(id) ? QPixmap(bitmapPath(id)) : QPixmap();
}

bool hasBitmap(int id)
{
    initialiseKestrovaResources();
    return QFile::exists(bitmapPath(id));
}

QIcon icon(int id)
{
    initialiseKestrovaResources();
    return hasIcon(id) ? QIcon(iconPath(id)) : QIcon();
}

bool hasIcon(int id)
{
    initialiseKestrovaResources();
    return QFile::exists(iconPath(id));
}

QPixmap iconStripImage(int index)
{
    const QPixmap& strip = iconStrip();
    if (strip.isNull() || index < 0 || index >= IconStripCount)
        return QPixmap();
    // The strip may come in at twice its size on a dense screen: cut in device pixels.
    const int width = strip.width() / IconStripCount;
    QPixmap piece = strip.copy(index * width, 0, width, strip.height());
    piece.setDevicePixelRatio(strip.devicePixelRatio());
    return piece;
}

QIcon iconStripIcon(int index)
{
    static QHash<int, QIcon> cache;
    if (index < 0 || index >= IconStripCount)
        return QIcon();
    auto found = cache.constFind(index);
    if (found != cache.constEnd())
        return *found;
    const QPixmap image = iconStripImage(index);
    const QIcon result = image.isNull() ? QIcon() : QIcon(image);
    cache.insert(index, result);
    return result;
}

QSize iconStripIconSize()
{
    const QPixmap& strip = iconStrip();
    if (strip.isNull())
        return QSize();
    const int height = qRound(strip.height() / strip.devicePixelRatio());
    return QSize(height, height);
}

}  // namespace kestrova::gui
