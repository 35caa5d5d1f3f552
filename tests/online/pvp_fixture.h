// Test helpers for the online match: one side of a match (a plain PvpManager
// whose sends, posts, lifetime counts and random numbers are recorded or
// scripted), two sides wired back to back through message queues, and a
// capture of the log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/PvpManager.h"
#include "support/host_events.h"

namespace pvp_test {

// Every log line, with counts of the lines that begin alike.
struct LogLines : test_support::LogCapture {
    int count(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(m);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

// One device's match object with everything it reaches outside recorded.
class Side {
public:
    Side() {
        PvpManager::Links links;
        links.sendToPeer = [this](const std::string& text) { sent.push_back(text); };
        links.post = [this](const std::string& name) {
            posts.push_back(name);
            if (onPost) onPost(name);
        };
        links.countWin = [this] { ++lifetimeWins; };
        links.countLose = [this] { ++lifetimeLosses; };
        links.lifetimeWins = [this] { return lifetimeWins; };
        links.lifetimeLosses = [this] { return lifetimeLosses; };
        links.drawRandom = [this] {
            if (randoms.empty()) return int32_t{1000};
            int32_t r = randoms.front();
            randoms.pop_front();
            return r;
        };
        m = std::make_unique<PvpManager>(links);
    }
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    PvpManager* operator->() { return m.get(); }
    PvpManager& operator*() { return *m; }

    int posted(const std::string& name) const {
        return static_cast<int>(std::count(posts.begin(), posts.end(), name));
    }
    void clearRecords() {
        sent.clear();
        posts.clear();
    }

    std::unique_ptr<PvpManager> m;
    std::vector<std::string> sent;
    std::vector<std::string> posts;
    std::function<void(const std::string&)> onPost;
    int32_t lifetimeWins = 0;
    int32_t lifetimeLosses = 0;
    // Numbers the next draws give (1000 once they run out).
    std::deque<int32_t> randoms;
    // What the scene would pass as layerReady for received messages.
    bool layerReady = true;
};

// Two devices in one room: what one sends waits in a queue until deliver()
// hands it to the other, in order, as the room would.
class Pair {
public:
    Side a, b;

    // Delivers everything queued in both directions, including what the
    // deliveries send in turn; answers how many texts were delivered.
    int deliver() {
        int delivered = 0;
        for (bool moved = true; moved;) {
            moved = false;
            moved |= deliverOne(a, b, aSent);
            moved |= deliverOne(b, a, bSent);
            if (moved) ++delivered;
        }
        return delivered;
    }
    // Delivers only what `from` has sent so far, one way.
    void deliverFrom(Side& from) {
        Side& to = &from == &a ? b : a;
        size_t& cursor = &from == &a ? aSent : bSent;
        while (cursor < from.sent.size()) to->deserializeDataIn(from.sent[cursor++], to.layerReady);
    }
    // Both rooms started (a first) and every message delivered: a round runs,
    // with a as the server unless the numbers say otherwise.
    void startRound(int32_t aNumber = 9, int32_t bNumber = 3) {
        a.randoms = {aNumber};
        b.randoms = {bNumber};
        a->startMatch();
        b->startMatch();
        deliver();
        a->resetRound();
        b->resetRound();
    }
    Side& server() { return a->isServer() ? a : b; }
    Side& client() { return a->isServer() ? b : a; }

private:
    bool deliverOne(Side& from, Side& to, size_t& cursor) {
        if (cursor >= from.sent.size()) return false;
        std::string text = from.sent[cursor++];
        to->deserializeDataIn(text, to.layerReady);
        return true;
    }
    size_t aSent = 0, bSent = 0;
};

}  // namespace pvp_test
