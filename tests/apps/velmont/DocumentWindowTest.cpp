// The document window every program builds on: the caption and its modified mark, the question
// before changes are lost with each answer, Save and Save As, a file that cannot be read, and
// the recent files.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <stdexcept>

#include "apps/widgets/DocumentWindow.h"
#include "tests/apps/FakePrompts.h"

namespace cadenzo {
namespace {

// A document of one line of text.
class TTextWindow final : public TDocumentWindow {
public:
    // The window takes ownership of the fake prompts through the unique_ptr. Fake keeps a plain
    // pointer, valid while the window lives, so tests can set answers and read what was asked.
    TTextWindow() : TDocumentWindow(type()) {
        auto prompts = std::make_unique<test::TFakePrompts>();
        Fake = prompts.get();
        SetPrompts(std::move(prompts));
    }
    // SaveQuestion's %1 becomes the file's full path, as the caption test checks.
    static TDocumentType type() {
        TDocumentType t;
        t.Caption = "Text Editor";
        t.TypeName = "Text File";
        t.Extensions = {"txt"};
        t.OpenFilter = "Text (*.txt)";
        t.SaveQuestion = "Keep the text of %1?";
        t.UntitledSaveQuestion = "Keep the new text?";
        return t;
    }
    void Type(const QString& text) {
        // Any change of text sets the modified flag, as typing would.
        Text = text;
        SetModified(true);
    }
    void New() {
        Text.clear();
        // Clearing the file name makes the window untitled, so the untitled question is used.
        SetFileName({});
        SetModified(false);
    }
    QString Text;
    test::TFakePrompts* Fake;

protected:
    void WriteDocument(const QString& path) override {
        QFile file(path);
        // A failed write is reported by throwing. The window then shows an error and keeps its
        // file name, as the failing-files test checks.
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write");
        file.write(Text.toUtf8());
    }
    void ReadDocument(const QString& path) override {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + path).toStdString());
        Text = QString::fromUtf8(file.readAll());
    }
    // This name is offered in Save As for an untitled document.
    QString SuggestedFileName() const override { return "notes.txt"; }
};

class DocumentWindowTest : public testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(name); }
    void writeText(const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    QByteArray readText(const QString& file) {
        QFile in(file);
        // Returns "(none)" when the file cannot be opened, so a missing file is told apart from an
        // empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(none)");
    }
    QTemporaryDir dir_;
    TTextWindow window_;
};

TEST_F(DocumentWindowTest, TheCaptionNamesTheFileWithoutItsFolderAndMarksChanges) {
    EXPECT_EQ(window_.Caption(), "Text Editor - Untitled");
    EXPECT_FALSE(window_.isWindowModified());
    writeText(path("a.txt"), "alpha");
    ASSERT_TRUE(window_.OpenFile(path("a.txt")));
    EXPECT_EQ(window_.Caption(), "Text Editor - a.txt");
    // windowTitle holds the [*] placeholder that the desktop fills with the modified mark.
    EXPECT_EQ(window_.windowTitle(), "Text Editor - a.txt[*]");
    window_.Type("beta");
    EXPECT_TRUE(window_.isWindowModified());
    EXPECT_EQ(window_.SaveQuestion(), "Keep the text of " + path("a.txt") + "?");
    window_.New();
    EXPECT_EQ(window_.SaveQuestion(), "Keep the new text?");
}

