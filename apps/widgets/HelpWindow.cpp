/*
 * Builds the help browser once and afterwards only brings it forward; the caller's QPointer goes
 * null when the closed window deletes itself, so the next call builds a new one.
 */
#include "apps/widgets/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace cadenzo {

void THelpWindow::Show(QWidget* owner, QPointer<QTextBrowser>& window, const QString& title,
                       const QString& programFolder, const QString& section, QAction* exitAction) {
    if (!window) {
        auto* help = new QTextBrowser(owner);
        // A child of owner shown as its own window, so it is destroyed with the main window.
        help->setWindowFlag(Qt::Window);
        help->setAttribute(Qt::WA_DeleteOnClose);
        // Closing help never counts as closing the program's last window.
        help->setAttribute(Qt::WA_QuitOnClose, false);
        help->setObjectName("helpWindow");
        help->setWindowTitle(title);
        help->resize(640, 520);
        auto* close = new QAction("Close", help);
        close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
        QObject::connect(close, &QAction::triggered, help, &QWidget::close);
        help->addAction(close);
        if (exitAction) help->addAction(exitAction);
        // The build-tree copy beside the program is tried before the installed one; the first that
        // exists wins.
        const QStringList places = {QDir(programFolder).filePath("cadenzo.html"),
                                    QDir(programFolder).filePath("../share/cadenzo/cadenzo.html")};
        for (const QString& place : places)
            if (QFileInfo::exists(place)) {
                QUrl url = QUrl::fromLocalFile(place);
                if (!section.isEmpty()) url.setFragment(section);
                help->setSource(url);
                break;
            }
        // No help file was found in either place, so the source is still empty.
        if (help->source().isEmpty())
            help->setPlainText("The help file cadenzo.html was not found.");
        window = help;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace cadenzo
