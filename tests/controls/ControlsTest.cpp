/*
 * Checks the widget and helper layer that the dialogs build on: resource lookup by number, the
 * 60-piece icon strip, finding controls by number and naming them for accessibility, Windows
 * colour values, the coloured and bold controls, and converting stored byte text to and from
 * QString. Each slot creates its own widgets, so no state passes between slots. QTEST_MAIN creates
 * the application object the widgets need before any slot runs.
 */
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"
#include "controls/CColorStatic.h"
#include "controls/CComboBoxBold.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/StoredText.h"
#include "controls/WindowsColor.h"

#include <QColorSpace>
#include <QDialog>
#include <QPushButton>
#include <QTest>

using namespace kestrova::gui;

namespace {

// Pixels only: the colour space a loaded PNG carries is not compared.
QImage pixelsOf(const QPixmap& pixmap)
{
    // Converting both sides to one format lets a loaded image be compared with a painted one.
    // Clearing the colour space stops QImage equality from failing on metadata alone.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    image.setColorSpace(QColorSpace());
    return image;
}

QImage imageOf(const QIcon& icon, int size)
{
    // Takes a size x size pixmap from the icon, so two icons are always compared at the same
    // resolution.
    return pixelsOf(icon.pixmap(size, size));
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void everyResourceTheDialogsNameExists()
    {
        // Each listed number must be reported present by hasBitmap and must also load as a
        // non-null pixmap. The message names the id that failed.
        for (int id : {147, 160, 161, 162, 163, 164, 165, 170, 172, 173, 195, 197, 198, 199, 200, 201, 202, 203,
                       204, 205, 207, 208, 209, 210, 211, 212})
            QVERIFY2(hasBitmap(id) && !bitmap(id).isNull(), qPrintable(QStringLiteral("bitmap %1").arg(id)));
        for (int id : {138, 139, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 214, 215,
                       216, 219})
            QVERIFY2(hasIcon(id) && !icon(id).isNull(), qPrintable(QStringLiteral("icon %1").arg(id)));
        // Number 1 has no resource here: every lookup must give a null result rather than fail.
        QVERIFY(!hasBitmap(1));
        QVERIFY(bitmap(1).isNull());
        QVERIFY(icon(1).isNull());
        // Locked and unlocked must be told apart at a glance.
        QVERIFY(imageOf(icon(138), 32) != imageOf(icon(139), 32));
    }

    void iconStripHasSixtySquareIconsCutByPosition()
    {
        const QPixmap strip = bitmap(IconStripBitmap);
        // The strip holds 60 square icons side by side, so its width is 60 times its height.
        QCOMPARE(strip.width(), 60 * strip.height());
        QCOMPARE(iconStripIconSize(), QSize(16, 16));
        const QImage whole = pixelsOf(strip);
        // The sampled positions include both ends. Each piece must equal the 16-pixel slice that
        // starts at index * 16; for example, index 32 is the slice starting at x = 512.
        for (int index : {0, 1, 2, 32, 49, 59}) {
            const QImage piece = pixelsOf(iconStripImage(index));
            QCOMPARE(piece.size(), QSize(16, 16));
            QCOMPARE(piece, whole.copy(index * 16, 0, 16, 16));
        }
        // Positions outside 0..59 on either side give null images, and the icon form does the same
        // at 60.
        QVERIFY(iconStripImage(-1).isNull());
        QVERIFY(iconStripImage(60).isNull());
        QVERIFY(iconStripIcon(60).isNull());
        // New groups and new applications must not look alike.
        QVERIFY(iconStripImage(1).toImage() != iconStripImage(2).toImage());
    }

    void controlIdsFindControlsByNumber()
    {
        // The dialog is the parent of the controls created below, so it deletes them when it goes
        // out of scope.
        QDialog dialog;
        auto* save = new CButtonST(&dialog);
        auto* name = new CColorEdit(&dialog);
        // The third argument becomes the object name. The second call passes none, and a widget
        // that was never numbered reports 0.
        setControlId(save, 1062, "saveRepository");
        setControlId(name, 1000);
        QCOMPARE(controlId(save), 1062);
        QCOMPARE(save->objectName(), QStringLiteral("saveRepository"));
        QCOMPARE(controlId(&dialog), 0);
        QCOMPARE(findControl<CButtonST>(&dialog, 1062), save);
        QCOMPARE(findControl<CColorEdit>(&dialog, 1000), name);
        // Lookup filters by type as well as by number: 1000 belongs to a CColorEdit, so asking for
        // a CButtonST finds nothing.
        QCOMPARE(findControl<CButtonST>(&dialog, 1000), nullptr);  // a number of another kind of control
        QCOMPARE(findControl(&dialog, 4242), nullptr);
    }

    void controlsWithoutACaptionAreNamedByTheirRole()
    {
        QDialog dialog;
        auto* picture = new CButtonST(&dialog);
        auto* captioned = numberedButton(QStringLiteral("&Generate"), 1011, QStringLiteral("generate"), &dialog);
        auto* edit = new CColorEdit(&dialog);
        auto* named = new CColorEdit(&dialog);
        named->setAccessibleName(QStringLiteral("Passphrase"));
        // Without a caption or an accessible name of its own, a control's accessible name comes
        // from its object name. "saveRepositoryButton" becomes "Save repository" (words split,
        // "Button" dropped, first letter raised), and "url" becomes "URL".
        setControlId(picture, 1062, QStringLiteral("saveRepositoryButton"));
        setControlId(edit, 1127, QStringLiteral("extraPassword"));
        setControlId(named, 1002, QStringLiteral("passphraseEdit"));
        QCOMPARE(picture->accessibleName(), QStringLiteral("Save repository"));
        QVERIFY(captioned->accessibleName().isEmpty());  // its caption speaks for it
        QCOMPARE(edit->accessibleName(), QStringLiteral("Extra password"));
        // An accessible name set before numbering is kept as it was.
        QCOMPARE(named->accessibleName(), QStringLiteral("Passphrase"));
        QCOMPARE(readableRole(QStringLiteral("url")), QStringLiteral("URL"));
        QCOMPARE(readableRole(QStringLiteral("openUrlButton")), QStringLiteral("Open URL"));
    }

    void buttonSwapsBitmapsByNumber()
    {
        CButtonST button;
        // A bitmap number sets the icon from that bitmap and fixes the icon size at 32 by 32.
        button.setBitmap(163);
        QCOMPARE(button.bitmapId(), 163);
        QCOMPARE(button.iconSize(), QSize(32, 32));
        const QImage saved = imageOf(button.icon(), 32);
        QCOMPARE(saved, imageOf(QIcon(bitmap(163)), 32));

        button.setBitmap(161);
        QCOMPARE(button.bitmapId(), 161);
        QVERIFY(imageOf(button.icon(), 32) != saved);

        // Switching to an icon resource resets the bitmap number to 0, so only one source is
        // recorded at a time.
        button.setIconResource(206);
        QCOMPARE(button.iconId(), 206);
        QCOMPARE(button.bitmapId(), 0);

        // An unknown number leaves a null icon; the previous picture is not kept.
        button.setBitmap(9999);
        QVERIFY(button.icon().isNull());
    }

    void windowsColorValuesHaveRedInTheLowByte_data()
    {
        // Each row pairs a Windows value, which has red in the low byte, with its QColor. For
        // example, 0xEBD2A9 gives red 0xA9, green 0xD2 and blue 0xEB.
        QTest::addColumn<uint>("windowsValue");
        QTest::addColumn<QColor>("color");
        QTest::newRow("path edit") << 0xEBD2A9u << QColor(0xA9, 0xD2, 0xEB);
        QTest::newRow("light yellow") << 0xD2FAFAu << QColor(0xFA, 0xFA, 0xD2);
        QTest::newRow("dark red") << 0x7Fu << QColor(0x7F, 0, 0);
        QTest::newRow("url blue") << 0xFF0000u << QColor(0, 0, 0xFF);
        QTest::newRow("grey") << 0xC9C9C9u << QColor(0xC9, 0xC9, 0xC9);
    }

    void windowsColorValuesHaveRedInTheLowByte()
    {
        QFETCH(uint, windowsValue);
        QFETCH(QColor, color);
        QCOMPARE(colorFromWindows(windowsValue), color);
        // Both directions are checked, so the conversion must round-trip exactly.
        QCOMPARE(windowsColorValue(color), quint32(windowsValue));
    }

    void colourControlsKeepTheirColoursInEveryState()
    {
        CColorEdit edit;
        // WindowsColor uses the same byte order: 0x99FFFF gives red 0xFF, green 0xFF and blue
        // 0x99.
        edit.setBackgroundColor(WindowsColor(0x99FFFF));
        edit.setTextColor(WindowsColor(0x825050));
        // The edit is made read-only and disabled first, so the colours must hold in palette
        // groups that Qt would otherwise switch to.
        edit.setReadOnly(true);
        edit.setEnabled(false);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(edit.palette().color(group, QPalette::Base), QColor(0xFF, 0xFF, 0x99));
            QCOMPARE(edit.palette().color(group, QPalette::Text), QColor(0x50, 0x50, 0x82));
        }
        QCOMPARE(edit.backgroundColor(), QColor(0xFF, 0xFF, 0x99));

        CColorMultiLineEdit note;
        note.setBackgroundColor(Qt::white);
        QCOMPARE(note.backgroundColor(), QColor(Qt::white));

        CColorStatic warning("EXPIRED");
        warning.setBackgroundColor(WindowsColor(0x7F));
        warning.setTextColor(QColor(Qt::white));
        // A label paints no background unless autoFillBackground is on, so setting a background
        // colour must turn it on and store the colour under the Window role.
        QVERIFY(warning.autoFillBackground());
        QCOMPARE(warning.palette().color(QPalette::Window), QColor(0x7F, 0, 0));
        QCOMPARE(warning.textColor(), QColor(Qt::white));
    }

