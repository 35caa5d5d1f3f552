// Online rooms of the desktop against a real nats-server: players driven
// through the calls the game makes, and the room events each one hears, in
// the order the online scene relies on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include <nats/nats.h>

#include "room_players.h"
#include "support/host_events.h"
#include "support/nats_intruder.h"
#include "support/read_file.h"

namespace rooms_test {
namespace {

namespace wire = desktop_host::room_wire;

// Gives each test a lobby of its own on the shared server and owns its players. Events reach a
// player's log only while the test's thread runs frames, so tests wait with runUntil and then
// compare whole logs. Where an event must not come, they run frames for a fixed time first, so
// that it has a chance to show.
class RoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        url = fixtureUrl();
        // A fatal failure in SetUp keeps the test's body from running, so no player is made with
        // an empty URL.
        ASSERT_FALSE(url.empty()) << "no nats-server: run through ctest, which starts one";
        lobby = freshLobby();
    }
    void TearDown() override {
        // The hosts go first, because their events are posted to the director that is reset next.
        players.clear();
        eng::Director::getInstance()->reset();
    }
    // The reference stays good as more players are added: the vector moves its pointers, not the
    // players. URL and lobby are read at the call, so a test that wants another server must set
    // url before it.
    Player& add(const std::string& name, std::optional<std::string> invitee = std::nullopt) {
        PlayerSetup s;
        s.name = name;
        s.url = url;
        s.lobby = lobby;
        s.invitee = std::move(invitee);
        players.push_back(std::make_unique<Player>(s));
        return *players.back();
    }
    // Returns once both pictures have arrived, so each log then holds the join, the start, the
    // peer's name and its picture.
    void pair(Player& a, Player& b) { pairPlayers(a, b); }
    // A player whose server is not there: nothing listens on port 1.
    PlayerSetup alone() const {
        // Only fills in the setup. The caller makes the Player as a local, so its connection
        // attempts end with the test's scope.
        PlayerSetup s;
        s.name = "Alone";
        s.url = "nats://127.0.0.1:1";
        s.lobby = lobby;
        return s;
    }

