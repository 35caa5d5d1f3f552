// The notification centre (sender filter, snapshot on post), the shared
// random engine and the platform log.
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;

namespace {

// The centre is shared by all tests, and the observers capture locals of the test body by
// reference. TearDown removes them by target, even after a failed assertion, so that no later post
// calls into a finished test. The addresses of the three ints serve as target identities; their
// values are not used.
class NotificationTest : public ::testing::Test {
protected:
    NotificationCenter* center = NotificationCenter::getInstance();
    int a = 0, b = 0, c = 0;  // observer targets
    void TearDown() override {
        center->removeAllObservers(&a);
        center->removeAllObservers(&b);
        center->removeAllObservers(&c);
    }
};

TEST_F(NotificationTest, ObserverRunsWhenObjectOrFilterIsNullOrTheyAreEqual) {
    auto sender = Node::create();
    auto stranger = Node::create();
    struct Case {
        Ref* filter;
        Ref* posted;
        bool runs;
    };
    const Case cases[] = {
        {nullptr, nullptr, true},
        {nullptr, sender.get(), true},
        {sender.get(), nullptr, true},
        {sender.get(), sender.get(), true},
        {sender.get(), stranger.get(), false},
    };
    for (const Case& k : cases) {
        int runs = 0;
        // Starts as a node that none of the running cases posts, so a delivered null can be told
        // from no delivery at all.
        Ref* got = stranger.get();
        center->addObserver(
            &a, [&](Ref* o) { ++runs, got = o; }, "ping", k.filter);
        center->postNotification("ping", k.posted);
        // The observer listens to "ping" only. If names were not compared, the matching cases
        // would count 2 runs.
        center->postNotification("pong", k.posted);
        EXPECT_EQ(runs, k.runs ? 1 : 0);
        if (k.runs) {
            EXPECT_EQ(got, k.posted);
        }
        // Each round needs its own filter and captures the locals of that round, so the observer
        // must go before they do.
        center->removeObserver(&a, "ping");
    }
}

TEST_F(NotificationTest, PostDeliversToASnapshotOfTheObservers) {
    std::vector<std::string> log;
    // Registered before b, so it runs first and can remove b before its turn comes.
    center->addObserver(
        &a,
        [&](Ref*) {
            log.push_back("a");
            center->removeObserver(&b, "evt");  // b was in the snapshot: skipped
            center->addObserver(
                &c, [&](Ref*) { log.push_back("c"); }, "evt");  // waits for the next post
        },
        "evt");
    center->addObserver(
        &b, [&](Ref*) { log.push_back("b"); }, "evt");
    center->postNotification("evt");
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    log.clear();
    // Now c is in the snapshot. The first observer adds it again during this post, yet the log
    // gets a single "c".
    center->postNotification("evt");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(NotificationTest, RemovingByTargetAndNameLeavesTheTargetsOtherNames) {
    int x = 0, y = 0;
    center->addObserver(
        &a, [&](Ref*) { ++x; }, "x");
    center->addObserver(
        &a, [&](Ref*) { ++y; }, "y");
    center->addObserver(
        &a, [&](Ref*) { x += 100; }, "x");  // same target and name: kept once
    center->removeObserver(&a, "x");
    center->postNotification("x");
    center->postNotification("y");
    // One removal leaves nothing under "x". A surviving duplicate would have made this 1 or 100.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    // The return value is the number of observers removed: the one for "y", then none.
    EXPECT_EQ(center->removeAllObservers(&a), 1);
    EXPECT_EQ(center->removeAllObservers(&a), 0);
}

TEST(RandomTest, SameSeedReplaysTheSameDrawsAndBoundsAreInclusive) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(randomInt(0, 3));
        return v;
    };
    setRandomSeed(1234);
    auto first = draw();
    setRandomSeed(1234);
    EXPECT_EQ(draw(), first);
    setRandomSeed(4321);
    EXPECT_NE(draw(), first);
    bool seen[4] = {};
    for (int v : first) {
        // These assertions also keep the index into seen within its four entries.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        seen[v] = true;
    }
    // Reaching both 0 and 3 shows that the two ends are included. The seed is fixed, so the 50
    // draws do not vary from run to run.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    EXPECT_EQ(randomInt(5, 5), 5);
    EXPECT_EQ(randomInt(7, 2), 7);  // empty range gives the low end
    float f = randomFloat(1.f, 2.f);
    EXPECT_GE(f, 1.f);
    EXPECT_LT(f, 2.f);
}

TEST(LogTest, SinkCapturesPriorityTagAndFormattedText) {
    struct Line {
        LogPriority prio;
        std::string tag, text;
    };
    std::vector<Line> lines;
    setLogSink([&](LogPriority p, const std::string& tag, const std::string& text) {
        lines.push_back({p, tag, text});
    });
    EngineConfig config;
    config.appName = "probe";
    setEngineConfig(config);
    logPrint(LogPriority::Error, "cpp", "cpp ##### %s failed: %d", "save", 5);
    // Conversion marks inside an argument are plain text. The finished line must not be used as a
    // format again, or %s and %n would read arguments that do not exist.
    const std::string untrusted = "name with %s and %n";
    logPrint(LogPriority::Debug, "cpp", "player %s", untrusted.c_str());
    log("long %s", std::string(2000, 'x').c_str());
    // The sink captures the local lines, and the configuration is global too. Both are reset
    // before the first ASSERT, which would leave the test early on failure.
    setLogSink(nullptr);
    setEngineConfig(EngineConfig());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].prio, LogPriority::Error);
    EXPECT_EQ(lines[0].tag, "cpp");
    EXPECT_EQ(lines[0].text, "cpp ##### save failed: 5");
    EXPECT_EQ(lines[1].text, "player name with %s and %n");
    EXPECT_EQ(lines[2].prio, LogPriority::Info);
    EXPECT_EQ(lines[2].tag, "probe") << "log() is tagged with the application's name";
    // "long " is 5 characters, plus 2000: the text is not cut to a fixed buffer size.
    EXPECT_EQ(lines[2].text.size(), 2005u);
}

}  // namespace
