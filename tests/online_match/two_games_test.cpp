// Two game programs (headless, each with a script of its own and a data
// folder of its own) playing each other online through a real nats-server:
// a quick match played to a result, an invitation taken from the banner, a
// program killed in the middle of a round (the other's win reaches its disk
// before it is killed too), and the server stopped under a round. What each
// program logged, the node trees it dumped and the player records it saved
// are what the tests look at.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "services/GameDataManager.h"
#include "services/UserDefaultEnc.h"
#include "platform/desktop/host/RoomWire.h"
#include "support/nats_intruder.h"
#include "support/nats_server.h"
#include "support/read_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Menu and popup places of the 640 x 1136 headless window.
namespace at {
const char* const kQuickMatch = "320 658";
const char* const kInvite = "320 528";
const char* const kConfirmLeft = "195 473";    // exit, ok
const char* const kConfirmCentre = "320 473";  // close
const char* const kBannerAccept = "440 1066";
}  // namespace at

// Headless frames run ahead of the wall clock, so a script first awaits the
// connection to the rooms server: a press before it shows "No Internet".
const char* const kConnected = "await 30 cpp DesktopHost rooms: connected\n";

// The room menu's sign-in on the first press, then the quick match itself.
std::string quickMatch() {
    return std::string(kConnected) + "wait 0.5\n" + "tap " + at::kQuickMatch + "\n" +
           "await 30 onLoadGameDataDoneCallback\n"
           "wait 0.6\n" +
           "tap " + at::kQuickMatch + "\n" + "await 90 ==========INIT PLAYER INFO DONE==========\n";
}