    std::string url;
    std::string lobby;
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(RoomsTest, AQuickMatchStartsOneRoomAndRelaysTextsByteForByteInOrder) {
    Player& a = add("Alice");
    Player& b = add("Bob \xC3\xA9");
    pair(a, b);
    std::string r = a.room();
    // Start, then the peer's name and picture, before anything relayed.
    EXPECT_EQ(a.log->events, (std::vector<std::string>{"joined:" + r, "start:" + r, "name:0:Bob \xC3\xA9",
                                                       "picture:0:64x64"}));
    EXPECT_EQ(b.log->events,
              (std::vector<std::string>{"joined:" + r, "start:" + r, "name:0:Alice", "picture:0:64x64"}));

    // These are the contents a text-based relay could damage: JSON with line breaks, nothing at
    // all, CR LF, NUL with bytes that are not UTF-8, and the longest text allowed. The 13 takes in
    // the literal's closing NUL as well (3 + 1 + 6 + 2 = 12 before it), so that text also ends in
    // a NUL.
    const std::vector<std::string> texts = {
        "{\n    \"datatype\": \"findserver\",\n    \"data\": \"BQAAAAAAAAA=\"\n}",
        "",
        "line\r\nbreaks\n\n",
        std::string("nul\0inside\xFF\xFE", 13),
        std::string(wire::kMaxText, 'x'),
    };
    for (auto& t : texts) a.send(t);
    b.send("from Bob");
    // Waits on the count alone; the comparison after it then checks contents and order together.
    ASSERT_TRUE(runUntil([&] { return b.log->with("message:").size() == texts.size(); }));
    std::vector<std::string> expected;
    for (auto& t : texts) expected.push_back("message:" + t);
    EXPECT_EQ(b.log->with("message:"), expected);
    ASSERT_TRUE(runUntil([&] { return a.log->has("message:from Bob"); }));

    // A text beyond the limit is refused here and never sent; the room goes on.
    a.send(std::string(wire::kMaxText + 1, 'y'));
    // This text arrives only if the refused one used up no number, since a receiver drops a text
    // whose number is ahead of the one it expects.
    a.send("after");
    ASSERT_TRUE(runUntil([&] { return b.log->has("message:after"); }));
    EXPECT_EQ(b.log->with("message:").size(), texts.size() + 1);
    EXPECT_TRUE(b.log->with("peerleft:").empty());
    // Each log compares the thread of its events with the thread that made it, so one event raised
    // elsewhere is enough to set the flag.
    EXPECT_FALSE(a.log->offFrameThread || b.log->offFrameThread);
}

TEST_F(RoomsTest, TheGameHearsTheRoomThroughTheHostCallbacksOnTheFrameThread) {
    // The program's own path: host callbacks, frame-thread hand-over, the
    // registered listener of MultiPlayerHelpers with its name and picture defaults.
    PlayerSetup s;
    s.name = "Alice";
    s.url = url;
    s.lobby = lobby;
    players.push_back(std::make_unique<Player>(s));
    Player& a = *players.back();
    // The constructor gave this host the player's EventLog. It is replaced by a host without
    // roomEvents, so that events take the callbacks to MultiPlayerHelpers. The old host goes
    // first, which leaves one Alice in the lobby; a.log stays empty from here on and the listener
    // is what to look at.
    a.host.reset();
    desktop_host::DesktopHostOptions o;
    o.dataDir = test_support::scratchDir() + "host-path/";
    o.playerName = "Alice";
    o.rooms.url = url;
    o.rooms.lobby = lobby;
    a.host = std::make_unique<desktop_host::DesktopHost>(o);
    Player& b = add("Bob");
    // Each override notes the event and then passes it to the base class, so the default handling
    // of name and picture runs as well.
    struct Listener : test_support::HostEventRecorder {
        void onPvPLoadUserName(bool me, const std::string& n) override {
            note(std::string("name:") + (me ? "1:" : "0:") + n);
            MultiPlayerListener::onPvPLoadUserName(me, n);
        }
        void onPvPLoadUserImage(bool me, const uint32_t* px, int64_t n, int w, int h) override {
            note(std::string("picture:") + (me ? "1:" : "0:") + std::to_string(w) + "x" + std::to_string(h));
            MultiPlayerListener::onPvPLoadUserImage(me, px, n, w, h);
        }
    } listener;
    // The helpers are shared by the whole process and the listener is a local, so it is taken off
    // again at the end of the test.
    MultiPlayerHelpers::getInstance()->setListener(&listener);
    ASSERT_TRUE(connectAll({&a, &b}));
    a.quickMatch();
    b.quickMatch();
    // Alice's four events are join, start, name and picture. Bob still has his EventLog, so his
    // start is looked up there.
    ASSERT_TRUE(runUntil([&] { return !b.log->with("start:").empty() && listener.events.size() >= 4; }));
    b.send("hello");
    ASSERT_TRUE(runUntil([&] { return listener.events.size() >= 5; }));
    std::string r = b.room();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"joined:" + r, "start:" + r, "name:0:Bob",
                                                         "picture:0:64x64", "message:hello"}));
    // The recorder keeps the thread of each event; it must be this one, which runs the frames.
    for (auto id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
    MultiPlayerHelpers::getInstance()->setListener(nullptr);
}

TEST_F(RoomsTest, TenPlayersAskingAtOnceEndInFivePairs) {
    std::vector<Player*> all;
    for (int k = 0; k < 10; ++k) all.push_back(&add("P" + std::to_string(k)));
    ASSERT_TRUE(connectAll(all));
    // The requests go out back to back with no frames run in between, so hand-shakes of several
    // players can cross. That is where a player could end up in two rooms or two players could
    // choose the same third.
    for (Player* p : all) p->quickMatch();
    ASSERT_TRUE(runUntil(
        [&] {
            for (Player* p : all)
                if (p->log->with("start:").empty()) return false;
            return true;
        },
        30s));
    // Let late hand-shakes show themselves, if there were any.
    runUntil([] { return false; }, 1s);
    // byRoom groups players by the text of their start event, which holds the room id; peerOf maps
    // a player's name to the name it was told for its peer.
    std::map<std::string, std::vector<std::string>> byRoom;
    std::map<std::string, std::string> peerOf;
    for (Player* p : all) {
        auto starts = p->log->with("start:");
        // Exactly one start: a second would mean that a late hand-shake had moved the player to
        // another room.
        ASSERT_EQ(starts.size(), 1u) << p->name;
        EXPECT_TRUE(p->log->with("peerleft:").empty()) << p->name;
        byRoom[starts[0]].push_back(p->name);
        auto names = p->log->with("name:0:");
        ASSERT_EQ(names.size(), 1u);
        // "name:0:" is 7 characters long, so "name:0:P3" gives "P3".
        peerOf[p->name] = names[0].substr(7);
    }
    EXPECT_EQ(byRoom.size(), 5u);
    // Sharing a room is not enough: each of the two must also have been told the other's name.
    for (auto& [room, members] : byRoom) {
        ASSERT_EQ(members.size(), 2u) << room;
        EXPECT_EQ(peerOf[members[0]], members[1]);
        EXPECT_EQ(peerOf[members[1]], members[0]);
    }
}

