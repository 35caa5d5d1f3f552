// The game's own match object: its messages go to the room bridge, its
// notifications to the notification centre and its round results into the
// player record (counted, submitted and saved).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/notification_center.h"
#include "online/PvpManager.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/services_fixture.h"

namespace {

// PvpManager here is one shared instance reached through getInstance(), so its state would run on
// from test to test. Both SetUp and TearDown therefore reset the match and then the round.
class PvpGameLinks : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        pvp = PvpManager::getInstance();
        pvp->resetMatch();
        pvp->resetRound();
        // The observers are registered with this fixture as their target, which lets TearDown drop
        // all of them in one call. The lambdas write into posts, so they must be gone before the
        // fixture is destroyed.
        for (const char* name : {"restartgame", "gameresult", "showpeermessage"})
            eng::NotificationCenter::getInstance()->addObserver(
                this, [this, name](eng::Ref*) { posts.push_back(name); }, name);
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        pvp->resetMatch();
        pvp->resetRound();
        ServicesFixture::TearDown();
    }
    PvpManager* pvp = nullptr;
    std::vector<std::string> posts;
};

}  // namespace

TEST_F(PvpGameLinks, MessagesGoToTheRoomWithTheFlagSet) {
    pvp->startMatch();
    auto sends = host.callsOf("MultiSendMessage");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].className, MultiPlayerHelpers::kClassName);
    EXPECT_EQ(sends[0].args.at(0).text, pvp->serializeDataOut(dataType::FindServer));
    EXPECT_TRUE(sends[0].args.at(1).b);
}

TEST_F(PvpGameLinks, TheStartRecordCarriesThePlayerRecordsTotals) {
    auto* gdm = freshRecord();
    gdm->userData.winCount = 7;
    gdm->userData.loseCount = 4;
    dataStart start = pvp->getDataStart();
    EXPECT_EQ(start.winCount, 7);
    EXPECT_EQ(start.loseCount, 4);
}

TEST_F(PvpGameLinks, RoundResultsAreCountedInThePlayerRecordAndPosted) {
    auto* gdm = freshRecord();
    signedIn(true);
    pvp->startMatch();
    // A peer with the smaller number: this device serves.
    pvp->myRandom = 10;
    pvp->setDataFindServer(dataFindServer{5});
    // The leading 1 is the ready flag, without which a start record only stores totals. With the
    // role settled by 10 against 5, it starts the round and posts "restartgame".
    pvp->setDataStart(dataStart{1, 0, 0});
    EXPECT_EQ(posts, (std::vector<std::string>{"restartgame"}));
    pvp->fakeDataResult(true);
    EXPECT_EQ(gdm->userData.winCount, 1);
    auto submits = host.callsOf("submitScore");
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].args.at(1).i, 1);
    // The stored string has to equal the record as it stands now, so the save must come after the
    // win was counted.
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("userdata", ""), gdm->serializeCurrentDataOut());
    // The next round is lost.
    pvp->resetRound();
    // No peer repeats the handshake here, so both states are put back to playing by hand before
    // the second result.
    pvp->thisState = GAME_STATE_PLAYING;
    pvp->otherState = GAME_STATE_PLAYING;
    pvp->fakeDataResult(false);
    EXPECT_EQ(gdm->userData.loseCount, 1);
    EXPECT_EQ(posts, (std::vector<std::string>{"restartgame", "gameresult", "gameresult"}));
    pvp->setDataMessage(dataMessage{2});
    EXPECT_EQ(posts.back(), "showpeermessage");
}
