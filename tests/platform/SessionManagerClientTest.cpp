// The session-manager client against a stand-in manager over OSC on the loopback address: the
// announcement, the answers to open and save, the dirty and clean notices, the window's state,
// and a client that goes away in the middle of a session.

#include "platform/session/SessionManagerClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "tests/platform/SessionManagerStandIn.h"

namespace cadenzo {
namespace {

TEST(SessionManagerClient, AnnouncesAnswersTheRequestsAndReportsItsState) {
    test::TSessionManagerStandIn manager;
    std::atomic<TSessionManagerClient*> client = nullptr;
    TSessionRequests requests;
    requests.Open = [&](const TSessionOpen& open) {
        client.load()->Reply(TSessionManagerClient::OpenRequest,
                             "Opened " + open.Path + "," + open.DisplayName + "," + open.ClientId);
    };
    requests.Save = [&] {
        client.load()->Fail(TSessionManagerClient::SaveRequest, seGeneral, "The disk is full");
    };
    requests.ShowWindow = [&](bool shown) { client.load()->SetWindowShown(shown); };
    auto owned = ConnectToSessionManager(
        manager.Url(), {"Cadenzo", ":dirty:optional-gui:", "cadenzo"}, std::move(requests));
    ASSERT_NE(owned, nullptr);
    client = owned.get();

    EXPECT_EQ(manager.Next(), "/nsm/server/announce Cadenzo|:dirty:optional-gui:|cadenzo|1|1|" +
                                  std::to_string(getpid()));
    manager.Send("/reply", {"/nsm/server/announce", "Welcome", "Stand-in", ":server-control:"});
    manager.Send("/nsm/client/open", {"/sessions/song/cadenzo.nABC", "Cadenzo", "nABC"});
    EXPECT_EQ(manager.Next(),
              "/reply /nsm/client/open|Opened /sessions/song/cadenzo.nABC,Cadenzo,nABC");

    // Only a change of state is told.
    owned->SetDirty(true);
    owned->SetDirty(true);
    owned->SetDirty(false);
    owned->SetDirty(false);
    EXPECT_EQ(manager.Next(), "/nsm/client/is_dirty");
    EXPECT_EQ(manager.Next(), "/nsm/client/is_clean");

    manager.Send("/nsm/client/save");
    EXPECT_EQ(manager.Next(), "/error /nsm/client/save|-1|The disk is full");
    manager.Send("/nsm/client/hide_optional_gui");
    EXPECT_EQ(manager.Next(), "/nsm/client/gui_is_hidden");
    manager.Send("/nsm/client/show_optional_gui");
    EXPECT_EQ(manager.Next(), "/nsm/client/gui_is_shown");

    // A session that ends: the client stops listening, and a late request reaches nobody.
    owned.reset();
    manager.Send("/nsm/client/save");
}

TEST(SessionManagerClient, AnAddressThatIsNoOscUrlIsRefused) {
    EXPECT_EQ(ConnectToSessionManager("not a url", {"Cadenzo", ":dirty:", "cadenzo"}, {}), nullptr);
}

}  // namespace
}  // namespace cadenzo