    void colourEditPaintsItsBackground()
    {
        CColorEdit edit;
        // A fixed size gives grab a real area. The centre pixel lies clear of the frame and reads
        // the painted background.
        edit.resize(120, 30);
        edit.setBackgroundColor(WindowsColor(0xEBD2A9));
        const QImage painted = edit.grab().toImage();
        QCOMPARE(QColor(painted.pixel(painted.width() / 2, painted.height() / 2)), QColor(0xA9, 0xD2, 0xEB));
    }

    void comboItemsAreBoldWithStripOrBoxIcons()
    {
        CComboBoxBold box;
        // The cap of 21 items is what the last part of the test relies on.
        box.setMaxCount(21);
        box.addItem("New Application");
        // The box icon is the one shown for items added with no strip image (-1).
        box.setBoxIcon(219);
        box.insertItemWithImage(1, "Mail", 3);
        // The second insert at 1 pushes Mail to 2. Position 99 is past the end, so that item is
        // appended.
        box.insertItemWithImage(1, "Bank", 51);
        box.insertItemWithImage(99, "Last", -1);

        QCOMPARE(box.count(), 4);
        QCOMPARE(box.itemText(1), QStringLiteral("Bank"));
        QCOMPARE(box.itemText(2), QStringLiteral("Mail"));
        QCOMPARE(box.itemImage(1), 51);
        QCOMPARE(box.itemImage(2), 3);
        QCOMPARE(box.itemImage(0), -1);
        QCOMPARE(box.itemImage(3), -1);
        // A row that does not exist reports -1, the same as an item with no image.
        QCOMPARE(box.itemImage(42), -1);
        QVERIFY(box.font().bold());
        // Each item carries the bold font in its own FontRole data, not only the box as a whole.
        for (int i = 0; i < box.count(); ++i)
            QVERIFY(box.itemData(i, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(imageOf(box.itemIcon(2), 16), imageOf(iconStripIcon(3), 16));
        QCOMPARE(imageOf(box.itemIcon(0), 16), imageOf(icon(219), 16));
        QCOMPARE(imageOf(box.itemIcon(3), 16), imageOf(icon(219), 16));

        // A full box takes no more items, whatever way they come.
        for (int i = 0; i < 30; ++i)
            box.insertItemWithImage(1, QStringLiteral("Extra %1").arg(i), 2);
        // Thirty inserts at position 1 into a box holding four items stop at the cap of 21, and
        // row 0 stays where it was.
        QCOMPARE(box.count(), 21);
        QCOMPARE(box.itemText(0), QStringLiteral("New Application"));
    }

    void storedTextIsUtf8OrElseWindows1252_data()
    {
        // Stored bytes are read as UTF-8 when they form valid UTF-8, and otherwise one byte per
        // character as Windows-1252.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("Mail") << QStringLiteral("Mail");
        QTest::newRow("utf-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC") << QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC");
        QTest::newRow("windows-1252") << QByteArray("Caf\xE9 \x80 \x93x\x94") << QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
        QTest::newRow("pound and section") << QByteArray("\xA3\xA7\xB0") << QString::fromUtf8("\xC2\xA3\xC2\xA7\xC2\xB0");
        // A lead byte at the end with nothing after it makes the whole text invalid UTF-8, so
        // every byte is read as Windows-1252.
        QTest::newRow("cut utf-8 sequence") << QByteArray("ab\xC3") << QString::fromUtf8("ab\xC3\x83");
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void storedTextIsUtf8OrElseWindows1252()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        // The copy into std::string passes an explicit length, so no terminator is relied on.
        QCOMPARE(fromStoredText(std::string(stored.constData(), std::size_t(stored.size()))), shown);
    }

    void typedTextIsStoredAsUtf8()
    {
        // Typed text is written as UTF-8 bytes, and a character needing four UTF-8 bytes survives
        // the round trip through fromStoredText.
        QCOMPARE(toStoredText(QString::fromUtf8("Caf\xC3\xA9")), std::string("Caf\xC3\xA9"));
        QCOMPARE(fromStoredText(toStoredText(QString::fromUtf8("\xF0\x9F\x94\x91 key"))),
                 QString::fromUtf8("\xF0\x9F\x94\x91 key"));
    }
};

// QTEST_MAIN supplies main and the application object. The moc include provides the meta-object
// code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