TEST_F(RoomsTest, AnInvitationReachesTheNamedPlayerWhoJoinsByAcceptingIt) {
    Player& alice = add("Alice", std::string("Bob"));
    Player& bob = add("Bob");
    Player& carol = add("Carol");
    ASSERT_TRUE(connectAll({&alice, &bob, &carol}));
    alice.invite();
    ASSERT_TRUE(runUntil([&] { return !bob.log->with("invited:").empty(); }));
    std::string r = alice.room();
    // The inviter is in her room at once but the match has not started; her start comes only when
    // the invitation is taken up.
    EXPECT_EQ(alice.log->events, std::vector<std::string>{"joined:" + r});
    EXPECT_EQ(bob.log->events, std::vector<std::string>{"invited:" + r + ",Alice"});

    bob.accept(r);
    // The picture is the last event of a start, so once both have it the logs can be compared in
    // full.
    ASSERT_TRUE(
        runUntil([&] { return bob.log->has("picture:0:64x64") && alice.log->has("picture:0:64x64"); }));
    alice.send("first");
    ASSERT_TRUE(runUntil([&] { return bob.log->has("message:first"); }));
    EXPECT_EQ(alice.log->events,
              (std::vector<std::string>{"joined:" + r, "start:" + r, "name:0:Bob", "picture:0:64x64"}));
    EXPECT_EQ(bob.log->events,
              (std::vector<std::string>{"invited:" + r + ",Alice", "joined:" + r, "start:" + r,
                                        "name:0:Alice", "picture:0:64x64", "message:first"}));
    // Repeats of the invitation reached nobody else and raised nothing twice.
    runUntil([] { return false; }, 600ms);
    // Carol is in the same lobby, so an empty log shows that the invitation went by name and was
    // not told to everyone.
    EXPECT_TRUE(carol.log->events.empty());
    EXPECT_EQ(bob.log->with("invited:").size(), 1u);
}

TEST_F(RoomsTest, AnInvitationIsWithdrawnWhenTheInviterLeavesAndThenCannotBeAccepted) {
    Player& alice = add("Alice", std::string("Dave"));
    Player& dave = add("Dave");
    ASSERT_TRUE(connectAll({&alice, &dave}));
    alice.invite();
    ASSERT_TRUE(runUntil([&] { return !dave.log->with("invited:").empty(); }));
    std::string r = alice.room();
    alice.leave();
    ASSERT_TRUE(runUntil([&] { return dave.log->has("uninvited:" + r); }));
    // Leaving a room nobody else entered still gives the inviter her leftroom event.
    EXPECT_EQ(alice.log->events, (std::vector<std::string>{"joined:" + r, "leftroom:" + r}));
    // The id is now stale. Accepting it has to be answered, or the game would go on waiting: the
    // answer is a cancel, with no start.
    dave.accept(r);
    ASSERT_TRUE(runUntil([&] { return dave.log->has("cancel"); }));
    EXPECT_TRUE(dave.log->with("start:").empty());
}

TEST_F(RoomsTest, AnInvitationWhoseInviterVanishesIsRemovedAndAClosedPickerCancels) {
    Player& dave = add("Dave");
    Player& nobody = add("Nobody");  // closes the picker without a name
    // Kept out of the fixture's list so that the test can destroy her halfway through.
    auto alice = std::make_unique<Player>([&] {
        PlayerSetup s;
        s.name = "Alice";
        s.url = url;
        s.lobby = lobby;
        s.invitee = "Dave";
        return s;
    }());
    ASSERT_TRUE(connectAll({alice.get(), &dave, &nobody}));
    alice->invite();
    ASSERT_TRUE(runUntil([&] { return !dave.log->with("invited:").empty(); }));
    std::string r = alice->room();
    alice.reset();  // the program ends: its invitation goes with it
    // Alice made no leave call, so the withdrawal comes either from her host's shutdown or from
    // the repeats falling silent; the test accepts both.
    ASSERT_TRUE(runUntil([&] { return dave.log->has("uninvited:" + r); }));

    nobody.invite();
    // Without an invitee the picker answers with nothing. The whole log is then a single cancel,
    // so no room was joined before the choice was made.
    ASSERT_TRUE(runUntil([&] { return nobody.log->has("cancel"); }));
    EXPECT_EQ(nobody.log->events, std::vector<std::string>{"cancel"});
}

