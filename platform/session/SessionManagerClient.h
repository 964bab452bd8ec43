#pragma once
// A program's side of a session manager that speaks the NSM protocol (OSC messages over UDP):
// the program announces itself, and the manager tells it where to open its document, when to
// save it and when to hide or show its window; the program answers each request and reports
// when its document has unsaved changes and whether its window shows.
//
// The requests arrive on the client's own network thread: the handlers must hand them to the
// thread that owns the document. The answers may be sent from any thread.

#include <functional>
#include <memory>
#include <string>

namespace cadenzo {

// The error codes of the protocol's /error answers.
enum TSessionError {
    seGeneral = -1,
    seNoSessionOpen = -6,
    seBadProject = -9,
    seCreateFailed = -10,
};

// What the program tells the manager about itself.
struct TSessionIdentity {
    std::string Name;          // shown by the manager: "Cadenzo"
    std::string Capabilities;  // ":dirty:optional-gui:"
    std::string Executable;    // the program's file name, how the manager starts it again
};

// Where the manager has the program keep its document.
struct TSessionOpen {
    std::string Path;  // a prefix of the program's own: a folder or the start of a file name
    std::string DisplayName;
    std::string ClientId;
};

// Each handler is called on the client's network thread.
struct TSessionRequests {
    std::function<void(const TSessionOpen&)> Open;  // answer with Reply or Fail
    std::function<void()> Save;                     // answer with Reply or Fail
    std::function<void(bool shown)> ShowWindow;     // answer with SetWindowShown
};

class TSessionManagerClient {
public:
    // The requests answered.
    static constexpr const char* OpenRequest = "/nsm/client/open";
    static constexpr const char* SaveRequest = "/nsm/client/save";

    virtual ~TSessionManagerClient() = default;
    virtual void Reply(const char* request, const std::string& message) = 0;
    virtual void Fail(const char* request, TSessionError code, const std::string& message) = 0;
    // Tells the manager whether the document has unsaved changes; only a change is sent.
    virtual void SetDirty(bool dirty) = 0;
    virtual void SetWindowShown(bool shown) = 0;
};

// Announces the program to the manager at url (the NSM_URL the manager started it with) and
// listens for its requests until the client is destroyed. Null, with the reason on stderr,
// when the url cannot be used or the program was built without OSC.
std::unique_ptr<TSessionManagerClient> ConnectToSessionManager(const std::string& url,
                                                               const TSessionIdentity& identity,
                                                               TSessionRequests requests);

}  // namespace cadenzo