// One game program.
class Game {
public:
    Game(const fs::path& dir, const std::string& name) : dir_(dir / name), name_(name) {
        fs::create_directories(dir_ / "data");
    }
    ~Game() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // more: further options, such as a NATS user and its password file.
    void start(const std::string& url, const std::string& script, const std::vector<std::string>& more = {}) {
        std::ofstream(dir_ / "script.txt") << script;
        std::vector<std::string> argv = {
            TARVOLIN_GAME_BIN,    "--headless", "--online",   "--data-dir", (dir_ / "data"),
            "--player-name",      name_,        "--nats-url", url,          "--script",
            (dir_ / "script.txt")};
        argv.insert(argv.end(), more.begin(), more.end());
        pid_ = test_support::spawnProcess(argv, "/dev/null", (dir_ / "log.txt").string());
        ASSERT_GT(pid_, 0);
    }
    // The exit status once the program ends within the time; -1 otherwise.
    int wait(std::chrono::seconds most) {
        return test_support::waitForExit(pid_, most, std::chrono::milliseconds(50));
    }
    void killHard() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string log() const { return test_support::readFile(dir_ / "log.txt"); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    // Waits until the program has logged the text (false when it did not in time).
    bool awaitLog(const std::string& text, std::chrono::seconds most) const {
        const auto until = Clock::now() + most;
        while (Clock::now() < until) {
            if (logged(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The player record as the program left it on disk.
    dataUserInfo record() const {
        rapidjson::Document settings;
        const std::string text = test_support::readFile(dir_ / "data" / "settings.json");
        settings.Parse(text.c_str(), text.size());
        dataUserInfo none;
        if (!settings.IsObject() || !settings.HasMember("userdata") || !settings["userdata"].IsString())
            return none;
        return GameDataManager::getInstance()->deserializeDataIn(
            UserDefaultEnc::decrypteData(settings["userdata"].GetString()));
    }
    // The confirm popups up in a tree the script dumped (their tags).
    std::vector<int> popupsIn(const std::string& treeFile) const {
        rapidjson::Document tree;
        const std::string text = test_support::readFile(dir_ / treeFile);
        tree.Parse(text.c_str(), text.size());
        std::vector<int> tags;
        std::function<void(const rapidjson::Value&)> walk = [&](const rapidjson::Value& n) {
            if (!n.IsObject()) return;
            if (n.HasMember("type") && std::string(n["type"].GetString()) == "PopupConfirm" &&
                n["visible"].GetBool())
                tags.push_back(n["tag"].GetInt());
            if (n.HasMember("children"))
                for (const auto& c : n["children"].GetArray()) walk(c);
        };
        walk(tree);
        return tags;
    }
    // Whether the tree shows a visible node of the type, and within it a
    // visible sprite of the picture under the child with the tag.
    bool showsPictureUnder(const std::string& treeFile, const std::string& type, int tag,
                           const std::string& picture) const {
        rapidjson::Document tree;
        const std::string text = test_support::readFile(dir_ / treeFile);
        tree.Parse(text.c_str(), text.size());
        bool found = false;
        std::function<void(const rapidjson::Value&, int)> walk = [&](const rapidjson::Value& n, int stage) {
            if (!n.IsObject() || !n["visible"].GetBool()) return;
            if (stage == 0 && std::string(n["type"].GetString()) == type)
                stage = 1;
            else if (stage == 1 && n["tag"].GetInt() == tag)
                stage = 2;
            else if (stage == 2 && n.HasMember("frame") && n["frame"].GetString() == picture)
                found = true;
            if (n.HasMember("children"))
                for (const auto& c : n["children"].GetArray()) walk(c, stage);
        };
        walk(tree, 0);
        return found;
    }
    fs::path path(const std::string& file) const { return dir_ / file; }

private:
    fs::path dir_;
    std::string name_;
    pid_t pid_ = -1;
};

class TwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(TARVOLIN_GAME_BIN)) GTEST_SKIP() << "no game program";
        url = test_support::fixtureServerUrl(TARVOLIN_NATS_FIXTURE_DIR);
        ASSERT_FALSE(url.empty()) << "no nats-server: run through ctest, which starts one";
        char tmpl[] = "/tmp/tarvolin-two-games-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (!HasFailure() && !dir.empty()) fs::remove_all(dir);
    }
    // One program is the server of the match, the other the client.
    // whilePlaying runs once both programs are in the round, while it lasts;
    // annMidRound is script Ann runs after her move, before she gives up.
    void playAMatchThatAnnGivesUp(const std::string& serverUrl, const std::vector<std::string>& annMore = {},
                                  const std::vector<std::string>& bobMore = {},
                                  const std::function<void(const Game& ann)>& whilePlaying = {},
                                  const std::string& annMidRound = "");
    static void expectRoles(const Game& a, const Game& b) {
        const bool aServer = a.logged("cpp >>>>> Server");
        EXPECT_NE(aServer, a.logged("cpp >>>>> Client"));
        EXPECT_EQ(b.logged("cpp >>>>> Server"), !aServer);
        EXPECT_EQ(b.logged("cpp >>>>> Client"), aServer);
    }
    std::string url;
    fs::path dir;
};

// Ann plays a move, then gives the round up with the back key's exit; Bob
// waits for the round to end. Ann's loss and Bob's win, each shown as the
// quit's result and counted once, and the match result screen on both.
void TwoGamesTest::playAMatchThatAnnGivesUp(const std::string& serverUrl, const std::vector<std::string>& annMore,
                                            const std::vector<std::string>& bobMore,
                                            const std::function<void(const Game& ann)>& whilePlaying,
                                            const std::string& annMidRound) {
    Game ann(dir, "Ann"), bob(dir, "Bob");
    const std::string treeA = ann.path("result.json").string(), treeB = bob.path("result.json").string();
    ann.start(serverUrl,
              quickMatch() +
                  "wait 1\n"
                  "drag 320 200 300 480 0.3\n"
                  "wait 1\n" +
                  annMidRound +
                  "key back\n"
                  "wait 0.6\n"
                  "tap " +
                  std::string(at::kConfirmLeft) + "\n" +
                  "await 10 ==========ROUND RESULT==========\n"
                  "wait 0.6\n"
                  "tree " +
                  ann.path("popups.json").string() + "\n" + "tap " + at::kConfirmCentre + "\n" +
                  "wait 1.5\n"
                  "tree " +
                  treeA + "\n",
              annMore);
    bob.start(serverUrl,
              quickMatch() +
                  "await 60 ==========ROUND RESULT==========\n"
                  "wait 0.6\n"
                  "tree " +
                  bob.path("popups.json").string() + "\n" + "tap " + at::kConfirmCentre + "\n" +
                  "wait 1.5\n"
                  "tree " +
                  treeB + "\n",
              bobMore);
    if (whilePlaying && ann.awaitLog("==========INIT PLAYER INFO DONE==========", std::chrono::seconds(120)) &&
        bob.awaitLog("==========INIT PLAYER INFO DONE==========", std::chrono::seconds(30)))
        whilePlaying(ann);
    EXPECT_EQ(ann.wait(std::chrono::seconds(150)), 0) << ann.log();
    EXPECT_EQ(bob.wait(std::chrono::seconds(30)), 0) << bob.log();
    expectRoles(ann, bob);
    EXPECT_EQ(ann.popupsIn("popups.json"), std::vector<int>{36});
    EXPECT_EQ(bob.popupsIn("popups.json"), std::vector<int>{36});
    EXPECT_EQ(ann.record().loseCount, 1);
    EXPECT_EQ(ann.record().winCount, 0);
    EXPECT_EQ(bob.record().winCount, 1);
    EXPECT_EQ(bob.record().loseCount, 0);
    // Both end on the match result screen with the winner crowned on their side.
    EXPECT_TRUE(ann.showsPictureUnder("result.json", "LayerGameResult", 2, "box_avatar_winner.png"));
    EXPECT_FALSE(ann.showsPictureUnder("result.json", "LayerGameResult", 1, "box_avatar_winner.png"));
    EXPECT_TRUE(bob.showsPictureUnder("result.json", "LayerGameResult", 1, "box_avatar_winner.png"));
}

TEST_F(TwoGamesTest, AQuickMatchIsPlayedToAResultCountedInBothRecords) {
    playAMatchThatAnnGivesUp(url);
}

TEST_F(TwoGamesTest, OverTlsWithAUserEachTheMatchEndsAsPlayedWhileAThirdUserFloodsAndForges) {
    const std::string secure = test_support::fixtureServerUrl(TARVOLIN_NATS_SECURE_DIR);
    ASSERT_FALSE(secure.empty()) << "no nats-server: run through ctest, which starts one";
    const std::string setup = std::string(TARVOLIN_NATS_SECURE_DIR) + "/setup/";
    auto login = [&](const std::string& user) {
        return std::vector<std::string>{"--nats-user", user, "--nats-password-file", setup + "players/" + user + ".password",
                                        "--nats-ca-file", setup + "tls/ca.pem"};
    };
    std::ifstream pw(setup + "players/mallory.password");
    std::string malloryPassword;
    std::getline(pw, malloryPassword);
    test_support::NatsIntruder mallory(secure, {"mallory", malloryPassword, setup + "tls/ca.pem"});
    ASSERT_TRUE(mallory.connected());
    // All she may send: to each player's hand-shakes and invitations, and to
    // the lobby, texts that would end the round or the room if anyone took
    // them (her asks she never follows up: the players' offers to her go
    // unanswered).
    namespace wire = desktop_host::room_wire;
    const wire::Subjects lobby("main");
    const std::string room = wire::newId(), ask = wire::newId();
    const std::string score = "{\n    \"datatype\": \"score\",\n    \"data\": \"+gAAAAAAAAAAAAAAAAAAAAAAAAA=\"\n}";
    std::vector<std::pair<std::string, std::string>> targets;
    for (const char* user : {"ann", "bob"}) {
        for (const char* tail : {wire::kControl, wire::kInvite})
            for (wire::Kind kind : {wire::Kind::CONFIRM, wire::Kind::BYE, wire::Kind::INVITE})
                targets.push_back({lobby.to("mallory", user, tail), wire::encode({kind, "mallory", room, 0, "Mallory"})});
        targets.push_back({lobby.to("mallory", user, room), wire::encode({wire::Kind::MSG, "mallory", room, 1, score})});
    }
    targets.push_back({lobby.match("mallory"), wire::encode({wire::Kind::SEEK, "mallory", ask, 0, ""})});
    int sent = 0;
    playAMatchThatAnnGivesUp(secure, login("ann"), login("bob"), [&](const Game& ann) {
        // Bursts at 100,000 messages a second until the round is over.
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (!ann.logged("==========ROUND RESULT==========") && Clock::now() < until) {
            sent += mallory.flood(targets, 20000, std::chrono::milliseconds(200));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    },
    // Her round lasts until the flood has reached her: its drops, past the
    // twenty a second logged one by one, are summed a second later.
    "await 30 more messages, not logged one by one\n");
    EXPECT_GT(sent, 50000);
}

TEST_F(TwoGamesTest, AnInvitationReachesTheOthersBannerAndAcceptingStartsTheMatch) {
    Game ann(dir, "Ann"), bob(dir, "Bob");
    ann.start(url, std::string(kConnected) + "wait 0.5\n" + "tap " + at::kInvite + "\n" +
                       "await 30 onLoadGameDataDoneCallback\n"
                       "wait 0.6\n" +
                       "tap " + at::kInvite + "\n" + "wait 0.5\ntext Bob\nkey enter\n" +
                       "await 90 ==========INIT PLAYER INFO DONE==========\n"
                       "wait 3\n");
    bob.start(url, std::string("await 60 push Invitation\n") + "wait 0.8\n" + "tree " +
                       bob.path("banner.json").string() + "\n" + "tap " + at::kBannerAccept + "\n" +
                       "await 90 ==========INIT PLAYER INFO DONE==========\n"
                       "wait 1\n");
    EXPECT_EQ(bob.wait(std::chrono::seconds(150)), 0) << bob.log();
    EXPECT_EQ(ann.wait(std::chrono::seconds(30)), 0) << ann.log();
    EXPECT_TRUE(bob.logged("cpp SceneMultiplayer onPvPInvitationReceived Ann"));
    EXPECT_TRUE(bob.showsPictureUnder("banner.json", "PopupInvitation", -1, "box_notify.png"));
    EXPECT_TRUE(bob.logged("cpp SceneMultiplayer onAcceptInvitation"));
    EXPECT_TRUE(bob.logged("cpp PopupInvitation clearCurrentInvitation"));
    expectRoles(ann, bob);
    // Taking the invitation up before any opponent was found counts nothing.
    EXPECT_EQ(bob.record().loseCount, 0);
}

// The win is counted in the record, and the record reaches the disk within
// seconds: Ann, killed three seconds after her win too, has it there.
TEST_F(TwoGamesTest, KillingOneProgramEndsTheRoundForTheOtherAsAWinThatReachesItsDisk) {
    Game ann(dir, "Ann"), bob(dir, "Bob");
    ann.start(url, quickMatch() +
                       "await 60 (Event)->cpp SceneMultiplayer onPvPPeerLeft\n"
                       "wait 1\n"
                       "tree " +
                       ann.path("popups.json").string() + "\n" +
                       "await 120 killed before this text is logged\n");
    bob.start(url, quickMatch() + "wait 120\n");
    ASSERT_TRUE(bob.awaitLog("==========INIT PLAYER INFO DONE==========", std::chrono::seconds(120)))
        << bob.log();
    ASSERT_TRUE(ann.awaitLog("==========INIT PLAYER INFO DONE==========", std::chrono::seconds(30)))
        << ann.log();
    bob.killHard();
    const auto until = Clock::now() + std::chrono::seconds(90);
    while (!fs::exists(ann.path("popups.json")) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(ann.path("popups.json"))) << ann.log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ann.killHard();
    EXPECT_EQ(ann.popupsIn("popups.json"), std::vector<int>{36});
    EXPECT_EQ(ann.record().winCount, 1) << ann.log();
    EXPECT_EQ(ann.record().loseCount, 0);
    // The killed program counted nothing.
    EXPECT_EQ(bob.record().winCount + bob.record().loseCount, 0);
}

TEST_F(TwoGamesTest, StoppingTheServerShowsTheLostRoomOnBothAndCountsNothing) {
    test_support::NatsServerProcess server(std::string(TARVOLIN_SOURCE_ROOT) + "/scripts/nats-rooms.conf");
    ASSERT_FALSE(server.url().empty());
    Game ann(dir, "Ann"), bob(dir, "Bob");
    const std::string lost = "await 60 (Event)->cpp SceneMultiplayer onRoomDisconnected\nwait 1\ntree ";
    ann.start(server.url(), quickMatch() + lost + ann.path("popups.json").string() + "\n");
    bob.start(server.url(), quickMatch() + lost + bob.path("popups.json").string() + "\n");
    ASSERT_TRUE(ann.awaitLog("==========INIT PLAYER INFO DONE==========", std::chrono::seconds(120)))
        << ann.log();
    ASSERT_TRUE(bob.awaitLog("==========INIT PLAYER INFO DONE==========", std::chrono::seconds(30)))
        << bob.log();
    server.stop();
    EXPECT_EQ(ann.wait(std::chrono::seconds(90)), 0) << ann.log();
    EXPECT_EQ(bob.wait(std::chrono::seconds(30)), 0) << bob.log();
    for (const Game* g : {&ann, &bob}) {
        EXPECT_EQ(g->popupsIn("popups.json"), std::vector<int>{40});
        EXPECT_EQ(g->record().winCount + g->record().loseCount, 0);
    }
}

}  // namespace
