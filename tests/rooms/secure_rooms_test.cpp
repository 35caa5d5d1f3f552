// Online rooms on a server set up as players on a network get it
// (scripts/nats-players.sh): a NATS user per player, TLS. A third user of
// that server can neither read a room between two others, nor speak as
// either player, nor end or disturb their match.
#include <gtest/gtest.h>

#include "room_players.h"
#include "support/host_events.h"

namespace rooms_test {
namespace {

namespace wire = desktop_host::room_wire;

class SecureRoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        url = secureUrl();
        ASSERT_FALSE(url.empty()) << "no nats-server: run through ctest, which starts one";
        lobby = freshLobby();
    }
    void TearDown() override {
        players.clear();
        eng::Director::getInstance()->reset();
    }
    Player& add(const std::string& user, const std::string& name,
                std::optional<std::string> invitee = std::nullopt) {
        PlayerSetup s;
        s.name = name;
        s.url = url;
        s.lobby = lobby;
        s.user = user;
        s.password = passwordOf(user);
        s.caFile = authorityFile();
        s.invitee = std::move(invitee);
        players.push_back(std::make_unique<Player>(s));
        return *players.back();
    }
    static test_support::NatsIntruder::Login login(const std::string& user) {
        return {user, passwordOf(user), authorityFile()};
    }
    void pair(Player& a, Player& b) { pairPlayers(a, b); }

