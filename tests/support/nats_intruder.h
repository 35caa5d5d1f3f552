// A hostile third client for the online-room tests: a plain libnats
// connection of our own that sends whatever it likes wherever the server
// lets it, listens wherever the server lets it, and notes what the server
// refused it (permission violations come back as asynchronous errors).
#pragma once

#include <nats/nats.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class NatsIntruder {
public:
    struct Login {
        std::string user;
        std::string password;
        std::string caFile;
    };

    explicit NatsIntruder(const std::string& url, const Login& login = {}) {
        natsOptions* o = nullptr;
        natsOptions_Create(&o);
        natsOptions_SetURL(o, url.c_str());
        if (!login.user.empty()) natsOptions_SetUserInfo(o, login.user.c_str(), login.password.c_str());
        if (!login.caFile.empty()) {
            natsOptions_SetSecure(o, true);
            natsOptions_LoadCATrustedCertificates(o, login.caFile.c_str());
        }
        natsOptions_SetErrorHandler(o, onError, this);
        natsOptions_SetTimeout(o, 5000);
        status_ = natsConnection_Connect(&nc_, o);
        natsOptions_Destroy(o);
        if (status_ != NATS_OK) nc_ = nullptr;
    }
    ~NatsIntruder() {
        for (natsSubscription* s : subs_) natsSubscription_Destroy(s);
        if (nc_) natsConnection_Destroy(nc_);
    }
    NatsIntruder(const NatsIntruder&) = delete;
    NatsIntruder& operator=(const NatsIntruder&) = delete;

    bool connected() const { return nc_ != nullptr; }
    natsStatus status() const { return status_; }

    bool send(const std::string& subject, const std::string& bytes) {
        return nc_ && natsConnection_Publish(nc_, subject.c_str(), bytes.data(), static_cast<int>(bytes.size())) ==
                          NATS_OK;
    }
    // Waits until the server has read everything sent so far.
    void flush() {
        if (nc_) natsConnection_FlushTimeout(nc_, 5000);
    }
    // Subscribes to a subject (wildcards allowed); what arrives is counted.
    void listen(const std::string& subject) {
        natsSubscription* s = nullptr;
        if (nc_ && natsConnection_Subscribe(&s, nc_, subject.c_str(), onMessage, this) == NATS_OK)
            subs_.push_back(s);
        flush();
    }
    int heard() const { return heard_; }
    // The errors the server reported, as libnats gives their text.
    std::vector<std::string> errors() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }
    // Whether an error naming the text has come within the wait.
    bool wasRefused(const std::string& text, std::chrono::milliseconds wait = std::chrono::seconds(5)) const {
        const auto until = std::chrono::steady_clock::now() + wait;
        do {
            for (const std::string& e : errors())
                if (e.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    // Sends the messages of targets round after round, as fast as it can,
    // until count messages have gone out or the time is up.
    int flood(const std::vector<std::pair<std::string, std::string>>& targets, int count,
              std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        int sent = 0;
        while (sent < count && std::chrono::steady_clock::now() < until)
            for (const auto& [subject, bytes] : targets)
                if (send(subject, bytes)) ++sent;
        flush();
        return sent;
    }

private:
    static void onError(natsConnection* nc, natsSubscription*, natsStatus err, void* self) {
        auto* me = static_cast<NatsIntruder*>(self);
        const char* text = nullptr;
        natsConnection_GetLastError(nc, &text);
        std::lock_guard<std::mutex> lock(me->mutex_);
        me->errors_.push_back(std::string(natsStatus_GetText(err)) + ": " + (text ? text : ""));
    }
    static void onMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* self) {
        ++static_cast<NatsIntruder*>(self)->heard_;
        natsMsg_Destroy(msg);
    }

    natsConnection* nc_ = nullptr;
    natsStatus status_ = NATS_OK;
    std::vector<natsSubscription*> subs_;
    std::atomic<int> heard_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> errors_;
};

}  // namespace test_support
