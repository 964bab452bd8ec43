#include "apps/widgets/SaveFileDialog.h"

#include <QFileInfo>
#include <QLineEdit>

namespace cadenzo {

namespace {

bool hasExtensionOfItsOwn(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return false;  // none, or a name that only begins with a dot
    const QStringView suffix = QStringView(fileName).mid(dot + 1);
    if (suffix.isEmpty() || suffix.size() > 4) return false;
    bool letter = false;
    for (const QChar c : suffix) {
        if (c.unicode() > 0x7F || !c.isLetterOrNumber()) return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

}  // namespace

QString FileNameWithExtension(const QString& name, const QStringList& extensions) {
    if (extensions.isEmpty()) return name;
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty()) return name;
    for (const QString& extension : extensions)
        if (fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) return name;
    if (hasExtensionOfItsOwn(fileName)) return name;
    // "Song." means "Song" with nothing after the dot: the dot is not doubled.
    return (name.endsWith(QLatin1Char('.')) ? name : name + QLatin1Char('.')) + extensions.front();
}

TSaveFileDialog::TSaveFileDialog(QWidget* parent, const QString& title, const QString& typeName,
                                 const QStringList& extensions)
    : QFileDialog(parent, title), extensions_(extensions) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    setNameFilter(QStringLiteral("%1 (%2)").arg(typeName, patterns.join(QLatin1Char(' '))));
}

// The name typed gets its extension in the name field itself, before the dialog's own checks
// (a folder, a file to replace) run on it.
void TSaveFileDialog::accept() {
    const QStringList chosen = selectedFiles();
    auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field && chosen.size() == 1 && !QFileInfo(chosen.front()).isDir())
        field->setText(FileNameWithExtension(field->text(), extensions_));
    QFileDialog::accept();
}

QString TSaveFileDialog::Ask(QWidget* parent, const QString& title, const QString& typeName,
                             const QStringList& extensions) {
    TSaveFileDialog dialog(parent, title, typeName, extensions);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace cadenzo
