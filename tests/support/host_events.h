// Test helpers for the host bridges: a capture of every log line and a
// listener of every host event that notes the thread each one arrived on.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "services/host/AdmobHelper.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"

namespace test_support {

// Every log line, for checks of fixed formats.
struct LogCapture {
    std::mutex m;
    std::vector<std::string> lines;
    LogCapture() {
        eng::setLogSink([this](eng::LogPriority, const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(m);
            lines.push_back(text);
        });
    }
    ~LogCapture() { eng::setLogSink(nullptr); }
    bool has(const std::string& line) {
        std::lock_guard<std::mutex> lock(m);
        for (auto& l : lines)
            if (l == line) return true;
        return false;
    }
    bool contains(const std::string& part) {
        std::lock_guard<std::mutex> lock(m);
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Records every event with the thread it arrived on.
struct HostEventRecorder : NativeUtilsListener, AdmobListener, MultiPlayerListener {
    // Runs parallel to threads: events[i] arrived on threads[i]. note() appends to both, which
    // keeps the indices in step.
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void note(std::string e) {
        events.push_back(std::move(e));
        // Taken inside the callback, so it is the id of the thread that delivered the event.
        threads.push_back(std::this_thread::get_id());
    }
    void onLoadGameDataDoneCallback(const std::string& d) override { note("load:" + d); }
    // The std::string wrapper is needed because two character pointers cannot be added. A true
    // result is recorded as "share:1".
    void onShareFbResultCallback(bool ok) override { note(std::string("share:") + (ok ? "1" : "0")); }
    void onRewarded() override { note("rewarded"); }
    void onRewardedVideoAdClosed() override { note("closed"); }
    void onRewardedVideoAdFailedToLoad() override { note("failed"); }
    void onRewardedVideoAdLoaded() override { note("loaded"); }
    void onRewardedVideoAdOpened() override { note("opened"); }
    void onRewardedVideoStarted() override { note("started"); }
    void onRewardedVideoAdLeftApplication() override { note("left"); }
    void onRoomDisconnected() override { note("disconnected"); }
    void onPvPMessageReceived(const std::string& m) override { note("message:" + m); }
    void onPvPSignInResult(bool s) override { note(std::string("signin:") + (s ? "1" : "0")); }
    void onPvpJoinRoom(const std::string& r) override { note("joined:" + r); }
    void onPvPStartGame(const std::string& r) override { note("start:" + r); }
    void onPvPCancelGame() override { note("cancel"); }
    void onPvPPeerLeft(const std::string& t) override { note("peerleft:" + t); }
    void onPvPLeftRoom(const std::string& r) override { note("leftroom:" + r); }
    void onPvPOutGame() override { note("outgame"); }
    // Both values go into one entry, id first: id "7" and n "ab" give "invited:7,ab".
    void onPvPInvitationReceived(const std::string& id, const std::string& n) override {
        note("invited:" + id + "," + n);
    }
    void onPvPInvitationRemoved(const std::string& id) override { note("uninvited:" + id); }
};

}  // namespace test_support
