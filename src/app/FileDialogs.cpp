/*
 * Converts filters in the Windows form into Qt name filters and runs QFileDialog to open a file,
 * save one or pick a folder. qtNameFilters walks the description and pattern pairs, drops the
 * pattern text from each description and rebuilds it from the converted patterns. Each
 * QtFileDialogs method sets up a modal dialog and passes it to chosenPath, which sets the start
 * folder, runs the dialog and returns the first selected path.
 */
#include "app/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace kestrova::app {
namespace {

// "Kestrova Files (*.kvf)" -> "Kestrova Files": the patterns are put back from the pattern part.
QString descriptionWithoutPatterns(const QString& description)
{
    // Only the last parenthesised group counts, and only if it has no nested brackets, together
    // with the blanks around it: "Files (a) (b)" becomes "Files (a)".
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString plain = description;
    plain.remove(trailingPatterns);
    return plain.trimmed();
}

QString qtPatterns(const QString& windowsPatterns)
{
    QStringList patterns;
    // SkipEmptyParts drops ";;" gaps, and the trimmed test drops parts made only of blanks. So
    // "*.kvf; *.*" becomes "*.kvf *".
    for (const QString& part : windowsPatterns.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        patterns << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    return patterns.join(u' ');
}

std::optional<std::string> chosenPath(QFileDialog& dialog, const std::string& startFolder)
{
    // An empty start folder opens the home folder.
    dialog.setDirectory(startFolder.empty() ? QDir::homePath() : QString::fromStdString(startFolder));
    // Cancelling, or accepting with nothing selected, gives nothing. Otherwise only the first
    // selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace

QStringList qtNameFilters(const QString& windowsFilter)
{
    QStringList filters;
    const QStringList parts = windowsFilter.split(u'|');
    // Pairs are read two at a time, and a lone trailing description is ignored. "A (*.a)|*.a|All
    // (*.*)|*.*||" splits into six parts; the pairs start at 0, 2 and 4, and part 4 is empty, so
    // the loop stops there.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& patterns = parts[i + 1];
        if (description.isEmpty())  // the "||" that ends the list
            break;
        const QString converted = qtPatterns(patterns);
        // An entry whose patterns are all blank is skipped, but later entries are still read.
        if (converted.isEmpty())
            continue;
        const QString name = descriptionWithoutPatterns(description);
        // If the description is only patterns, the filter is just "(patterns)" with no name before
        // it.
        filters << (name.isEmpty() ? QString() : name + u' ') + u'(' + converted + u')';
    }
    return filters;
}

std::string folderToStartIn(const std::string& path)
{
    // QFileInfo resolves a relative path against the process's current folder before these checks.
    if (!path.empty()) {
        const QFileInfo info(QString::fromStdString(path));
        if (info.isDir())
            return QDir::cleanPath(info.absoluteFilePath()).toStdString();
        if (info.absoluteDir().exists())
            return QDir::cleanPath(info.absolutePath()).toStdString();
    }
    return QDir::homePath().toStdString();
}

std::optional<std::string> QtFileDialogs::openFile(const QString& filter, const std::string& startFolder,
                                                   QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(qtNameFilters(filter));
    return chosenPath(dialog, startFolder);
}

std::optional<std::string> QtFileDialogs::saveFile(const QString& filter, const QString& defaultExtension,
                                                   const std::string& startFolder, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(qtNameFilters(filter));
    // The suffix is given without a dot, as the header states.
    dialog.setDefaultSuffix(defaultExtension);
    return chosenPath(dialog, startFolder);
}

std::optional<std::string> QtFileDialogs::chooseFolder(const QString& title, const std::string& startFolder,
                                                       QWidget* parent)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosenPath(dialog, startFolder);
}

}  // namespace kestrova::app
