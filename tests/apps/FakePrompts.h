#pragma once
// Prompts that a test answers: each question is recorded (title and text, or the dialog's
// title) and answered from what the test set up, as a user would.

#include <QStringList>
#include <deque>

#include "apps/widgets/Prompts.h"

namespace cadenzo::test {

class TFakePrompts final : public TPrompts {
public:
    // What the next questions are answered with; when a queue runs dry, the default after it.
    std::deque<TAnswer> YesNoCancel;
    TAnswer DefaultYesNoCancel = Cancel;
    std::deque<bool> YesNo;
    bool DefaultYesNo = false;
    std::deque<QString> OpenNames, SaveNames;  // "" is a cancelled dialog

    // What was asked and shown, one line each: "question: <text>", "open: <title>",
    // "save: <type>|<extensions>|<suggested>", "error: <title>: <text>".
    QStringList Asked;
    QStringList Errors;

    TAnswer AskYesNoCancel(const QString&, const QString& question) override {
        Asked << "question: " + question;
        return take(YesNoCancel, DefaultYesNoCancel);
    }
    bool AskYesNo(const QString&, const QString& question) override {
        Asked << "question: " + question;
        return take(YesNo, DefaultYesNo);
    }
    QString AskOpenFileName(const QString& title, const QString&) override {
        Asked << "open: " + title;
        return take(OpenNames, QString());
    }
    QString AskSaveFileName(const QString&, const QString& typeName, const QStringList& extensions,
                            const QString& suggested) override {
        Asked << "save: " + typeName + "|" + extensions.join(",") + "|" + suggested;
        return take(SaveNames, QString());
    }
    void ShowError(const QString& title, const QString& text) override {
        Errors << title + ": " + text;
    }

private:
    template <typename T>
    static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty()) return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

}  // namespace cadenzo::test
