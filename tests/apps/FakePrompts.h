#pragma once
// Prompts that a test answers: each question is recorded (title and text, or the dialog's
// title) and answered from what the test set up, as a user would.

#include <QStringList>
#include <deque>
#include <memory>

#include "apps/widgets/DocumentWindow.h"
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
    std::deque<bool> OpenChecks;               // the open dialog's check box, when it has one
    std::deque<bool> Offers;                   // whether an error's offer is taken (not unless set)

    // What was asked and shown, one line each: "question: <text>", "open: <title>",
    // "save: <type>|<extensions>|<suggested>", "error: <title>: <text>".
    QStringList Asked;
    QStringList Errors;
    QStringList SaveTitles;  // the save dialogs' titles, in order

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
    QString AskOpenFileName(const QString& title, const QString&, const QString& checkBox,
                            bool& checked) override {
        Asked << "open: " + title + " [" + checkBox + "]";
        checked = take(OpenChecks, checked);
        return take(OpenNames, QString());
    }
    QString AskSaveFileName(const QString& title, const QString& typeName,
                            const QStringList& extensions, const QString& suggested) override {
        SaveTitles << title;
        Asked << "save: " + typeName + "|" + extensions.join(",") + "|" + suggested;
        return take(SaveNames, QString());
    }
    void ShowError(const QString& title, const QString& text) override {
        Errors << title + ": " + text;
    }
    bool ShowErrorOffering(const QString& title, const QString& text,
                           const QString& offer) override {
        Errors << title + ": " + text + " [" + offer + "]";
        return take(Offers, false);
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

// Gives a window prompts that answer every yes/no/cancel question with answer (until the test
// queues other answers) and cancel every file dialog; returns them.
inline TFakePrompts& FakePromptsOf(TDocumentWindow& window,
                                   TPrompts::TAnswer answer = TPrompts::No) {
    auto prompts = std::make_unique<TFakePrompts>();
    prompts->DefaultYesNoCancel = answer;
    TFakePrompts& fake = *prompts;
    window.SetPrompts(std::move(prompts));
    return fake;
}

}  // namespace cadenzo::test
