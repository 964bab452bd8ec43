#pragma once
// The suite's help window: the help page cadenzo.html (beside the program in the build tree,
// under share/cadenzo when installed) in a window that belongs to a program's main window. It
// closes with the main window, so it never keeps a program running after Exit, and Esc or
// Ctrl+W close it as they close any window in front. Every program of the suite shows the same
// page, each opening it at its own section.

#include <QPointer>
#include <QString>
#include <QTextBrowser>

class QAction;

namespace cadenzo {

class THelpWindow {
public:
    // Shows the window held in window, making it first if there is none. section is an anchor
    // of the page ("" for its top); exitAction, when given, works in the window too.
    static void Show(QWidget* owner, QPointer<QTextBrowser>& window, const QString& title,
                     const QString& programFolder, const QString& section,
                     QAction* exitAction = nullptr);
};

}  // namespace cadenzo
