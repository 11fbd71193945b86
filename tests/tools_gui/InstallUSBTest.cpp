// Installation onto a removable drive, with temporary folders standing for the program's folder
// and for the drives: the dialog on opening (drives most recent first, the repository box, no
// drive at all), the files copied with and without the repository and their permissions, a
// missing source, an installed copy's word list, a drive that cannot be written, Cancel before
// and during the copy, installing from the drive's own copy, and the messages in Italian.
#include "controls/ControlId.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "tools/gui/CInstallUSB.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using kestrova::CollectingReporter;
using kestrova::MessageIcon;
using kestrova::Report;
using kestrova::gui::CInstallUSB;
using kestrova::gui::findControl;

namespace {

// Read and write for the owner only: what an installed repository copy gets, even though its
// source is readable by all.
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The program's mode, read and execute for everyone and write for the owner; the copy must keep
// it.
constexpr QFileDevice::Permissions Executable = OwnerOnly | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
// The default for the other files: readable by everyone, writable by the owner.
constexpr QFileDevice::Permissions Readable = OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Bytes that differ from file to file, several chunks long.
QByteArray contents(const QString& name, int size)
{
    QByteArray bytes;
    // Each line is the name followed by the bytes written so far, so no two files and no two
    // positions share content; the loop overshoots and the truncate cuts to exactly size bytes,
    // e.g. 9000 for the program.
    while (bytes.size() < size)
        bytes += name.toUtf8() + QByteArray::number(bytes.size()) + '\n';
    bytes.truncate(size);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = Readable)
{
    QFile file(path);
    // Fails if the file cannot be opened, is written short or its permissions cannot be set.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.setPermissions(permissions);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array rather than stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The owner, group and others permissions of a file (not those of the user running the test).
QFileDevice::Permissions modeOf(const QString& path)
{
    // Masking the User bits leaves the Owner, Group and Other flags, the ones the constants above
    // are made of.
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

QString builtMarkerLibrary()
{
    return QCoreApplication::applicationDirPath() + "/../lang/" + QString::fromLatin1(kestrova::MarkerLibraryFileName);
}

// A program folder with the program, the settings file and the word list, a repository file
// elsewhere, and a folder standing for the root of a removable drive.
struct InstallFixture {
    // Declared first: the paths below are built from it in member order, and everything under it
    // goes when the fixture does.
    QTemporaryDir temporary;
    QString program = temporary.filePath("program");
    QString drive = temporary.filePath("drive");
    QString repository = temporary.filePath("documents/family.kvf");
    CollectingReporter reporter;
    // Optional so open can build a new dialog in place, for tests that open more than once.
    std::optional<CInstallUSB> dialog;

    InstallFixture()
    {
        QDir().mkpath(program);
        QDir().mkpath(drive);
        QDir().mkpath(temporary.filePath("documents"));
        // The sizes 9000, 5000 and 3000 are what the progress checks add up.
        writeFile(program + "/kestrova", contents("kestrova", 9000), Executable);
        writeFile(program + "/kestrovaplus.ini", "[Options]\r\nNumBackups=3\r\n");
        writeFile(program + "/pwddict", contents("pwddict", 5000));
        writeFile(program + "/Kestrova.html", "<html></html>");  // the manual is not part of the copy
        writeFile(repository, contents("repository", 3000));  // readable by all: the copy is not
    }

    // Builds a dialog from the program folder (or from, if given), the repository path (empty when
    // withRepository is false) and the drive roots in the order found, then shows it.
    void open(const std::vector<QString>& drives, bool withRepository = true, const QString& from = {})
    {
        std::vector<std::string> roots;
        for (const QString& root : drives)
            roots.push_back(root.toStdString());
        // emplace destroys any earlier dialog before building the new one.
        dialog.emplace((from.isEmpty() ? program : from).toStdString(),
                       withRepository ? repository.toStdString() : std::string(), roots, reporter);
        dialog->show();
    }

    QListWidget* drives() const { return findControl<QListWidget>(&*dialog, 1157); }
    QProgressBar* progress() const { return findControl<QProgressBar>(&*dialog, 1158); }
    QCheckBox* addRepository() const { return findControl<QCheckBox>(&*dialog, 1061); }
    QPushButton* button(int id) const { return findControl<QPushButton>(&*dialog, id); }
    // Installs go to a KestrovaDozi folder at the drive's root.
    QString installed(const QString& name) const { return drive + "/KestrovaDozi/" + name; }
    QStringList installedNames() const
    {
        // Sorted by name, so the expected lists in the tests are written in that order.
        return QDir(drive + "/KestrovaDozi").entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    void install(bool withRepository)
    {
        addRepository()->setChecked(withRepository);
        // Button 1 is OK here; with a drive selected it starts the copy.
        QTest::mouseClick(button(1), Qt::LeftButton);
    }

    QStringList messages() const
    {
        QStringList shown;
        // Each report becomes "text | caption", so one comparison checks both and their order.
        for (const Report& report : reporter.reports)
            shown << QString::fromStdString(report.text + " | " + report.caption);
        return shown;
    }
};

}  // namespace

class InstallUSBTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheDrivesMostRecentFirst()
    {
        InstallFixture f;
        // Drives are given oldest first; the list shows them reversed and selects the newest.
        f.open({"/media/ann/OLD", "/media/ann/CARD", "/media/ann/NEW STICK"});
        QCOMPARE(kestrova::gui::controlId(&*f.dialog), CInstallUSB::DialogId);
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Removable device memory installation"));
        QCOMPARE(f.drives()->count(), 3);
        QCOMPARE(f.drives()->item(0)->text(), QStringLiteral("/media/ann/NEW STICK"));
        QCOMPARE(f.drives()->item(1)->text(), QStringLiteral("/media/ann/CARD"));
        QCOMPARE(f.drives()->item(2)->text(), QStringLiteral("/media/ann/OLD"));
        QCOMPARE(f.drives()->currentRow(), 0);
        QCOMPARE(f.addRepository()->text(), QStringLiteral("Add current repository file (*.kvf)"));
        QVERIFY(f.addRepository()->isEnabled());
        QVERIFY(f.button(1)->isEnabled());
        QCOMPARE(f.button(2)->text(), QStringLiteral("Cancel"));
        QCOMPARE(f.progress()->value(), 0);

        // An empty repository path disables the box.
        f.open({f.drive}, false);  // no repository open: nothing to add
        QVERIFY(!f.addRepository()->isEnabled());
    }

    void withoutADriveTheUserIsToldAndTheDialogEndsCancelled()
    {
        InstallFixture f;
        f.open({});
        // exec then returns Rejected without any click, with OK and the drive list disabled.
        f.dialog->hide();
        QCOMPARE(f.dialog->exec(), int(QDialog::Rejected));
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!f.button(1)->isEnabled());
        QVERIFY(!f.drives()->isEnabled());
        QCOMPARE(f.reporter.reports.size(), size_t(1));
        QCOMPARE(f.reporter.reports[0].text, std::string("No Removable devices are detected"));
        QCOMPARE(f.reporter.reports[0].caption, std::string("Kestrova Dozi"));
        QVERIFY(f.reporter.reports[0].icon == MessageIcon::Error);
    }

    void installCopiesTheProgramAndItsCompanions_data()
    {
        QTest::addColumn<bool>("withRepository");
        QTest::addColumn<bool>("withMarkerAndHost");
        QTest::addColumn<QStringList>("expected");
        // The manual, Kestrova.html, is never copied; the marker library and the native host are
        // copied only when the program folder has them.
        QTest::newRow("program files only") << false << false << QStringList{"kestrova", "kestrovaplus.ini", "pwddict"};
        QTest::newRow("with the repository")
            << true << false << QStringList{"family.kvf", "kestrova", "kestrovaplus.ini", "pwddict"};
        QTest::newRow("with the Italian marker and the native host")
            << false << true
            << QStringList{"kestrova", "kestrova-dozi", "kestrovaplus.ini", "libKestrovaDoziITA.so", "pwddict"};
    }

    void installCopiesTheProgramAndItsCompanions()
    {
        QFETCH(bool, withRepository);
        QFETCH(bool, withMarkerAndHost);
        QFETCH(QStringList, expected);

        InstallFixture f;
        if (withMarkerAndHost) {
            QVERIFY(QFile::copy(builtMarkerLibrary(), f.program + "/libKestrovaDoziITA.so"));
            QVERIFY(writeFile(f.program + "/kestrova-dozi", contents("host", 4000), Executable));
        }
        // f.drive is listed last, so it comes first and is the selected target.
        f.open({temporaryOther(f), f.drive});  // the drive found last comes first
        f.install(withRepository);

        QCOMPARE(f.messages(), QStringList{"Kestrova Dozi installed in " + f.drive + " | Kestrova Dozi"});
        QVERIFY(f.reporter.reports[0].icon == MessageIcon::Information);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(f.installedNames(), expected);

        // The progress bar counts bytes: maximum and final value both equal the sum of the copied
        // sources, e.g. 9000 + 5000 + the settings file's size without the repository.
        qint64 total = 0;
        for (const QString& name : expected) {
            const QString source = name == "family.kvf" ? f.repository : f.program + "/" + name;
            QCOMPARE(readFile(f.installed(name)), readFile(source));
            total += QFileInfo(source).size();
        }
        QCOMPARE(f.progress()->maximum(), int(total));
        QCOMPARE(f.progress()->value(), int(total));

        // The program stays executable and the word list readable, while the repository copy is
        // owner-only though its source is readable by all.
        QCOMPARE(modeOf(f.installed("kestrova")), Executable);
        QCOMPARE(modeOf(f.installed("pwddict")), Readable);
        if (withRepository)
            QCOMPARE(modeOf(f.installed("family.kvf")), OwnerOnly);
    }

    void aMissingSourceIsACopyErrorAndTheRestIsCopied()
    {
        InstallFixture f;
        QVERIFY(QFile::remove(f.program + "/kestrovaplus.ini"));  // an installed copy has none
        f.open({f.drive});
        f.install(true);

        // A missing file gives one Copy Error (caption without a space) and the install still ends
        // in success.
        QCOMPARE(f.messages(), QStringList({"Copy Error | KestrovaDozi",
                                            "Kestrova Dozi installed in " + f.drive + " | Kestrova Dozi"}));
        QCOMPARE(f.installedNames(), QStringList({"family.kvf", "kestrova", "pwddict"}));
        // The missing settings file adds nothing to the total: 9000 + 5000 + 3000 = 17000, and the
        // bar still reaches it.
        QCOMPARE(f.progress()->maximum(), 9000 + 5000 + 3000);
        QCOMPARE(f.progress()->value(), f.progress()->maximum());
    }

    void anInstalledCopyTakesItsWordListFromItsDataFolder()
    {
        // Programs in usr/bin and the word list in usr/share/kestrova, as an installation has them.
        InstallFixture f;
        const QString bin = f.temporary.filePath("usr/bin");
        const QString data = f.temporary.filePath("usr/share/kestrova");
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(data));
        QVERIFY(QFile::rename(f.program + "/kestrova", bin + "/kestrova"));
        QVERIFY(QFile::rename(f.program + "/kestrovaplus.ini", bin + "/kestrovaplus.ini"));
        QVERIFY(QFile::rename(f.program + "/pwddict", data + "/pwddict"));
        // Installing from usr/bin, the word list is found in usr/share/kestrova and copied beside
        // the program on the drive.
        f.open({f.drive}, false, bin);
        f.install(false);

        QCOMPARE(f.messages(), QStringList{"Kestrova Dozi installed in " + f.drive + " | Kestrova Dozi"});
        QCOMPARE(f.installedNames(), QStringList({"kestrova", "kestrovaplus.ini", "pwddict"}));
        QCOMPARE(readFile(f.installed("pwddict")), contents("pwddict", 5000));
    }

