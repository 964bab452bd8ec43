#pragma once
// A session manager for tests: it listens for OSC over UDP on the loopback address, keeps every
// message a client sends as one line of text, and sends the client requests of its own. The
// messages arrive on liblo's server thread; Next waits for them on the test's.

#include <lo/lo.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cadenzo::test {

class TSessionManagerStandIn {
public:
    TSessionManagerStandIn() : thread_(lo_server_thread_new_with_proto(nullptr, LO_UDP, nullptr)) {
        lo_server_thread_add_method(thread_, nullptr, nullptr, &TSessionManagerStandIn::received,
                                    this);
        lo_server_thread_start(thread_);
    }
    ~TSessionManagerStandIn() {
        lo_server_thread_stop(thread_);
        lo_server_thread_free(thread_);
        if (client_) lo_address_free(client_);
    }
    TSessionManagerStandIn(const TSessionManagerStandIn&) = delete;
    TSessionManagerStandIn& operator=(const TSessionManagerStandIn&) = delete;

    // The NSM_URL a client is given.
    std::string Url() const {
        return "osc.udp://127.0.0.1:" + std::to_string(lo_server_thread_get_port(thread_)) + "/";
    }

    // The next message received, as "PATH ARG|ARG|..." (integers in decimal); empty when none
    // came in a generous while (a client that never sends fails the test rather than hangs it).
    // whileWaiting runs now and then, for a client that needs the test's thread to answer.
    std::string Next(const std::function<void()>& whileWaiting = {}) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::unique_lock lock(mutex_);
        while (received_.empty() && std::chrono::steady_clock::now() < giveUp) {
            if (whileWaiting) {
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
            arrived_.wait_for(lock, std::chrono::milliseconds(10));
        }
        if (received_.empty()) return {};
        std::string message = received_.front();
        received_.pop_front();
        return message;
    }

    // Sends a request with text arguments to the client that sent the last message.
    void Send(const char* path, const std::vector<std::string>& arguments = {}) {
        lo_message message = lo_message_new();
        for (const std::string& argument : arguments)
            lo_message_add_string(message, argument.c_str());
        {
            std::lock_guard lock(mutex_);
            lo_send_message_from(client_, lo_server_thread_get_server(thread_), path, message);
        }
        lo_message_free(message);
    }

private:
    static int received(const char* path, const char* types, lo_arg** argv, int argc,
                        lo_message message, void* data) {
        auto& self = *static_cast<TSessionManagerStandIn*>(data);
        std::string text = path;
        for (int i = 0; i < argc; ++i) {
            text += i ? "|" : " ";
            // Arguments are aligned to four bytes only: read as bytes, not through lo_arg.
            const auto* bytes = reinterpret_cast<const char*>(argv[i]);
            int32_t number = 0;
            if (types[i] == LO_INT32) std::memcpy(&number, bytes, sizeof number);
            text += types[i] == LO_STRING  ? std::string(bytes)
                    : types[i] == LO_INT32 ? std::to_string(number)
                                           : std::string("?");
        }
        const lo_address source = lo_message_get_source(message);
        std::lock_guard lock(self.mutex_);
        if (self.client_) lo_address_free(self.client_);
        self.client_ = lo_address_new(lo_address_get_hostname(source), lo_address_get_port(source));
        self.received_.push_back(std::move(text));
        self.arrived_.notify_one();
        return 0;
    }

    lo_server_thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> received_;
    lo_address client_ = nullptr;
};

}  // namespace cadenzo::test