TEST_F(DocumentWindowTest, AskingToSaveFollowsTheAnswer) {
    const struct {
        const char* What;
        bool Titled;
        TPrompts::TAnswer Answer;
        const char* SaveAsName;  // "" cancels the Save As dialog
        bool GoesOn;
        bool Written;
    } cases[] = {
        {"untitled, yes, saved as", false, TPrompts::Yes, "new.txt", true, true},
        {"untitled, yes, Save As cancelled", false, TPrompts::Yes, "", false, false},
        {"untitled, no", false, TPrompts::No, "", true, false},
        {"untitled, cancel", false, TPrompts::Cancel, "", false, false},
        {"titled, yes", true, TPrompts::Yes, "", true, true},
        {"titled, no", true, TPrompts::No, "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString target = c.Titled ? path("titled.txt") : path("new.txt");
        QFile::remove(path("new.txt"));
        // titled.txt is rewritten as "old" each round, so a Yes in an earlier round cannot leak
        // into the next.
        writeText(path("titled.txt"), "old");
        window_.New();
        if (c.Titled) {
            ASSERT_TRUE(window_.OpenFile(path("titled.txt")));
        }
        window_.Type("changed");
        window_.Fake->Asked.clear();
        window_.Fake->YesNoCancel = {c.Answer};
        window_.Fake->SaveNames = {*c.SaveAsName ? path(c.SaveAsName) : QString()};

        EXPECT_EQ(window_.AskToSave(), c.GoesOn);
        ASSERT_FALSE(window_.Fake->Asked.isEmpty());
        EXPECT_EQ(window_.Fake->Asked.front(),
                  "question: " + (c.Titled ? "Keep the text of " + target + "?"
                                           : QString("Keep the new text?")));
        if (!c.Titled && c.Answer == TPrompts::Yes) {
            // Only an untitled Yes opens Save As, which offers the type name, the extension and
            // SuggestedFileName.
            EXPECT_EQ(window_.Fake->Asked.value(1), "save: Text File|txt|notes.txt");
        }
        // An unwritten file keeps "old" if titled, or stays missing if untitled.
        EXPECT_EQ(readText(target), c.Written ? "changed" : (c.Titled ? "old" : "(none)"));
        EXPECT_EQ(window_.Modified(), !c.Written);
    }
    // Unmodified: nothing to ask.
    window_.New();
    window_.Fake->Asked.clear();
    EXPECT_TRUE(window_.AskToSave());
    EXPECT_TRUE(window_.Fake->Asked.isEmpty());
}

TEST_F(DocumentWindowTest, ClosingIsCancelledWithTheQuestion) {
    window_.Type("unsaved");
    // The first close gets Cancel and is refused. The second gets No, so the window closes without
    // saving.
    window_.Fake->YesNoCancel = {TPrompts::Cancel, TPrompts::No};
    QCloseEvent refused;
    QCoreApplication::sendEvent(&window_, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QCloseEvent accepted;
    QCoreApplication::sendEvent(&window_, &accepted);
    EXPECT_TRUE(accepted.isAccepted());
}

TEST_F(DocumentWindowTest, FilesThatCannotBeReadOrWrittenSayWhyAndChangeNothing) {
    writeText(path("a.txt"), "alpha");
    ASSERT_TRUE(window_.OpenFile(path("a.txt")));
    // A missing file and a path in a folder that does not exist both fail. The file name and text
    // stay as they were, and each error names its path.
    EXPECT_FALSE(window_.OpenFile(path("missing.txt")));
    EXPECT_EQ(window_.FileName(), path("a.txt"));
    EXPECT_EQ(window_.Text, "alpha");
    EXPECT_FALSE(window_.SaveToFile(path("no folder/b.txt")));
    EXPECT_EQ(window_.FileName(), path("a.txt"));
    ASSERT_EQ(window_.Fake->Errors.size(), 2);
    EXPECT_TRUE(window_.Fake->Errors[0].contains("missing.txt"));
    EXPECT_TRUE(window_.Fake->Errors[1].startsWith("Save: " + path("no folder/b.txt")));
}

TEST_F(DocumentWindowTest, RecentFilesAreOfferedAndKept) {
    writeText(path("a.txt"), "alpha");
    writeText(path("b.txt"), "beta");
    ASSERT_TRUE(window_.OpenFile(path("a.txt")));
    ASSERT_TRUE(window_.OpenFile(path("b.txt")));
    QMenu* reopen = window_.ReopenMenu();
    ASSERT_EQ(reopen->actions().size(), 1);  // the current file is not offered
    EXPECT_EQ(reopen->actions().front()->text(), path("a.txt"));
    // Triggering the entry reopens a.txt.
    reopen->actions().front()->trigger();
    EXPECT_EQ(window_.Text, "alpha");

    QSettings settings(path("settings.ini"), QSettings::IniFormat);
    window_.WriteRecentFiles(settings);
    TTextWindow again;
    // The list goes through an ini file in the temporary folder into a second window. That window
    // has no current file, so it offers both entries.
    again.ReadRecentFiles(settings);
    EXPECT_EQ(again.RecentFiles().Items(),
              (std::vector<std::string>{path("a.txt").toStdString(), path("b.txt").toStdString()}));
    EXPECT_EQ(again.ReopenMenu()->actions().size(), 2);
}

}  // namespace
}  // namespace cadenzo