TEST_F(RoomsTest, LeavingTwiceGivesOneLeaveAndThePeerHearsItOnce) {
    Player& a = add("Alice");
    Player& b = add("Bob");
    pair(a, b);
    std::string r = a.room();
    a.leave();
    a.leave();
    ASSERT_TRUE(runUntil([&] { return b.log->has("peerleft:" + r); }));
    // Leaves time for a second leftroom or peerleft to arrive before they are counted.
    runUntil([] { return false; }, 300ms);
    EXPECT_EQ(a.log->with("leftroom:"), std::vector<std::string>{"leftroom:" + r});
    EXPECT_EQ(b.log->with("peerleft:"), std::vector<std::string>{"peerleft:" + r});
    // The peer left: what is sent now goes nowhere; the leave still comes once.
    b.send("anyone?");
    // Bob's room has lost its peer but is still his to leave, so the first of these calls gives
    // the event and the second gives nothing.
    b.leave();
    b.leave();
    ASSERT_TRUE(runUntil([&] { return b.log->has("leftroom:" + r); }));
    EXPECT_EQ(b.log->with("leftroom:").size(), 1u);
    EXPECT_TRUE(a.log->with("message:").empty());

    // Leaving a matching that found nobody, and leaving with nothing under way.
    Player& c = add("Carol");
    ASSERT_TRUE(connectAll({&c}));
    c.quickMatch();
    c.leave();
    c.leave();
    // Neither a cancel nor a leftroom may come: the join is raised only with a match, so a search
    // given up has no room to report on.
    runUntil([] { return false; }, 300ms);
    EXPECT_TRUE(c.log->events.empty());
}

