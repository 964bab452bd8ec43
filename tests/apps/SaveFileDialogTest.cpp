// The save dialogs: the file type's extension is added to a name typed without one, before the
// dialog asks about replacing a file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "apps/widgets/SaveFileDialog.h"

namespace cadenzo {
namespace {

TEST(SaveFileDialog, AddsTheTypesExtensionOnlyToANameWithoutOne) {
    const QStringList midi = {"mid"};
    // Each pair is a typed name and the name saved. A dot inside a folder name or inside the name,
    // as in "No.5", "Op. 27" or "Fantasia.Chromatica", still gets ".mid" added. "Song.MID",
    // "Song.midi" and "take.txt" stay as typed. A trailing dot becomes "Song.mid", not
    // "Song..mid".
    const std::pair<const char*, const char*> cases[] = {
        {"/songs/Song", "/songs/Song.mid"},
        {"/songs/Song.mid", "/songs/Song.mid"},
        {"/songs/Song.MID", "/songs/Song.MID"},
        {"/songs/Song.midi", "/songs/Song.midi"},
        {"/songs/Song.", "/songs/Song.mid"},
        {"/songs/Symphony No.5", "/songs/Symphony No.5.mid"},
        {"/songs/Op. 27", "/songs/Op. 27.mid"},
        {"/songs/Fantasia.Chromatica", "/songs/Fantasia.Chromatica.mid"},
        {"/songs/take.txt", "/songs/take.txt"},
        {"/my.songs/Song", "/my.songs/Song.mid"},
        {"Song", "Song.mid"},
    };
    for (const auto& [typed, saved] : cases)
        EXPECT_EQ(FileNameWithExtension(typed, midi), saved) << typed;
    // The extension comes from the list the caller passes, so a "syx" type is added the same way.
    EXPECT_EQ(FileNameWithExtension("/x/Init", {"syx"}), "/x/Init.syx");
}

class SaveFileDialogTest : public testing::Test {
protected:
    // Types name into the dialog's name field and presses Save; a question the dialog asks is
    // kept and answered No.
    bool save(TSaveFileDialog& dialog, const QString& name) {
        dialog.setDirectory(dir.path());
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        EXPECT_NE(field, nullptr);
        if (!field) return false;
        field->setFocus();
        field->setText(name);
        // The zero timer fires only once an event loop runs. Here that loop is the replace
        // question's own, so the timer finds that box as the active modal widget; with no question
        // asked, it does nothing.
        QTimer::singleShot(0, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions << box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        dialog.accept();
        // Accepted only if the dialog went through; answering No to the replace question leaves it
        // unaccepted.
        return dialog.result() == QDialog::Accepted;
    }

    QTemporaryDir dir;
    QStringList questions;
};

TEST_F(SaveFileDialogTest, TheQuestionAboutReplacingAFileNamesTheFileThatWouldBeWritten) {
    QFile existing(dir.filePath("Tune.mid"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    TSaveFileDialog replacing(nullptr, "Save As", "Standard Midi File", {"mid"});
    // "Tune" becomes Tune.mid, which exists, so the dialog asks; the answer No makes save return
    // false.
    EXPECT_FALSE(save(replacing, "Tune"));
    ASSERT_EQ(questions.size(), 1);
    // The question names "Tune.mid", so the extension was added before the check for an existing
    // file.
    EXPECT_TRUE(questions[0].startsWith("Tune.mid already exists")) << questions[0].toStdString();

    TSaveFileDialog fresh(nullptr, "Save As", "Standard Midi File", {"mid"});
    EXPECT_TRUE(save(fresh, "Other"));
    EXPECT_EQ(fresh.selectedFiles(), QStringList{dir.filePath("Other.mid")});
    // A name with no existing file raises no new question.
    EXPECT_EQ(questions.size(), 1);
}

}  // namespace
}  // namespace cadenzo
