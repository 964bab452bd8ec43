// The session-manager client over liblo: a server thread of its own receives the manager's
// requests, and every message goes out from that server's socket, so that the manager's
// answers come back to it.

#include <lo/lo.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/session/SessionManagerClient.h"

namespace cadenzo {
namespace {

// The API version the announce claims, major then minor, sent between the executable name and the
// process id.
constexpr int apiMajor = 1;
constexpr int apiMinor = 1;

class TOscSessionClient final : public TSessionManagerClient {
public:
    // Takes over the manager address and the server thread, and the destructor frees both.
    // Handlers are added here, before Announce starts the thread, so no request arrives before it
    // can be handled.
    TOscSessionClient(lo_address manager, lo_server_thread thread, TSessionRequests requests)
        : manager_(manager), thread_(thread), requests_(std::move(requests)) {
        // Open is registered for exactly three string arguments. A message with other types falls
        // through to the catch-all added last, because liblo tries methods in the order they were
        // added.
        lo_server_thread_add_method(thread_, OpenRequest, "sss", &TOscSessionClient::onOpen, this);
        lo_server_thread_add_method(thread_, SaveRequest, "", &TOscSessionClient::onSave, this);
        lo_server_thread_add_method(thread_, "/nsm/client/show_optional_gui", "",
                                    &TOscSessionClient::onShow, this);
        lo_server_thread_add_method(thread_, "/nsm/client/hide_optional_gui", "",
                                    &TOscSessionClient::onHide, this);
        // The manager's answers and notices that need nothing of the program.
        lo_server_thread_add_method(thread_, nullptr, nullptr, &TOscSessionClient::onOther, this);
    }

    // The thread is stopped before it is freed, so no handler runs on a destroyed client. The
    // address is freed last.
    ~TOscSessionClient() override {
        lo_server_thread_stop(thread_);
        lo_server_thread_free(thread_);
        lo_address_free(manager_);
    }

    // The thread starts before the announce goes out, so the manager's answer to the server's port
    // finds a listener.
    void Announce(const TSessionIdentity& identity) {
        lo_server_thread_start(thread_);
        std::lock_guard lock(sending_);
        lo_send_from(manager_, lo_server_thread_get_server(thread_), LO_TT_IMMEDIATE,
                     "/nsm/server/announce", "sssiii", identity.Name.c_str(),
                     identity.Capabilities.c_str(), identity.Executable.c_str(), apiMajor, apiMinor,
                     static_cast<int>(getpid()));
    }

    void Reply(const char* request, const std::string& message) override {
        send("/reply", "ss", request, message.c_str());
    }

    void Fail(const char* request, TSessionError code, const std::string& message) override {
        send("/error", "sis", request, static_cast<int>(code), message.c_str());
    }

    // The flag is compared and updated under the send lock, so two threads reporting the same
    // change send it once. The message goes out only after the lock is released, since send takes
    // the same lock again.
    void SetDirty(bool dirty) override {
        {
            std::lock_guard lock(sending_);
            if (dirty == dirty_) return;
            dirty_ = dirty;
        }
        send(dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
    }

    void SetWindowShown(bool shown) override {
        send(shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden", "");
    }

private:
    // Every outgoing message is sent under one mutex, because answers may come from any thread and
    // all of them share the server's socket.
    template <typename... Arguments>
    void send(const char* path, const char* types, Arguments... arguments) {
        std::lock_guard lock(sending_);
        lo_send_from(manager_, lo_server_thread_get_server(thread_), LO_TT_IMMEDIATE, path, types,
                     arguments...);
    }

    // Each handler gets its client back from the user data pointer given when its method was
    // added.
    static TOscSessionClient& self(void* data) { return *static_cast<TOscSessionClient*>(data); }
    // A string argument. OSC aligns arguments to four bytes only, less than the lo_arg union
    // asks for, so the argument is read as the bytes it is rather than through the union.
    static const char* text(lo_arg* argument) { return reinterpret_cast<const char*>(argument); }

    // Each handler forwards to the program's callback when one is set. Without a callback the
    // request gets no answer. Returning 0 marks the message as handled.
    static int onOpen(const char*, const char*, lo_arg** argv, int, lo_message, void* data) {
        if (self(data).requests_.Open)
            self(data).requests_.Open({text(argv[0]), text(argv[1]), text(argv[2])});
        return 0;
    }
    static int onSave(const char*, const char*, lo_arg**, int, lo_message, void* data) {
        if (self(data).requests_.Save) self(data).requests_.Save();
        return 0;
    }
    static int onShow(const char*, const char*, lo_arg**, int, lo_message, void* data) {
        if (self(data).requests_.ShowWindow) self(data).requests_.ShowWindow(true);
        return 0;
    }
    static int onHide(const char*, const char*, lo_arg**, int, lo_message, void* data) {
        if (self(data).requests_.ShowWindow) self(data).requests_.ShowWindow(false);
        return 0;
    }
    // Takes every other message and does nothing with it.
    static int onOther(const char*, const char*, lo_arg**, int, lo_message, void*) { return 0; }

    lo_address manager_;
    lo_server_thread thread_;
    TSessionRequests requests_;
    std::mutex sending_;
    bool dirty_ = false;
};

// liblo calls this on server errors. When where is null, only the message and the number are
// printed.
void reportServerError(int number, const char* message, const char* where) {
    std::fprintf(stderr, "session manager connection: %s (%d)%s%s\n", message, number,
                 where ? " at " : "", where ? where : "");
}

}  // namespace

std::unique_ptr<TSessionManagerClient> ConnectToSessionManager(const std::string& url,
                                                               const TSessionIdentity& identity,
                                                               TSessionRequests requests) {
    // A url that does not parse gives no address and therefore no client.
    lo_address manager = lo_address_new_from_url(url.c_str());
    if (!manager) {
        std::fprintf(stderr, "NSM_URL is not an OSC address: %s\n", url.c_str());
        return nullptr;
    }
    // A null port lets the system choose one. The server uses the protocol that the manager's url
    // names.
    lo_server_thread thread = lo_server_thread_new_with_proto(
        nullptr, lo_address_get_protocol(manager), reportServerError);
    if (!thread) {
        // The address is freed here because no client owns it yet.
        lo_address_free(manager);
        return nullptr;
    }
    auto client = std::make_unique<TOscSessionClient>(manager, thread, std::move(requests));
    // Announce runs only after the client owns both handles and has registered its methods.
    client->Announce(identity);
    return client;
}

}  // namespace cadenzo