TEST_F(RoomsTest, AnOldRoomsLeaveComesBeforeTheNewRoomsJoin) {
    Player& a = add("Alice");
    Player& b = add("Bob");
    Player& c = add("Carol");
    pair(a, b);
    std::string first = a.room();
    // A new quick match without leaving first: the old room is left for it.
    a.quickMatch();
    // Bob goes and does not ask again, so Carol is the one left for Alice to be matched with.
    b.leave();
    c.quickMatch();
    ASSERT_TRUE(
        runUntil([&] { return a.log->with("start:").size() == 2 && !c.log->with("start:").empty(); }));
    std::string second = a.room();
    ASSERT_NE(first, second);
    auto& ev = a.log->events;
    // Gives the position of an event's first occurrence, or the log's size if it is absent. A
    // missing leftroom thus fails the comparison below, and the two starts awaited above show that
    // the second join is there.
    auto at = [&](const std::string& e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
    // The scene handles one room at a time: a leave of the old room coming after the new join
    // could be taken for the end of the new match.
    EXPECT_LT(at("leftroom:" + first), at("joined:" + second));
    EXPECT_EQ(c.room(), second);
}

TEST_F(RoomsTest, APeerWhoseProgramIsKilledIsSeenToLeaveWithinSeconds) {
    Player& a = add("Alice");
    ASSERT_TRUE(connectAll({&a}));
    // The peer must be a process of its own, because only then can it die without any of its
    // destructors running and saying goodbye.
    pid_t peer = test_support::spawnProcess({ROOM_PEER_BIN, url, lobby, "Killed"});
    ASSERT_GT(peer, 0);
    a.quickMatch();
    // Kept in a variable and asserted only after the kill; an assertion here would return early
    // and leave the child running.
    bool started = runUntil([&] { return a.log->has("name:0:Killed"); }, 20s);
    kill(peer, SIGKILL);
    int status = 0;
    // Collects the dead child, which would otherwise remain as a zombie until the test program
    // ends.
    waitpid(peer, &status, 0);
    ASSERT_TRUE(started);
    std::string r = a.room();
    // SIGKILL leaves no chance for a goodbye, so the peer's silence is what tells. Player sets
    // beats of 250 ms and a timeout of 1500 ms; the 10 s only bound the wait.
    EXPECT_TRUE(runUntil([&] { return a.log->has("peerleft:" + r); }, 10s));
    // A room whose peer has gone still has to be left by the game, and that leave is confirmed as
    // usual.
    a.leave();
    ASSERT_TRUE(runUntil([&] { return a.log->has("leftroom:" + r); }));
}

TEST_F(RoomsTest, WithoutAServerTheRoomCallsAnswerAtOnceWithTheRoomLost) {
    // Declared before the player, so it also hears what the host logs while starting and closing.
    test_support::LogCapture logs;
    PlayerSetup s = alone();
    s.invitee = "Bob";
    Player p(s);
    // Gives the client time to try the connection and fail, so the calls meet a settled state.
    runUntil([] { return false; }, 200ms);
    EXPECT_FALSE(p.connected());
    // Five calls, three events: the quick match, the invitation and the acceptance each ask for a
    // room and hear that it is lost, while a text and a leave with no room raise nothing.
    p.quickMatch();
    p.invite();
    p.accept(wire::newId());
    p.send("x");
    p.leave();
    ASSERT_TRUE(runUntil([&] { return p.log->events.size() >= 3; }));
    // Waits on after the third event, so that a fourth would break the comparison.
    runUntil([] { return false; }, 200ms);
    EXPECT_EQ(p.log->events, (std::vector<std::string>{"disconnected", "disconnected", "disconnected"}));
    EXPECT_TRUE(
        logs.has("cpp ##### DesktopHost rooms MultiStartGame: no connection to a NATS server at "
                 "nats://127.0.0.1:1"));
}

TEST_F(RoomsTest, APeerSilentPastTheTimeoutIsLeftThereAndLosesTheRoomInsteadOfWinningIt) {
    Player& a = add("Alice");
    ASSERT_TRUE(connectAll({&a}));
    // The peer's events can be seen only in what it prints, so its output goes to a file. The
    // random id keeps a file of another run from being read, and the peer flushes each line, so
    // the file is current even while it hangs.
    const std::string out = test_support::scratchDir() + "silent-peer-" + wire::newId() + ".txt";
    pid_t peer = test_support::spawnProcess({ROOM_PEER_BIN, url, lobby, "Silent"}, out);
    ASSERT_GT(peer, 0);
    a.quickMatch();
    bool started = runUntil([&] { return a.log->has("name:0:Silent"); }, 20s);
    // The peer's program hangs for a while (stopped), then goes on.
    kill(peer, SIGSTOP);
    // Read before the wait, as the room id is needed for both the peerleft event here and the
    // check of the peer's output.
    const std::string r = a.room();
    // A stopped process keeps its socket open, so the server sees nothing amiss; only the missing
    // beats can tell Alice. If no match started there is nothing to wait for, and the wait is
    // skipped.
    bool left = started && runUntil([&] { return a.log->has("peerleft:" + r); }, 10s);
    // Sent whatever the result above, and all results are asserted only after the child has been
    // killed and collected.
    kill(peer, SIGCONT);
    auto peerSaid = [&](const std::string& line) {
        return test_support::readFile(out).find(line + "\n") != std::string::npos;
    };
    // The space belongs to the line: the peer prints the event, a space and its text, and this
    // event's text is empty.
    bool lost = runUntil([&] { return peerSaid("disconnected "); }, 10s);
    // Time for a wrong peerleft to be printed after the disconnect, before the peer is killed.
    runUntil([] { return false; }, 300ms);
    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    ASSERT_TRUE(started);
    // Alice saw her peer leave (her win); the peer, back, hears it lost the
    // room (a draw for it) and never that Alice left.
    EXPECT_TRUE(left);
    EXPECT_TRUE(lost) << test_support::readFile(out);
    EXPECT_FALSE(peerSaid("peerleft " + r)) << test_support::readFile(out);
}

TEST_F(RoomsTest, ClosingFlushesOnlyALiveConnectionAndAPeerHearsTheGoodbye) {
    {
        // The first case has its own capture and scope, so its log lines cannot satisfy the check
        // of the second.
        test_support::LogCapture logs;
        Player p(alone());
        runUntil([] { return false; }, 100ms);
        p.host->closeRooms();
        // No frames run between closing and this check, so closeRooms must have finished and
        // logged before it returned.
        EXPECT_TRUE(logs.has("cpp DesktopHost rooms: closed (no connection: nothing to flush)"));
    }
    test_support::LogCapture logs;
    Player& a = add("Alice");
    Player& b = add("Bob");
    pair(a, b);
    const std::string r = a.room();
    // Only the rooms are closed; the host and its log live on until the fixture drops the player.
    a.host->closeRooms();
    EXPECT_TRUE(logs.has("cpp DesktopHost rooms: closed (goodbye flushed)"));
    EXPECT_TRUE(runUntil([&] { return b.log->has("peerleft:" + r); }));
}

TEST_F(RoomsTest, AStoppedServerLosesTheRoomOnBothSides) {
    // A server of the test's own, since stopping the fixture's would take it away from tests
    // running beside this one.
    test_support::NatsServerProcess server(serverConf());
    ASSERT_FALSE(server.url().empty());
    // Must be set before the first add(), which copies it into the player's setup.
    url = server.url();
    Player& a = add("Alice");
    Player& b = add("Bob");
    pair(a, b);
    std::string r = a.room();
    server.stop();
    // With the server gone, neither player can tell the other anything, so each has to notice the
    // loss from its own connection.
    ASSERT_TRUE(runUntil([&] { return a.log->has("disconnected") && b.log->has("disconnected"); }));
    EXPECT_FALSE(a.connected());
    // A lost server must not pass for a peer that left, which the game counts as a win.
    EXPECT_TRUE(a.log->with("peerleft:").empty());
    // The disconnect does not close the room for the game: its leave is still answered, and as the
    // last event.
    a.leave();
    ASSERT_TRUE(runUntil([&] { return a.log->has("leftroom:" + r); }));
    EXPECT_EQ(a.log->events.back(), "leftroom:" + r);
}

TEST_F(RoomsTest, AServerThatAsksForCredentialsLetsInOnlyTheRightOnesAndNoSecretIsLogged) {
    // The first three fields are what the player offers, serverArgs is what the server demands,
    // and in tells whether the two agree.
    struct Case {
        const char* user;
        const char* password;
        const char* token;
        std::vector<std::string> serverArgs;
        bool in;
    };
    const std::vector<Case> cases = {
        {"player", "s3cret-pass", "", {"--user", "player", "--pass", "s3cret-pass"}, true},
        {"player", "wrong-pass", "", {"--user", "player", "--pass", "s3cret-pass"}, false},
        {"", "", "t0ken-value", {"--auth", "t0ken-value"}, true},
        {"", "", "bad-t0ken", {"--auth", "t0ken-value"}, false},
    };
    // Capture, server and player are made anew for each case and go in reverse order, so the lines
    // of a player shutting down are still caught by its own capture.
    for (const Case& c : cases) {
        test_support::LogCapture logs;
        test_support::NatsServerProcess server(serverConf(), c.serverArgs);
        ASSERT_FALSE(server.url().empty());
        PlayerSetup s;
        s.name = "Guarded";
        s.url = server.url();
        s.lobby = lobby;
        s.user = c.user;
        s.password = c.password;
        s.token = c.token;
        Player p(s);
        // A refusal gives no event to wait for, so the wrong credentials are given 1500 ms to get
        // in; the right ones end the wait as soon as they connect.
        bool in = runUntil([&] { return p.connected(); }, c.in ? 10s : 1500ms);
        EXPECT_EQ(in, c.in) << c.user << c.token;
        // The player is still alive and may log from other threads while the lines are read. Being
        // declared last, the lock is released before the player is destroyed.
        std::lock_guard<std::mutex> lock(logs.m);
        for (auto& line : logs.lines) {
            // All four secrets are looked for in each case, the refused ones too, since a failed
            // login is when a client is most likely to log what it tried.
            for (const char* secret : {"s3cret-pass", "wrong-pass", "t0ken-value", "bad-t0ken"})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

// A hostile third program on a server without users, where it can read
// every subject and send on any.
class HostilePeerTest : public RoomsTest {
protected:
    // The base comes first because it sets the URL the intruder connects to; TearDown goes the
    // other way round.
    void SetUp() override {
        RoomsTest::SetUp();
        intruder = std::make_unique<test_support::NatsIntruder>(url);
        ASSERT_TRUE(intruder->connected());
    }
    void TearDown() override {
        intruder.reset();
        RoomsTest::TearDown();
    }
    void inject(const std::string& subject, const std::string& bytes) {
        // ASSERT_TRUE needs a function that returns void, so a failed send ends this helper and is
        // reported there.
        ASSERT_TRUE(intruder->send(subject, bytes));
        // Pushes the forged bytes out before the caller sends its next real text, so the two go in
        // that order.
        intruder->flush();
    }
    std::unique_ptr<test_support::NatsIntruder> intruder;
    // A well-formed client id that belongs to neither player, so texts under it are judged by who
    // sends them and not by the form of the id.
    const std::string stranger = wire::newId();
};

TEST_F(HostilePeerTest, StrangersForgedAndMalformedTextsAreDroppedWithALogLineAndTheRoomPlaysOn) {
    Player& a = add("Alice");
    Player& b = add("Bob");
    pair(a, b);
    // Real ids of the running room: with them the forged subjects and envelopes are right in all
    // but the one point a case is about.
    const std::string r = a.room(), A = a.rooms().clientId(), B = b.rooms().clientId();
    const wire::Subjects s(lobby);
    // The sender is a parameter apart from the subject's, which lets a case put one name in the
    // subject and another in the envelope.
    auto envelope = [](wire::Kind k, const std::string& from, const std::string& room, uint64_t n,
                       const std::string& body) { return wire::encode({k, from, room, n, body}); };
    const std::string score250 = "{\n    \"datatype\": \"score\",\n    \"data\": \"+gAAAAAAAAAAAAAAAAAAAAAAAAA=\"\n}";
    // Makes sure that a first number has been used before the cases, one of which sends the number
    // 1 once more.
    b.send("first");
    ASSERT_TRUE(runUntil([&] { return a.log->has("message:first"); }));
    struct Case {
        const char* what;
        std::string subject;
        std::string bytes;
        const char* logged;  // nothing: the server never hands it to Alice
    };
    // Order matters for the numbers: Bob sends a text after each case, so by the time 7 is tried
    // he has sent three, and 7 is still ahead. The number expected keeps moving, which is why
    // those log fragments stop just before it.
    const std::vector<Case> cases = {
        {"garbage as the peer", s.to(B, A, r), "\x01\x02 not a message", "(no header line)"},
        {"oversize as the peer", s.to(B, A, r), envelope(wire::Kind::MSG, B, r, 2, std::string(wire::kMaxPayload, 'z')),
         "(oversize)"},
        {"a number ahead", s.to(B, A, r), envelope(wire::Kind::MSG, B, r, 7, score250), "(number 7, expected "},
        {"a number again", s.to(B, A, r), envelope(wire::Kind::MSG, B, r, 1, score250), "(number 1, expected "},
        {"another sender in the envelope", s.to(B, A, r), envelope(wire::Kind::MSG, stranger, r, 2, score250),
         "(another sender than its subject's)"},
        {"another room in the envelope", s.to(B, A, r), envelope(wire::Kind::MSG, B, wire::newId(), 2, score250),
         "(it names another room)"},
        {"a hand-shake in the room", s.to(B, A, r), envelope(wire::Kind::OFFER, B, r, 0, "Mallory"),
         "(no place in a room)"},
        {"a stranger's goodbye", s.to(stranger, A, r), envelope(wire::Kind::BYE, stranger, r, 0, ""), nullptr},
        {"a stranger's score", s.to(stranger, A, r), envelope(wire::Kind::MSG, stranger, r, 2, score250), nullptr},
        {"a confirm of the room naming the peer", s.to(B, A, wire::kControl),
         envelope(wire::Kind::CONFIRM, B, r, 0, "Bob"), "(a hand-shake of the running room)"},
        {"a stranger's welcome into the room", s.to(stranger, A, wire::kControl),
         envelope(wire::Kind::WELCOME, stranger, r, 0, "Mallory"), "(a hand-shake of the running room)"},
        {"a confirm naming the peer from a stranger", s.to(stranger, A, wire::kControl),
         envelope(wire::Kind::CONFIRM, B, r, 0, "Bob"), "(another sender than its subject's)"},
    };
    std::vector<std::string> expected = {"message:first"};
    // Each case injects one forgery, then sends a text each way. If the forgery had been counted
    // or had ended the room, the next real text would not come through.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test_support::LogCapture logs;
        inject(k.subject, k.bytes);
        // Bob's next text comes after the forged one: the room is still there.
        b.send(std::string("after ") + k.what);
        expected.push_back(std::string("message:after ") + k.what);
        ASSERT_TRUE(runUntil([&] { return a.log->has(expected.back()); }));
        // A hand-shake comes on a subscription of its own, so it may be read
        // after Bob's text: its drop is awaited rather than assumed done.
        if (k.logged) {
            EXPECT_TRUE(runUntil([&] { return logs.contains(k.logged); }));
        }
        // The other direction is tried too, because a forged goodbye could end the room on one
        // side only.
        a.send(std::string("back ") + k.what);
        ASSERT_TRUE(runUntil([&] { return b.log->has(std::string("message:back ") + k.what); }));
    }
    // The complete list of messages in order: one forged score let through, or one real text lost,
    // would make it differ.
    EXPECT_EQ(a.log->with("message:"), expected);
    EXPECT_TRUE(a.log->with("peerleft:").empty());
    EXPECT_TRUE(b.log->with("peerleft:").empty());
    EXPECT_TRUE(a.log->with("disconnected").empty() && b.log->with("disconnected").empty());
    EXPECT_TRUE(a.connected() && b.connected());
}

TEST_F(HostilePeerTest, InvitationsThatComeDuringAMatchWaitForItsEndAndOnlyAFewOfThem) {
    Player& a = add("Alice");
    Player& b = add("Bob");
    Player& carol = add("Carol", std::string("Bob"));
    pair(a, b);
    ASSERT_TRUE(connectAll({&carol}));
    carol.invite();
    ASSERT_TRUE(runUntil([&] { return !carol.room().empty(); }));
    // Lets Carol's invitation reach Bob before the ten others. Only a few are kept, so it has to
    // be among the first.
    runUntil([] { return false; }, 300ms);
    const wire::Subjects s(lobby);
    for (int k = 0; k < 10; ++k) {
        const std::string from = wire::newId();
        // Addressed by name, as invitations are, and each with a new sender and room, so that none
        // counts as a repeat of another.
        inject(s.to(from, wire::nameAddress("Bob"), wire::kInvite),
               wire::encode({wire::Kind::INVITE, from, wire::newId(), 0, "Mallory " + std::to_string(k)}));
    }
    runUntil([] { return false; }, 300ms);
    // Bob has received them by now but is in a match, so none may be shown yet.
    EXPECT_TRUE(b.log->with("invited:").empty());
    b.leave();
    ASSERT_TRUE(runUntil([&] { return b.log->has("invited:" + carol.room() + ",Carol"); }));
    // The kept invitations may come on separate frames; this lets the rest appear before they are
    // counted.
    runUntil([] { return false; }, 100ms);
    // Eleven were sent, Carol's and ten forged ones; at most four may be shown, so a sender of
    // many cannot fill Bob's screen.
    EXPECT_LE(b.log->with("invited:").size(), 4u);
    // The one that waited is a real invitation: taking it up starts the match.
    b.accept(carol.room());
    ASSERT_TRUE(runUntil([&] { return b.log->has("start:" + carol.room()) && carol.log->has("start:" + carol.room()); }));
}

TEST_F(HostilePeerTest, AFloodOfAsksHandShakesAndInvitationsMakesNoMoveOfTheRoomDrop) {
    Player& a = add("Alice");
    Player& b = add("Bob");
    pair(a, b);
    const wire::Subjects s(lobby);
    const std::string B = b.rooms().clientId();
    // The targets cover the three ways a stranger can reach Bob: his hand-shakes, with a valid
    // offer and with garbage, his invitations by name, and the lobby's match requests. The room's
    // texts are numbered, so one lost to a full queue would leave those after it ahead of the
    // number expected, and the comparison of all 300 would fail.
    expectEveryTextThroughAFlood(
        a, b, *intruder,
        {{s.to(stranger, B, wire::kControl), wire::encode({wire::Kind::OFFER, stranger, wire::newId(), 0, "Flood"})},
         {s.to(stranger, B, wire::kControl), "not a message at all"},
         {s.to(stranger, wire::nameAddress("Bob"), wire::kInvite),
          wire::encode({wire::Kind::INVITE, stranger, wire::newId(), 0, "Flood"})},
         {s.match(stranger), wire::encode({wire::Kind::SEEK, stranger, wire::newId(), 0, ""})}});
}

TEST_F(HostilePeerTest, TheServerEndsOnlyTheConnectionOfAClientThatSendsBeyondItsLimit) {
    Player& c = add("Carol");
    Player& d = add("Dan");
    pair(c, d);
    std::string big(8192, 'q');  // above the server's max_payload
    // libnats refuses to send it; a program of another kind would be cut off.
    EXPECT_FALSE(intruder->send("tarvolin.v1.x", big));
    // A bare socket speaks the protocol by hand, because the client library would stop the
    // oversized text before it reached the server.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1))));
    timeval limit{10, 0};
    // Bounds each read, so a server that kept the connection open would fail the test instead of
    // hanging it.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With verbose off the server does not acknowledge each command. PUB takes the subject and the
    // byte count, then the body. The subject is the one Dan uses towards Carol in their room, yet
    // the connection to be ended is this one and not Dan's.
    std::string wireText = "CONNECT {\"verbose\":false}\r\nPUB " +
                           wire::Subjects(lobby).to(d.rooms().clientId(), c.rooms().clientId(), c.room()) + " " +
                           std::to_string(big.size()) + "\r\n" + big + "\r\n";
    (void)!write(fd, wireText.data(), wireText.size());
    std::string answer;
    char buf[512];
    // Reads on to the end because the server greets a new connection with a line about itself, and
    // the error comes only after that.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
    close(fd);  // read() ended: the server closed the connection
    // The server's own error text shows that the size was the reason, not a mistake in the
    // hand-written commands.
    EXPECT_NE(answer.find("Maximum Payload"), std::string::npos) << answer;
    // Carol's text reaching Dan shows that both of their connections and the room outlived the one
    // that was ended.
    c.send("still here");
    ASSERT_TRUE(runUntil([&] { return d.log->has("message:still here"); }));
    EXPECT_TRUE(c.log->with("peerleft:").empty());
}

}  // namespace
}  // namespace rooms_test
