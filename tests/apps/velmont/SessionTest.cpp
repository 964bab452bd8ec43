// A program's window in a session, through the adapter every program of the suite shares: the
// voice/patch/preset editor against a stand-in session manager over OSC on the loopback address.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "apps/velmont/VPPForm.h"
#include "apps/widgets/SessionAdapter.h"
#include "patches/PatchList.h"
#include "tests/apps/FakePrompts.h"
#include "tests/platform/SessionManagerStandIn.h"

namespace cadenzo {
namespace {

class Session : public testing::Test {
protected:
    // The next message the window sends; the requests are answered on this thread meanwhile.
    std::string next() {
        return manager_.Next([] { QCoreApplication::processEvents(); });
    }
    int savedCount(const QString& path) const {
        TPatchList list;
        list.LoadFromFile(path.toStdString(), dir_.path().toStdString());
        return list.Count();
    }

    QTemporaryDir dir_;
    TVPPForm form_{dir_.path()};
    test::TFakePrompts& prompts_ = test::FakePromptsOf(form_, TPrompts::Cancel);
    test::TSessionManagerStandIn manager_;
};

TEST_F(Session, TheSessionOpensSavesHidesAndHearsOfChangesAndClosingOnlyHides) {
    form_.show();
    const auto session =
        TSessionAdapter::Join(form_, "Velmont", QString::fromStdString(manager_.Url()));
    ASSERT_NE(session, nullptr);
    const std::string announce = next();
    EXPECT_EQ(announce.rfind("/nsm/server/announce Velmont|:dirty:optional-gui:|", 0), 0u)
        << announce;

    // No document at the session's path yet: the new one is saved there.
    const QString prefix = dir_.filePath("Song/velmont.nXYZ");
    manager_.Send("/nsm/client/open", {prefix.toStdString(), "Velmont", "nXYZ"});
    EXPECT_EQ(next(), "/reply /nsm/client/open|Created");
    EXPECT_EQ(next(), "/nsm/client/gui_is_shown");
    EXPECT_EQ(session->DocumentPath(), prefix + ".pmp");
    EXPECT_EQ(form_.FileName(), prefix + ".pmp");
    EXPECT_TRUE(QFileInfo(prefix + ".pmp").isFile());

    form_.Action("editNew")->trigger();
    ASSERT_TRUE(form_.Modified());
    EXPECT_EQ(next(), "/nsm/client/is_dirty");
    manager_.Send("/nsm/client/save");
    EXPECT_EQ(next(), "/nsm/client/is_clean");
    EXPECT_EQ(next(), "/reply /nsm/client/save|Saved");
    EXPECT_EQ(savedCount(prefix + ".pmp"), form_.Tree().Count());

    manager_.Send("/nsm/client/hide_optional_gui");
    EXPECT_EQ(next(), "/nsm/client/gui_is_hidden");
    EXPECT_FALSE(form_.isVisible());
    manager_.Send("/nsm/client/show_optional_gui");
    EXPECT_EQ(next(), "/nsm/client/gui_is_shown");
    EXPECT_TRUE(form_.isVisible());

    // Closing the window with changes asks nothing: the window hides, the program stays in the
    // session with its changes.
    form_.Action("editNew")->trigger();
    EXPECT_EQ(next(), "/nsm/client/is_dirty");
    EXPECT_FALSE(form_.close());
    EXPECT_EQ(next(), "/nsm/client/gui_is_hidden");
    EXPECT_FALSE(form_.isVisible());
    EXPECT_TRUE(form_.Modified());
    EXPECT_TRUE(prompts_.Asked.isEmpty()) << prompts_.Asked.join("; ").toStdString();
}

TEST_F(Session, TheDocumentAlreadyAtTheSessionsPathOpensAndNothingSavesBeforeIt) {
    const QString prefix = dir_.filePath("velmont.nXYZ");
    TPatchList list;
    list.Add("Organ", patchkey::Make(1, false, 16, 0, 0));
    list.SaveToFile((prefix + ".pmp").toStdString());
    const auto session =
        TSessionAdapter::Join(form_, "Velmont", QString::fromStdString(manager_.Url()));
    ASSERT_NE(session, nullptr);
    next();  // the announcement
    manager_.Send("/nsm/client/save");
    EXPECT_EQ(next(), "/error /nsm/client/save|-6|No document is open yet");
    manager_.Send("/nsm/client/open", {prefix.toStdString(), "Velmont", "nXYZ"});
    EXPECT_EQ(next(), "/reply /nsm/client/open|Opened");
    EXPECT_EQ(next(), "/nsm/client/gui_is_hidden");
    EXPECT_EQ(form_.FileName(), prefix + ".pmp");
    EXPECT_EQ(form_.Tree().Count(), 1);
}

TEST_F(Session, AWindowOutsideASessionJoinsNone) {
    EXPECT_EQ(TSessionAdapter::Join(form_, "Velmont", {}), nullptr);
}

}  // namespace
}  // namespace cadenzo
