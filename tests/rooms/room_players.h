// Players for the room tests: each one a desktop host of its own with its
// NATS client, driven through the calls the game makes (MultiPlayerHelpers
// over HostCalls) and noting the room events it hears on the frame thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/director.h"
#include "platform/desktop/host/DesktopHost.h"
#include "platform/desktop/host/RoomWire.h"
#include "services/host/HostCalls.h"
#include "services/host/MultiPlayerHelpers.h"
#include "support/nats_intruder.h"
#include "support/nats_server.h"
#include "support/scratch_files.h"

namespace rooms_test {

using namespace std::chrono_literals;

inline std::string fixtureUrl() {
    return test_support::fixtureServerUrl(TARVOLIN_NATS_FIXTURE_DIR);
}
inline std::string serverConf() {
    return std::string(TARVOLIN_SOURCE_ROOT) + "/scripts/nats-rooms.conf";
}
// The fixture's server as players on a network get it: a user per player
// (ann, bob, carol, dan, mallory), TLS with a certificate of its own.
inline std::string secureUrl() {
    return test_support::fixtureServerUrl(TARVOLIN_NATS_SECURE_DIR);
}
inline std::string passwordFileOf(const std::string& user) {
    return std::string(TARVOLIN_NATS_SECURE_DIR) + "/setup/players/" + user + ".password";
}
inline std::string passwordOf(const std::string& user) {
    std::ifstream in(passwordFileOf(user));
    std::string pw;
    std::getline(in, pw);
    return pw;
}
inline std::string authorityFile() {
    return std::string(TARVOLIN_NATS_SECURE_DIR) + "/setup/tls/ca.pem";
}
// A lobby of its own for each test, so tests side by side on the fixture's
// server never meet.
inline std::string freshLobby() {
    return desktop_host::room_wire::newId();
}

// The room events one player hears, as the game would on the frame thread:
// "joined:R", "start:R", "name:0:N" (0 for the peer), "picture:0:WxH",
// "message:T", "peerleft:R", "leftroom:R", "cancel", "invited:R,N",
// "uninvited:R", "disconnected".
class EventLog : public desktop_host::RoomEvents, public std::enable_shared_from_this<EventLog> {
public:
    std::vector<std::string> events;  // frame thread
    bool offFrameThread = false;
    // Made on the test's thread, which runs the frames.
    const std::thread::id frameThread = std::this_thread::get_id();

    void joinedRoom(const std::string& r) override { note("joined:" + r); }
    void startGame(const std::string& r) override { note("start:" + r); }
    void cancelGame() override { note("cancel"); }
    void peerLeft(const std::string& r) override { note("peerleft:" + r); }
    void leftRoom(const std::string& r) override { note("leftroom:" + r); }
    void messageReceived(const std::string& t) override { note("message:" + t); }
    void loadUserName(bool me, const std::string& n) override {
        note(std::string("name:") + (me ? "1:" : "0:") + n);
    }
    void loadUserImage(bool me, const int32_t*, int64_t, int w, int h) override {
        note(std::string("picture:") + (me ? "1:" : "0:") + std::to_string(w) + "x" + std::to_string(h));
    }
    void invitationReceived(const std::string& id, const std::string& n) override {
        note("invited:" + id + "," + n);
    }
    void invitationRemoved(const std::string& id) override { note("uninvited:" + id); }
    void roomDisconnected() override { note("disconnected"); }

