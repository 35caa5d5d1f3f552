// Online rooms through a real loopback nats-server: how long two players
// who both ask for a quick match wait until both are started, and how long a
// relayed text takes from one player's send to the other's receipt. Each on
// an open server (scripts/nats-rooms.conf) and on one set up as players on a
// network get it (scripts/nats-players.sh: a NATS user each, TLS).
//   bench_rooms [ROUNDS] [MESSAGES]   (defaults 50 and 1000)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/host/NatsRooms.h"
#include "platform/desktop/host/RoomWire.h"
#include "support/nats_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when events arrive, on the rooms' thread (no frame in between).
struct Stopwatch : desktop_host::RoomEvents {
    // Guards the counters and times below: events write them on the rooms' thread while the
    // measuring thread waits on cv.
    std::mutex m;
    std::condition_variable cv;
    // These only grow and are never reset, so a waiter asks for a running total, not for one more
    // event.
    int starts = 0, lefts = 0, messages = 0;
    Clock::time_point lastStart, lastMessage;
    void joinedRoom(const std::string&) override {}
    void startGame(const std::string&) override { bump(starts, lastStart); }
    void cancelGame() override {}
    void peerLeft(const std::string&) override {}
    void leftRoom(const std::string&) override {
        // Only the count of departures matters, so the time goes into a local that is dropped.
        Clock::time_point t;
        bump(lefts, t);
    }
    void messageReceived(const std::string&) override { bump(messages, lastMessage); }
    void loadUserName(bool, const std::string&) override {}
    void loadUserImage(bool, const int32_t*, int64_t, int, int) override {}
    void invitationReceived(const std::string&, const std::string&) override {}
    void invitationRemoved(const std::string&) override {}
    void roomDisconnected() override {}
    // Count and time change under one lock, so a waiter that sees the new count also finds the
    // time that belongs to it.
    void bump(int& counter, Clock::time_point& when) {
        std::lock_guard<std::mutex> lock(m);
        ++counter;
        when = Clock::now();
        cv.notify_all();
    }
    // An event that came before the call still counts, because the total is checked before
    // sleeping. Returns false if the total is not reached within 10 seconds.
    bool waitFor(int& counter, int value) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return counter >= value; });
    }
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Picks the sample nearest to rank q, without interpolating. With 50 samples the median is
    // v[25] (24.5 + 0.5) and p99 is v[49] (48.51 + 0.5, cut to 49), the same as the maximum; with
    // 1000 samples p99 is v[989].
    auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
    };
    std::printf("  %-34s n=%-5zu median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, v.size(), at(0.5), at(0.99),
                v.back());
}

// Pairs two players rounds times, then relays messages texts one way.
int measure(const char* label, const desktop_host::RoomOptions& oa, const desktop_host::RoomOptions& ob, int rounds,
            int messages) {
    auto ea = std::make_shared<Stopwatch>(), eb = std::make_shared<Stopwatch>();
    desktop_host::NatsRooms a(oa, "A", ea), b(ob, "B", eb);
    // One deadline covers both players' connections, not 10 seconds for each.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!a.isConnected() || !b.isConnected()) {
        if (Clock::now() > until) {
            std::fprintf(stderr, "bench_rooms: %s: no connection\n", label);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::vector<double> pairing;
    for (int k = 0; k < rounds; ++k) {
        auto t0 = Clock::now();
        a.startQuickGame();
        b.startQuickGame();
        if (!ea->waitFor(ea->starts, k + 1) || !eb->waitFor(eb->starts, k + 1)) {
            std::fprintf(stderr, "bench_rooms: no pairing in round %d\n", k);
            return 1;
        }
        // A pairing ends when the later of the two players is started. The times were stamped as
        // the events arrived, so the wake-up of this thread is not counted.
        pairing.push_back(ms(std::max(ea->lastStart, eb->lastStart) - t0));
        if (std::getenv("BENCH_ROOMS_VERBOSE"))
            std::fprintf(stderr, "round %d: %.1f ms\n", k, pairing.back());
        // The last round skips leaving, so that both players are still in a room for the messages
        // below.
        if (k + 1 == rounds) break;
        a.leaveRoom();
        b.leaveRoom();
        // Lets both departures arrive before the next round asks for a match. The result is not
        // checked: after a timeout the loop just goes on.
        ea->waitFor(ea->lefts, k + 1);
        eb->waitFor(eb->lefts, k + 1);
    }
    std::printf("%s\n", label);
    report("both ask -> both started", pairing);

    const std::string text =
        "{\n    \"datatype\": \"score\",\n    \"data\": \"AAAAAAoAAAAAAAAAAgAAAAAAAAA=\"\n}";
    std::vector<double> latency;
    for (int k = 0; k < messages; ++k) {
        auto t0 = Clock::now();
        a.sendMessage(text);
        // Waiting for each receipt before the next send keeps one text under way at a time, so the
        // figures hold no queueing behind earlier texts.
        if (!eb->waitFor(eb->messages, k + 1)) {
            std::fprintf(stderr, "bench_rooms: message %d lost\n", k);
            return 1;
        }
        latency.push_back(ms(eb->lastMessage - t0));
    }
    report("send -> peer receives (one way)", latency);
    return 0;
}

// Returns the line without its newline, ready to use as a password, or an empty string if the file
// cannot be read.
std::string firstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    int messages = argc > 2 ? std::atoi(argv[2]) : 1000;
    const std::string root = TARVOLIN_SOURCE_ROOT;
    desktop_host::RoomOptions o;
    // Set before any copy of o is made, so both players share one lobby in both measurements.
    o.lobby = desktop_host::room_wire::newId();
    {
        test_support::NatsServerProcess server(root + "/scripts/nats-rooms.conf");
        if (server.url().empty()) {
            std::fprintf(stderr, "bench_rooms: cannot start nats-server\n");
            return 1;
        }
        o.url = server.url();
        if (int failed = measure("open loopback server", o, o, rounds, messages)) return failed;
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/tarvolin-bench-rooms-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    // The quotes keep a path with spaces as one shell word. Only standard output is discarded, so
    // the script's error messages still show.
    const std::string setup = "sh '" + root + "/scripts/nats-players.sh' '" + dir +
                              "' --tls 127.0.0.1,localhost player-a player-b >/dev/null";
    if (std::system(setup.c_str()) != 0) {
        std::fprintf(stderr, "bench_rooms: scripts/nats-players.sh failed\n");
        return 1;
    }
    // Declared outside the block so that the result outlives the server object, which is destroyed
    // before its folder is removed.
    int failed = 0;
    {
        test_support::NatsServerProcess server(dir + "/nats-rooms.conf");
        if (server.url().empty()) {
            std::fprintf(stderr, "bench_rooms: cannot start nats-server with users\n");
            return 1;
        }
        o.url = server.url();
        // Goes into o before the copies, so both players get it; only user and password differ
        // between them.
        o.caFile = dir + "/tls/ca.pem";
        desktop_host::RoomOptions oa = o, ob = o;
        oa.user = "player-a";
        oa.password = firstLine(dir + "/players/player-a.password");
        ob.user = "player-b";
        ob.password = firstLine(dir + "/players/player-b.password");
        failed = measure("TLS, a NATS user each", oa, ob, rounds, messages);
    }
    std::filesystem::remove_all(dir);
    return failed;
}