    void aDriveThatCannotBeWrittenIsReportedAndTheDialogStays()
    {
        InstallFixture f;
        const QString notAFolder = f.temporary.filePath("not-a-folder");
        // A plain file stands where the drive folder should be, so the target folder cannot be
        // made.
        QVERIFY(writeFile(notAFolder, "x"));
        f.open({notAFolder});
        f.install(false);

        QCOMPARE(f.messages(), QStringList{"Copy Error | KestrovaDozi"});
        QVERIFY(f.dialog->isVisible());
        // After the failure the dialog is idle with OK enabled, so the user can try again.
        QVERIFY(!f.dialog->isInstalling());
        QVERIFY(f.button(1)->isEnabled());
    }

    void cancelBeforeCopyingCopiesNothing()
    {
        InstallFixture f;
        f.open({f.drive});
        QTest::mouseClick(f.button(2), Qt::LeftButton);
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(f.reporter.reports.empty());
        // Cancel before OK leaves the drive without even the KestrovaDozi folder.
        QVERIFY(!QFileInfo::exists(f.drive + "/KestrovaDozi"));
    }

    void cancelWhileCopyingKeepsTheFilesCopiedSoFar()
    {
        InstallFixture f;
        f.open({f.drive});
        // Cancel once part of the word list, the third file, is copied.
        const int cancelAt = 9000 + int(QFileInfo(f.program + "/kestrovaplus.ini").size()) + 2056;
        // The progress bar is the connection's context, so the handler goes with the dialog; it
        // clicks Cancel only while the copy runs, so later value changes do nothing.
        QObject::connect(f.progress(), &QProgressBar::valueChanged, f.progress(), [&f, cancelAt](int value) {
            if (value >= cancelAt && f.dialog->isInstalling())
                f.button(2)->click();
        });
        f.install(true);

        QCOMPARE(f.messages(), QStringList{"Installation Aborted | Kestrova Dozi"});
        QVERIFY(f.reporter.reports[0].icon == MessageIcon::Warning);
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!f.dialog->isInstalling());
        // The bar stops short of its maximum since the word list never finishes.
        QVERIFY(f.progress()->value() < f.progress()->maximum());
        // The finished files stay; the word list in progress is not left half written.
        QCOMPARE(f.installedNames(), QStringList({"kestrova", "kestrovaplus.ini"}));
        QCOMPARE(readFile(f.installed("kestrova")), readFile(f.program + "/kestrova"));
    }

    void installingOverACopyReplacesItAndTheDrivesOwnCopyStaysWhole()
    {
        InstallFixture f;
        QDir().mkpath(f.drive + "/KestrovaDozi");
        // An older repository readable by all and an older word list are already on the drive.
        QVERIFY(writeFile(f.installed("family.kvf"), "an older repository", Readable));
        QVERIFY(writeFile(f.installed("pwddict"), "an older word list"));
        f.open({f.drive});
        f.install(true);
        QCOMPARE(readFile(f.installed("family.kvf")), readFile(f.repository));
        // Replacing the repository also resets it to owner-only.
        QCOMPARE(modeOf(f.installed("family.kvf")), OwnerOnly);
        QCOMPARE(readFile(f.installed("pwddict")), readFile(f.program + "/pwddict"));

        // The copy on the drive installs itself onto its own drive: every file stays whole.
        f.reporter.reports.clear();
        const QByteArray program = readFile(f.installed("kestrova"));
        const QString onDrive = f.installed("family.kvf");
        f.repository = onDrive;
        // The program folder is now the drive's own KestrovaDozi and the repository is its own
        // family.kvf, so every source is also its target.
        f.open({f.drive}, true, f.drive + "/KestrovaDozi");
        f.install(true);
        QCOMPARE(f.messages(), QStringList{"Kestrova Dozi installed in " + f.drive + " | Kestrova Dozi"});
        QCOMPARE(readFile(f.installed("kestrova")), program);
        // The repository still holds the bytes of the first install, not a truncated or emptied
        // file.
        QCOMPARE(readFile(onDrive), contents("repository", 3000));
        QCOMPARE(f.installedNames(), QStringList({"family.kvf", "kestrova", "kestrovaplus.ini", "pwddict"}));
    }

    // Last: the language stays Italian for the rest of the process.
    void messagesAreItalianWithTheMarker()
    {
        InstallFixture f;
        // The marker library sits in the program folder itself, which is also the folder given to
        // loadLanguage.
        QVERIFY(QFile::copy(builtMarkerLibrary(), f.program + "/libKestrovaDoziITA.so"));
        QVERIFY(kestrova::loadLanguage(f.program.toStdString()));
        // Removing the word list provokes the copy error whose Italian text is checked.
        QVERIFY(QFile::remove(f.program + "/pwddict"));
        f.open({f.drive});
        f.install(false);
        QCOMPARE(f.messages(), QStringList({"Errore di copia | KestrovaDozi",
                                            "Kestrova Dozi installato in " + f.drive + " | Kestrova Dozi"}));
        QCOMPARE(f.button(1)->text(), QStringLiteral("OK"));  // the layout stays English

        f.reporter.reports.clear();
        // An empty drive list shows the no-device message, now in Italian.
        f.open({});
        f.dialog->hide();
        f.dialog->exec();
        QCOMPARE(f.messages(), QStringList{"Nessun dispositivo rimovibile rilevato | Kestrova Dozi"});
    }

private:
    // A second existing folder standing for another drive.
    static QString temporaryOther(InstallFixture& f)
    {
        const QString other = f.temporary.filePath("other-drive");
        QDir().mkpath(other);
        return other;
    }
};

QTEST_MAIN(InstallUSBTest)
#include "InstallUSBTest.moc"