    // Events whose text starts with prefix.
    std::vector<std::string> with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    bool has(const std::string& event) const {
        for (auto& e : events)
            if (e == event) return true;
        return false;
    }

private:
    // Handed to the frame thread, as the host callbacks do.
    void note(std::string e) {
        eng::Director::getInstance()->runOnFrameThread([self = shared_from_this(), e = std::move(e)] {
            if (std::this_thread::get_id() != self->frameThread) self->offFrameThread = true;
            self->events.push_back(e);
        });
    }
};

struct PlayerSetup {
    std::string name;
    std::string url;
    std::string lobby;
    std::string user, password, token, caFile;
    // Whom the invitation picker names (nothing: the picker is cancelled).
    std::optional<std::string> invitee;
    // Short beats so that silence is noticed quickly in tests.
    std::chrono::milliseconds beat{250};
    std::chrono::milliseconds peerTimeout{1500};
};

class Player {
public:
    explicit Player(const PlayerSetup& s) : log(std::make_shared<EventLog>()), name(s.name) {
        desktop_host::DesktopHostOptions o;
        o.dataDir = test_support::scratchDir() + "player-" + desktop_host::room_wire::newId() + "/";
        o.playerName = s.name;
        o.answerDelay = 0ms;
        o.openLink = [](const std::string&) { return true; };
        o.rooms.url = s.url;
        o.rooms.lobby = s.lobby;
        o.rooms.user = s.user;
        o.rooms.password = s.password;
        o.rooms.token = s.token;
        o.rooms.caFile = s.caFile;
        o.rooms.beatInterval = s.beat;
        o.rooms.peerTimeout = s.peerTimeout;
        o.rooms.inviteRepeat = 250ms;
        o.rooms.inviteTimeout = 1500ms;
        o.roomEvents = log;
        auto invitee = s.invitee;
        o.askInvitee = [invitee](std::function<void(std::optional<std::string>)> done) { done(invitee); };
        host = std::make_unique<desktop_host::DesktopHost>(o);
    }
    ~Player() {
        if (HostCalls::getBackend() == host.get()) HostCalls::setBackend(nullptr);
    }

    // A call of the game, made with this player's host as the back end.
    void call(const std::function<void(MultiPlayerHelpers*)>& fn) {
        HostCalls::setBackend(host.get());
        fn(MultiPlayerHelpers::getInstance());
        HostCalls::setBackend(nullptr);
    }
    void quickMatch() {
        call([](MultiPlayerHelpers* m) { m->startQuickGame(); });
    }
    void invite() {
        call([](MultiPlayerHelpers* m) { m->invitePlayers(); });
    }
    void accept(const std::string& id) {
        call([&](MultiPlayerHelpers* m) { m->invitationAccepted(id); });
    }
    void send(const std::string& text) {
        call([&](MultiPlayerHelpers* m) { m->sendMessagePvP(text, true); });
    }
    void leave() {
        call([](MultiPlayerHelpers* m) { m->leaveRoom(); });
    }
    bool connected() {
        bool on = false;
        call([&](MultiPlayerHelpers* m) { on = m->isInternetConnected(); });
        return on;
    }
    desktop_host::NatsRooms& rooms() { return host->rooms(); }
    std::string room() { return rooms().roomId(); }

    std::shared_ptr<EventLog> log;
    std::string name;
    std::unique_ptr<desktop_host::DesktopHost> host;
};

// Runs frames until pred holds or the time is up (a bound on the wait, not a
// timed check); pred's last answer.
inline bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        eng::Director::getInstance()->drainFrameThreadQueue();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
}

inline bool connectAll(const std::vector<Player*>& players) {
    return runUntil([&] {
        for (Player* p : players)
            if (!p->connected()) return false;
        return true;
    });
}

// Both ask for a quick match and are paired with each other. The peer's
// name and picture come on frames after the start: both have them too.
inline void pairPlayers(Player& a, Player& b) {
    ASSERT_TRUE(connectAll({&a, &b}));
    a.quickMatch();
    b.quickMatch();
    ASSERT_TRUE(runUntil([&] { return !a.log->with("picture:").empty() && !b.log->with("picture:").empty(); }));
    ASSERT_EQ(a.room(), b.room());
}

// Bob hears every one of Alice's texts, in order, while a third client
// sends all it can to Bob's hand-shakes, his invitations and the lobby.
inline void expectEveryTextThroughAFlood(Player& a, Player& b, test_support::NatsIntruder& intruder,
                                         const std::vector<std::pair<std::string, std::string>>& targets) {
    std::atomic<int> flooded{0};
    std::thread flood([&] { flooded = intruder.flood(targets, 300000, 4s); });
    std::vector<std::string> expected;
    for (int k = 0; k < 300; ++k) {
        std::string text = "move " + std::to_string(k);
        a.send(text);
        expected.push_back("message:" + text);
        runUntil([] { return false; }, 5ms);
    }
    EXPECT_TRUE(runUntil([&] { return b.log->with("message:").size() >= expected.size(); }, 20s));
    flood.join();
    EXPECT_GT(flooded, 10000);
    EXPECT_EQ(b.log->with("message:"), expected);
    EXPECT_TRUE(a.log->with("peerleft:").empty() && b.log->with("peerleft:").empty());
    b.send("still there");
    EXPECT_TRUE(runUntil([&] { return a.log->has("message:still there"); }));
}

}  // namespace rooms_test