    std::string url;
    std::string lobby;
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(SecureRoomsTest, OnlyAPlayersUserWithItsPasswordOverTlsItTrustsGetsIn) {
    struct Case {
        const char* what;
        test_support::NatsIntruder::Login login;
    };
    const std::vector<Case> refused = {
        {"no user", {"", "", authorityFile()}},
        {"a wrong password", {"ann", "not-" + passwordOf("ann"), authorityFile()}},
        {"another user's password", {"ann", passwordOf("bob"), authorityFile()}},
        {"a user the server does not know", {"zoe", passwordOf("ann"), authorityFile()}},
        {"a server certificate it does not trust", {"ann", passwordOf("ann"), ""}},
    };
    for (const Case& c : refused) {
        test_support::NatsIntruder client(url, c.login);
        EXPECT_FALSE(client.connected()) << c.what;
    }
    // Nor does the server take a plain connection.
    test_support::NatsIntruder plain("nats://" + url.substr(url.find("://") + 3), {"ann", passwordOf("ann"), ""});
    EXPECT_FALSE(plain.connected());
    test_support::NatsIntruder right(url, login("ann"));
    EXPECT_TRUE(right.connected());

    test_support::LogCapture logs;
    Player& a = add("ann", "Ann");
    EXPECT_TRUE(connectAll({&a}));
    std::lock_guard<std::mutex> lock(logs.m);
    for (auto& line : logs.lines) EXPECT_EQ(line.find(passwordOf("ann")), std::string::npos) << line;
}

TEST_F(SecureRoomsTest, AThirdUserCannotListenToARoomBetweenTwoOthers) {
    Player& ann = add("ann", "Ann");
    Player& bob = add("bob", "Bob");
    pair(ann, bob);
    const wire::Subjects s(lobby);
    const std::string r = ann.room();
    test_support::NatsIntruder carol(url, login("carol"));
    ASSERT_TRUE(carol.connected());
    for (const std::string& subject :
         {std::string(">"), std::string("tarvolin.>"), std::string("tarvolin.v1.*.from.*.to.bob.>"),
          s.to("ann", "bob", r), s.to("bob", "ann", r), s.to("ann", "bob", wire::kControl),
          s.toFromAny("ann", wire::kInvite), "tarvolin.v1." + lobby + ".from.ann.>"}) {
        carol.listen(subject);
        EXPECT_TRUE(carol.wasRefused("Permissions Violation for Subscription to \"" + subject + "\""))
            << subject;
    }
    // What is addressed to carol she may read.
    carol.listen(s.toFromAny("carol", ">"));
    for (int k = 0; k < 20; ++k) {
        ann.send("to bob " + std::to_string(k));
        bob.send("to ann " + std::to_string(k));
    }
    ASSERT_TRUE(runUntil([&] { return ann.log->with("message:").size() == 20 && bob.log->with("message:").size() == 20; }));
    carol.flush();
    EXPECT_EQ(carol.heard(), 0);
    EXPECT_EQ(carol.errors().size(), 8u);
}

TEST_F(SecureRoomsTest, AThirdUserCannotSpeakAsEitherPlayerAndNothingItSendsChangesTheMatch) {
    Player& ann = add("ann", "Ann");
    Player& bob = add("bob", "Bob");
    pair(ann, bob);
    const wire::Subjects s(lobby);
    const std::string r = ann.room();
    ann.send("first");
    ASSERT_TRUE(runUntil([&] { return bob.log->has("message:first"); }));
    test_support::NatsIntruder carol(url, login("carol"));
    ASSERT_TRUE(carol.connected());
    auto envelope = [](wire::Kind k, const std::string& from, uint64_t n, const std::string& body,
                       const std::string& room) { return wire::encode({k, from, room, n, body}); };
    // A score of 250 and a result that the server won, as the game writes them.
    const std::string score = "{\n    \"datatype\": \"score\",\n    \"data\": \"+gAAAAAAAAAAAAAAAAAAAAAAAAA=\"\n}";
    const std::string result = "{\n    \"datatype\": \"result\",\n    \"data\": \"AQAAAAEAAAAAAAAA\"\n}";
    const std::vector<std::pair<wire::Kind, std::string>> forged = {
        {wire::Kind::MSG, score}, {wire::Kind::MSG, result}, {wire::Kind::BYE, ""},
        {wire::Kind::BYE, wire::kSilentBye}, {wire::Kind::CONFIRM, "Ann"}, {wire::Kind::WELCOME, "Ann"}};
    test_support::LogCapture logs;
    int n = 2;
    for (const auto& [kind, body] : forged) {
        for (const std::string& tail : {r, std::string(wire::kControl), std::string(wire::kInvite)}) {
            // As ann: the server refuses it.
            const std::string asAnn = s.to("ann", "bob", tail);
            EXPECT_TRUE(carol.send(asAnn, envelope(kind, "ann", n, body, r)));
            EXPECT_TRUE(carol.wasRefused("Permissions Violation for Publish to \"" + asAnn + "\"")) << asAnn;
            // As herself, naming ann, and naming herself: never the peer's relay.
            EXPECT_TRUE(carol.send(s.to("carol", "bob", tail), envelope(kind, "ann", n, body, r)));
            EXPECT_TRUE(carol.send(s.to("carol", "bob", tail), envelope(kind, "carol", n, body, r)));
        }
        ++n;
    }
    carol.flush();
    ann.send("after");
    ASSERT_TRUE(runUntil([&] { return bob.log->has("message:after"); }));
    bob.send("back");
    ASSERT_TRUE(runUntil([&] { return ann.log->has("message:back"); }));
    runUntil([] { return false; }, 300ms);
    EXPECT_EQ(bob.log->with("message:"), (std::vector<std::string>{"message:first", "message:after"}));
    for (Player* p : {&ann, &bob}) {
        EXPECT_TRUE(p->log->with("peerleft:").empty()) << p->name;
        EXPECT_TRUE(p->log->with("disconnected").empty()) << p->name;
        EXPECT_TRUE(p->log->with("invited:").empty()) << p->name;
    }
    EXPECT_TRUE(logs.contains("(another sender than its subject's)"));
}

TEST_F(SecureRoomsTest, AFloodFromAThirdUserMakesNoMoveOfTheRoomDrop) {
    Player& ann = add("ann", "Ann");
    Player& bob = add("bob", "Bob");
    pair(ann, bob);
    const wire::Subjects s(lobby);
    test_support::NatsIntruder mallory(url, login("mallory"));
    ASSERT_TRUE(mallory.connected());
    expectEveryTextThroughAFlood(
        ann, bob, mallory,
        {{s.to("mallory", "bob", wire::kControl), wire::encode({wire::Kind::OFFER, "mallory", wire::newId(), 0, "M"})},
         {s.to("mallory", "bob", wire::kInvite), wire::encode({wire::Kind::INVITE, "mallory", wire::newId(), 0, "M"})},
         {s.to("mallory", "bob", ann.room()), wire::encode({wire::Kind::MSG, "mallory", ann.room(), 1, "M"})},
         {s.match("mallory"), wire::encode({wire::Kind::SEEK, "mallory", wire::newId(), 0, ""})}});
}

TEST_F(SecureRoomsTest, AnInvitationGoesToTheFriendsUserNameAndNobodyElseHearsIt) {
    Player& ann = add("ann", "Ann", std::string("Bob"));  // user names are lower case, whatever is typed
    Player& bob = add("bob", "Bob");
    Player& carol = add("carol", "Bob");  // the same player name: it does not matter
    Player& dan = add("dan", "Dan", std::string("Bob Smith"));  // no user name
    ASSERT_TRUE(connectAll({&ann, &bob, &carol, &dan}));
    dan.invite();
    ASSERT_TRUE(runUntil([&] { return dan.log->has("cancel"); }));
    ann.invite();
    ASSERT_TRUE(runUntil([&] { return !bob.log->with("invited:").empty(); }));
    const std::string r = ann.room();
    EXPECT_EQ(bob.log->events, std::vector<std::string>{"invited:" + r + ",Ann"});
    bob.accept(r);
    ASSERT_TRUE(runUntil([&] { return bob.log->has("picture:0:64x64") && ann.log->has("picture:0:64x64"); }));
    ann.send("hello bob");
    ASSERT_TRUE(runUntil([&] { return bob.log->has("message:hello bob"); }));
    runUntil([] { return false; }, 300ms);
    EXPECT_TRUE(carol.log->events.empty());
}

}  // namespace
}  // namespace rooms_test
