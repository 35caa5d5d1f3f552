// The round state machine: two match objects wired back to back play the
// election, the start handshake, scoring, the server's decision, results,
// forfeits and disconnects, and count rounds and lifetime results on each
// side; single objects cover the refusals and the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "online/pvp_fixture.h"

using pvp_test::LogLines;
using pvp_test::Pair;
using pvp_test::Side;

namespace {

// Scores runs of `lines` until the side's score reaches the target.
void scoreToTarget(Side& s, int lines) {
    // The score test alone is not enough, because a side can leave the playing state during a move
    // and would then never reach the target. With 4 lines a move is worth 55, so five moves give
    // 275. The line count must be positive, since a move worth nothing would keep the loop
    // running.
    while (s->getScore(true) < PvpManager::kTargetScore && s->thisState == GAME_STATE_PLAYING)
        s->scoreUp(lines, true);
}

}  // namespace

// ---- election and start ----

TEST(PvpElection, TheLargerNumberServesAndBothSidesStartTheRound) {
    // Each side draws its number in startMatch() and sends it at once, so the two findserver
    // records cross in the queues. Each side then compares both numbers for itself: 900 against
    // 300 makes a the server, and b reaches the matching answer without being told.
    Pair p;
    p.a.randoms = {900};
    p.b.randoms = {300};
    p.a->startMatch();
    p.b->startMatch();
    p.deliver();
    EXPECT_TRUE(p.a->isServer());
    EXPECT_TRUE(p.b->isClient());
    for (Side* s : {&p.a, &p.b}) {
        EXPECT_EQ((*s)->thisState, GAME_STATE_PLAYING);
        EXPECT_EQ((*s)->otherState, GAME_STATE_PLAYING);
        EXPECT_EQ(s->posted("restartgame"), 1);
        // findserver then start, nothing else.
        ASSERT_EQ(s->sent.size(), 2u);
        EXPECT_NE(s->sent[0].find("\"findserver\""), std::string::npos);
        EXPECT_NE(s->sent[1].find("\"start\""), std::string::npos);
    }
    // The peer's number is kept next to the side's own, so 300 is found on a and 900 on b.
    EXPECT_EQ(p.a->otherRandom, 300);
    EXPECT_EQ(p.b->otherRandom, 900);
}

// The first two draws tie at 42 and the third gives 5 against 8, so b serves. Both sides notice
// each tie on their own, and two ties seen by two sides make the four log lines expected below.
TEST(PvpElection, EqualNumbersAreDrawnAgainUntilTheyDiffer) {
    LogLines log;
    Pair p;
    p.a.randoms = {42, 42, 5};
    p.b.randoms = {42, 42, 8};
    p.a->startMatch();
    p.b->startMatch();
    p.deliver();
    EXPECT_EQ(log.count("cpp >>>>> Re Random Server Client"), 4);
    EXPECT_TRUE(p.b->isServer());
    EXPECT_TRUE(p.a->isClient());
    EXPECT_TRUE(p.a->isAllStart());
    EXPECT_TRUE(p.b->isAllStart());
}

TEST(PvpElection, AFindServerBeforeTheRoomStartsIsAnsweredWhenItStarts) {
    LogLines log;
    Pair p;
    p.a.randoms = {10};
    p.b.randoms = {20};
    // a's room starts first; its number reaches b, whose room has not started.
    p.a->startMatch();
    p.deliverFrom(p.a);
    // The early number is only kept: b takes no role and sends nothing until its own room starts.
    EXPECT_EQ(p.b->role, PvpManager::ROLE_NONE);
    EXPECT_TRUE(p.b.sent.empty());
    // b's room starts: it announces its number first, then answers a's.
    p.b->startMatch();
    // With 20 of its own and 10 already kept, b knows at once that it serves, so its start follows
    // directly. The findserver has to go first, because a refuses a start while it has no role.
    ASSERT_EQ(p.b.sent.size(), 2u);
    EXPECT_NE(p.b.sent[0].find("\"findserver\""), std::string::npos);
    EXPECT_NE(p.b.sent[1].find("\"start\""), std::string::npos);
    p.deliver();
    EXPECT_TRUE(p.b->isServer());
    EXPECT_TRUE(p.a->isClient());
    EXPECT_TRUE(p.a->isAllStart());
    EXPECT_TRUE(p.b->isAllStart());
    // No start was refused on either side, which shows that the order of b's two messages worked.
    EXPECT_EQ(log.count("cpp ##### can not restart"), 0);
}

TEST(PvpElection, AKeptNumberDoesNotOutliveTheMatch) {
    Side s;
    // The side is fed a findserver record it wrote itself, which stands in for a peer's early
    // number and is kept because the room has not started.
    s->deserializeDataIn(s->serializeDataOut(dataType::FindServer), true);
    // Leaving the match forgets it; the next room starts without it.
    s->resetMatch();
    s->resetRound();
    EXPECT_EQ(s->myRandom, 0);
    s->startMatch();
    EXPECT_EQ(s->role, PvpManager::ROLE_NONE);
    // Had the kept number survived the resets, startMatch() would have answered it with a start as
    // a second message, as in the test above. A single findserver shows that it was forgotten.
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_NE(s.sent[0].find("\"findserver\""), std::string::npos);
}

TEST(PvpElection, LateAndEarlyMessagesAreRefusedWithoutEffect) {
    LogLines log;
    Pair p;
    p.startRound();
    // A findserver after the election.
    p.b->deserializeDataIn(p.a->serializeDataOut(dataType::FindServer), true);
    EXPECT_TRUE(log.has("cpp ##### Already set server"));
    // The refused record leaves the role as it was; a second election in mid-round would let the
    // two sides disagree on who decides.
    EXPECT_TRUE(p.b->isClient());
    // A start during the round.
    p.b->deserializeDataIn(p.a->serializeDataOut(dataType::Start), true);
    // The log has been captured since before startRound(), so a count of one also shows that the
    // regular handshake caused no such refusal.
    EXPECT_EQ(log.count("cpp ##### can not restart <- player is playing or disconnected 2"), 1);
    // Start and result before any role.
    Side fresh;
    // The records are well formed and come from a running match. They are refused only because the
    // receiving side has no role yet.
    fresh->deserializeDataIn(p.a->serializeDataOut(dataType::Start), true);
    EXPECT_TRUE(log.has("cpp ##### can not restart <- server state is not set"));
    fresh->deserializeDataIn(p.a->serializeDataOut(dataType::Result), true);
    EXPECT_TRUE(log.has("cpp ##### cannot set result <- not set server client state"));
    EXPECT_TRUE(fresh.posts.empty());
}

// The fields of dataStart are the ready flag, the wins and the losses. The totals 12 and 3 are
// stored even when the flag is 0, but only the flag moves the peer's state. As this side is
// already ready, the second record puts both sides into the playing state and posts "restartgame"
// once.
TEST(PvpStart, AStartWithoutTheReadyFlagStoresTheTotalsOnly) {
    Side s;
    s->role = PvpManager::ROLE_SERVER;
    s->thisState = GAME_STATE_READY;
    s->setDataStart(dataStart{0, 12, 3});
    EXPECT_EQ(s->otherState, GAME_STATE_NONE);
    EXPECT_EQ(s->otherWinCount, 12);
    EXPECT_EQ(s->otherLoseCount, 3);
    s->setDataStart(dataStart{1, 13, 3});
    EXPECT_EQ(s->otherState, GAME_STATE_PLAYING);
    EXPECT_EQ(s->thisState, GAME_STATE_PLAYING);
    EXPECT_EQ(s->otherWinCount, 13);
    EXPECT_EQ(s.posted("restartgame"), 1);
}

// ---- scoring and deciding ----

TEST(PvpRound, TheFirstToTheTargetWinsOnBothSidesAndIsCountedOnce) {
    // Both roles are tried because they end the round by different ways: the server decides by
    // itself, while the client has to report its score and wait for the server's result.
    for (bool serverScores : {true, false}) {
        Pair p;
        p.startRound();
        Side& winner = serverScores ? p.server() : p.client();
        Side& loser = serverScores ? p.client() : p.server();
        loser->scoreUp(2, true);  // 25 points for the loser
        // The loser's 25 points are delivered before the winner moves, so the winner's object
        // holds them when the round ends.
        p.deliver();
        scoreToTarget(winner, 4);  // 55 a move: 275
        p.deliver();
        // The win state names the winning role, not "me" or "peer", so both devices must hold the
        // same value. getThisWinState() turns it into 1 for the winner and 0 for the loser.
        int32_t expectedWin = serverScores ? PvpManager::WIN_STATE_SERVER : PvpManager::WIN_STATE_CLIENT;
        for (Side* s : {&p.a, &p.b}) {
            EXPECT_EQ((*s)->winState, expectedWin) << serverScores;
            EXPECT_EQ((*s)->thisState, GAME_STATE_FINISHED) << serverScores;
            EXPECT_EQ((*s)->otherState, GAME_STATE_FINISHED) << serverScores;
            EXPECT_EQ(s->posted("gameresult"), 1) << serverScores;
            // The two counts together must be 1: the round goes to one role and is counted once on
            // each device, although both devices take part in ending it.
            EXPECT_EQ((*s)->serverWins + (*s)->clientWins, 1) << serverScores;
        }
        EXPECT_EQ(winner->getScore(true), 275);
        EXPECT_EQ(loser->getScore(false), 275);
        EXPECT_EQ(loser->getScore(true), 25);
        EXPECT_EQ(winner->getScore(false), 25);
        EXPECT_EQ(winner->getThisWinState(), 1);
        EXPECT_EQ(loser->getThisWinState(), 0);
        EXPECT_EQ(winner->getThisWinRound(), 1);
        EXPECT_EQ(loser->getOtherWinRound(), 1);
        EXPECT_EQ(winner.lifetimeWins, 1);
        EXPECT_EQ(winner.lifetimeLosses, 0);
        EXPECT_EQ(loser.lifetimeWins, 0);
        EXPECT_EQ(loser.lifetimeLosses, 1);
        // Only the client waits for the server's word.
        EXPECT_EQ(p.client().posted("waitforresult"), 1);
        EXPECT_EQ(p.server().posted("waitforresult"), 0);
        // Every text the client sent is searched, because a result coming from the client would
        // mean that both sides decide.
        for (const auto& text : p.client().sent) EXPECT_EQ(text.find("\"result\""), std::string::npos);
    }
}

// Plays two rounds with one winner each. Win counts and roles last through the match, while scores
// and the win state belong to a round and are cleared by resetRound(). At 5 lines a move is worth
// 70, so each winner needs four moves and ends at 280.
TEST(PvpRound, RoundsFollowOneAnotherWithWinsAndTotalsCarriedOver) {
    Pair p;
    p.startRound();
    scoreToTarget(p.server(), 5);
    p.deliver();
    // Both confirm another round; the second confirmation starts it.
    p.a->setGameState(GAME_STATE_READY);
    p.deliver();
    // One confirmation is not enough: a is ready, but the round stays closed until b confirms too.
    EXPECT_FALSE(p.a->isAllStart());
    p.b->setGameState(GAME_STATE_READY);
    p.deliver();
    EXPECT_TRUE(p.a->isAllStart());
    EXPECT_TRUE(p.b->isAllStart());
    // The count of two includes the post from the first round, so the second round added just one
    // on each side.
    EXPECT_EQ(p.a.posted("restartgame"), 2);
    EXPECT_EQ(p.b.posted("restartgame"), 2);
    // The start records carried the totals after the first round.
    EXPECT_EQ(p.client()->otherWinCount, 1);
    EXPECT_EQ(p.server()->otherLoseCount, 1);
    // The reset comes after the new start has been delivered, the same order as in startRound().
    // It clears the 280 points and the old win state, so the second round can be decided afresh.
    p.a->resetRound();
    p.b->resetRound();
    scoreToTarget(p.client(), 5);
    p.deliver();
    for (Side* s : {&p.a, &p.b}) {
        EXPECT_EQ((*s)->serverWins, 1);
        EXPECT_EQ((*s)->clientWins, 1);
        // Each player won one round and lost the other, so the lifetime counts come out the same
        // on both sides.
        EXPECT_EQ(s->lifetimeWins, 1);
        EXPECT_EQ(s->lifetimeLosses, 1);
    }
}

TEST(PvpRound, AScoreBelowTheTargetKeepsTheRoundOpen) {
    Pair p;
    p.startRound();
    // The score is written on the client only. The server still learns 249 from the next move,
    // because a score record carries the running total and not the points just gained.
    p.client()->clientScore = 239;
    p.client()->scoreUp(1, true);  // 249
    p.deliver();
    EXPECT_EQ(p.server()->getScore(false), 249);
    EXPECT_TRUE(p.server()->isAllStart());
    EXPECT_EQ(p.server()->winState, PvpManager::WIN_STATE_UNDECIDED);
    p.client()->scoreUp(1, true);  // 259
    p.deliver();
    // 249 is one short of the target of 250, and the next line brings 259. The target need not be
    // hit exactly; reaching or passing it ends the round.
    EXPECT_EQ(p.server()->winState, PvpManager::WIN_STATE_CLIENT);
}

// A side that runs out of moves loses at once, whatever the scores. It raises the peer's score to
// 250 in its own object, and the peer does the same on hearing of it, so both screens show a
// finished bar although the peer had scored only 10.
TEST(PvpRound, RunningOutOfMovesLosesAndShowsThePeerAtTheTarget) {
    for (bool serverStuck : {true, false}) {
        Pair p;
        p.startRound();
        Side& stuck = serverStuck ? p.server() : p.client();
        Side& other = serverStuck ? p.client() : p.server();
        other->scoreUp(1, true);
        p.deliver();
        stuck->setGameState(GAME_STATE_NO_MOVES);
        EXPECT_EQ(stuck->getScore(false), 250);
        p.deliver();
        EXPECT_EQ(other->getScore(true), 250);
        EXPECT_EQ(stuck->getThisWinState(), 0) << serverStuck;
        EXPECT_EQ(other->getThisWinState(), 1) << serverStuck;
        // The loser keeps the no-moves state while the winner goes to finished, so after the
        // result the two states still tell how the round ended.
        EXPECT_EQ(stuck->thisState, GAME_STATE_NO_MOVES);
        EXPECT_EQ(other->thisState, GAME_STATE_FINISHED);
        EXPECT_EQ(stuck.lifetimeLosses, 1);
        EXPECT_EQ(other.lifetimeWins, 1);
        // The no-moves record carries the flag, no score and no line count.
        const std::string noMoves =
            "{\n    \"datatype\": \"score\",\n    \"data\": \"AAAAAAAAAAAAAAAAAAAAAAEAAAA=\"\n}";
        // The whole list is searched, so the record may stand anywhere among the side's messages.
        EXPECT_NE(std::find(stuck.sent.begin(), stuck.sent.end(), noMoves), stuck.sent.end()) << serverStuck;
        EXPECT_EQ(stuck.posted("scorechanged"), 2) << serverStuck;
        // A stuck server can decide by itself and never waits; a stuck client has to wait for the
        // server's result.
        EXPECT_EQ(stuck.posted("waitforresult"), serverStuck ? 0 : 1);
    }
}

// Each side would lose by its own view, so the two views contradict each other. The server's
// decision settles it, and the client ends as the winner although it had no moves left either.
TEST(PvpRound, BothSidesRunningOutAtOnceAgreeOnTheServersDecision) {
    Pair p;
    p.startRound();
    // Both run out before either hears of the other.
    p.server()->setGameState(GAME_STATE_NO_MOVES);
    p.client()->setGameState(GAME_STATE_NO_MOVES);
    p.deliver();
    // The server saw itself out of moves first: the client wins.
    for (Side* s : {&p.a, &p.b}) EXPECT_EQ((*s)->winState, PvpManager::WIN_STATE_CLIENT);
    // The lifetime counts follow the server's decision too: the client books a win and no loss is
    // counted from its own report.
    EXPECT_EQ(p.client().lifetimeWins, 1);
    EXPECT_EQ(p.server().lifetimeLosses, 1);
}

TEST(PvpRound, ScoresAreTakenOnlyWhileTheRoundRunsOnScreen) {
    LogLines log;
    Pair p;
    p.startRound();
    // This side's moves during the intro score nothing.
    p.client()->scoreUp(3, false);
    // The refused move leaves the client's own score at 0, so the later totals start from nothing.
    EXPECT_EQ(p.client()->getScore(true), 0);
    EXPECT_TRUE(log.has("cpp ##### cannot score  up <- not init  game yet"));
    // The peer's record arriving during the intro is dropped for good...
    p.server().layerReady = false;
    // Three lines are worth 40 points on the client, but the server's layer is not ready, so the
    // record is consumed without being stored or kept for later.
    p.client()->scoreUp(3, true);
    p.deliver();
    EXPECT_EQ(p.server()->getScore(false), 0);
    EXPECT_TRUE(log.has("cpp #####  cannot set datascore <- layer is not init done"));
    // ...and made good by the next one, which carries the running total.
    p.server().layerReady = true;
    p.client()->scoreUp(1, true);
    p.deliver();
    // The client's total is 40 + 10 = 50. Had the record carried only the gain of the last move,
    // the server would show 10 and the two devices would stay apart for the rest of the round.
    EXPECT_EQ(p.server()->getScore(false), 50);
    // A move that clears nothing sends nothing.
    size_t sent = p.client().sent.size();
    p.client()->scoreUp(0, true);
    EXPECT_EQ(p.client().sent.size(), sent);
}

// Listeners can read the line count of a move only while the notification is being posted, so the
// callbacks record it from inside. Afterwards it is back at 0 on both sides, and code that reads
// it later would miss the attack.
TEST(PvpRound, AttackNotificationsSeeTheLinesOfTheMove) {
    Pair p;
    p.startRound();
    std::vector<std::string> seen;
    p.client().onPost = [&](const std::string& name) {
        if (name == "attackmetoother")
            seen.push_back("me " + std::to_string(p.client()->getTempRemovedLine(true)));
        if (name == "scorechanged") seen.push_back("score " + std::to_string(p.client()->getScore(true)));
    };
    p.server().onPost = [&](const std::string& name) {
        if (name == "attackothertome")
            seen.push_back("other " + std::to_string(p.server()->getTempRemovedLine(false)));
    };
    p.client()->scoreUp(3, true);
    p.deliver();
    // The score is updated before the attack is announced: three lines give 40 points, then the
    // client's attack shows 3 lines, and the server sees the same 3 once the record is delivered.
    EXPECT_EQ(seen, (std::vector<std::string>{"score 40", "me 3", "other 3"}));
    EXPECT_EQ(p.client()->getTempRemovedLine(true), 0);
    EXPECT_EQ(p.server()->getTempRemovedLine(false), 0);
}

TEST(PvpRound, EqualScoresAtTheEndAreADrawThatCountsNothing) {
    Pair p;
    p.startRound();
    // Both scores are set on the server's object only. The client knows nothing of the 120 points,
    // so the draw it ends with must come from the server's result.
    p.server()->serverScore = 120;
    p.server()->clientScore = 120;
    p.server()->setOtherGameState(GAME_STATE_FINISHED);
    // The peer's state was set first, so with this call both sides are finished and the equal
    // scores are compared. Nobody reached the target.
    p.server()->setGameState(GAME_STATE_FINISHED);
    p.deliver();
    for (Side* s : {&p.a, &p.b}) {
        EXPECT_EQ((*s)->winState, PvpManager::WIN_STATE_DRAW);
        EXPECT_EQ((*s)->getThisWinState(), 2);
        // A draw adds no round to either role and no lifetime win or loss, yet each side still
        // posts one "gameresult" so that the screen can react.
        EXPECT_EQ((*s)->serverWins + (*s)->clientWins, 0);
        EXPECT_EQ(s->lifetimeWins + s->lifetimeLosses, 0);
        EXPECT_EQ(s->posted("gameresult"), 1);
    }
}

TEST(PvpRound, ASecondResultInTheSameRoundChangesNothing) {
    LogLines log;
    Pair p;
    p.startRound();
    scoreToTarget(p.server(), 5);
    p.deliver();
    // The server's last message of the round is its result, so sending that text again imitates a
    // record that arrives twice.
    std::string again = p.server().sent.back();
    p.client()->deserializeDataIn(again, true);
    EXPECT_TRUE(log.has("cpp ##### already set result"));
    EXPECT_EQ(p.client().posted("gameresult"), 1);
    // Without the refusal a repeated record would count the same loss again and post a second
    // "gameresult".
    EXPECT_EQ(p.client().lifetimeLosses, 1);
}

// ---- leaving and losing the room ----

TEST(PvpLeaving, ForfeitsGoToThePlayerWhoStayed) {
    // Each row gives a role and this side's state before the forfeit, whether this side wins it,
    // and then the expected states, win state and lifetime counts. The side that left ends as left
    // and the one that stayed as finished. The first row shows that a player without moves still
    // wins when the peer goes.
    struct Case {
        const char* what;
        int32_t role;
        eGameState thisBefore;
        bool thisWins;
        eGameState thisAfter, otherAfter;
        int32_t winState;
        int wins, losses;
    } cases[] = {
        {"client waiting without moves, the peer leaves", PvpManager::ROLE_CLIENT, GAME_STATE_NO_MOVES, true,
         GAME_STATE_FINISHED, GAME_STATE_LEFT, PvpManager::WIN_STATE_CLIENT, 1, 0},
        {"server playing, the peer leaves", PvpManager::ROLE_SERVER, GAME_STATE_PLAYING, true,
         GAME_STATE_FINISHED, GAME_STATE_LEFT, PvpManager::WIN_STATE_SERVER, 1, 0},
        {"server playing, this player leaves", PvpManager::ROLE_SERVER, GAME_STATE_PLAYING, false,
         GAME_STATE_LEFT, GAME_STATE_FINISHED, PvpManager::WIN_STATE_CLIENT, 0, 1},
        {"client playing, this player leaves", PvpManager::ROLE_CLIENT, GAME_STATE_PLAYING, false,
         GAME_STATE_LEFT, GAME_STATE_FINISHED, PvpManager::WIN_STATE_SERVER, 0, 1},
    };
    for (const auto& c : cases) {
        Side s;
        s->role = c.role;
        s->thisState = c.thisBefore;
        s->otherState = GAME_STATE_PLAYING;
        // The starting counts differ, so a point given to the wrong role shows up: a server win
        // must give 3 and 4, a client win 2 and 5.
        s->serverWins = 2;
        s->clientWins = 4;
        s->fakeDataResult(c.thisWins);
        EXPECT_EQ(s->thisState, c.thisAfter) << c.what;
        EXPECT_EQ(s->otherState, c.otherAfter) << c.what;
        EXPECT_EQ(s->winState, c.winState) << c.what;
        EXPECT_EQ(s->serverWins, c.winState == PvpManager::WIN_STATE_SERVER ? 3 : 2) << c.what;
        EXPECT_EQ(s->clientWins, c.winState == PvpManager::WIN_STATE_CLIENT ? 5 : 4) << c.what;
        EXPECT_EQ(s.lifetimeWins, c.wins) << c.what;
        EXPECT_EQ(s.lifetimeLosses, c.losses) << c.what;
        EXPECT_EQ(s.posted("gameresult"), 1) << c.what;
        // A forfeit is settled on each device alone. No record goes out, since the peer may no
        // longer be there to receive it.
        EXPECT_TRUE(s.sent.empty()) << c.what;
    }
}

TEST(PvpLeaving, AForfeitDoesNotOverflowARoundCountThePeerSent) {
    Side s;
    s->role = PvpManager::ROLE_CLIENT;
    s->thisState = GAME_STATE_PLAYING;
    s->otherState = GAME_STATE_PLAYING;
    // The count can come from the peer, so it may already be at the largest value. Adding one to
    // it would be signed overflow, which is undefined in C++; the count stays where it is instead.
    s->clientWins = INT_MAX;
    s->fakeDataResult(true);
    EXPECT_EQ(s->clientWins, INT_MAX);
}

// Unlike a forfeit, a lost connection has no player to blame. Both sides are marked as left, the
// round becomes a draw, and the counts of 1 and 2 as well as the lifetime totals stay as they
// were. The result is still posted once.
TEST(PvpLeaving, ALostConnectionDuringARoundIsADrawWithTheRoundsKept) {
    Side s;
    s->role = PvpManager::ROLE_SERVER;
    s->thisState = GAME_STATE_PLAYING;
    s->otherState = GAME_STATE_PLAYING;
    s->serverWins = 1;
    s->clientWins = 2;
    s->onPreDisconnected();
    EXPECT_EQ(s->thisState, GAME_STATE_LEFT);
    EXPECT_EQ(s->otherState, GAME_STATE_LEFT);
    EXPECT_EQ(s->winState, PvpManager::WIN_STATE_DRAW);
    EXPECT_EQ(s->serverWins, 1);
    EXPECT_EQ(s->clientWins, 2);
    EXPECT_EQ(s.posted("gameresult"), 1);
    EXPECT_EQ(s.lifetimeWins + s.lifetimeLosses, 0);
}

TEST(PvpLeaving, LeavingOutsideARoundIsReportedOnce) {
    LogLines log;
    Side s;
    s->role = PvpManager::ROLE_CLIENT;
    s->thisState = GAME_STATE_FINISHED;
    s->otherState = GAME_STATE_FINISHED;
    // This player leaving does not mark the state, so it reports each time.
    s->setGameState(GAME_STATE_LEFT);
    s->setGameState(GAME_STATE_LEFT);
    // The state stays finished after the first call, so nothing holds back the second post.
    EXPECT_EQ(s.posted("thisdissmiss"), 2);
    EXPECT_EQ(s->thisState, GAME_STATE_FINISHED);
    // The peer leaving is marked; after it nothing else is reported.
    s->setOtherGameState(GAME_STATE_LEFT);
    s->setOtherGameState(GAME_STATE_LEFT);
    EXPECT_EQ(s.posted("peerdissmiss"), 1);
    // Once the peer is marked as left, this player's leaving is no longer reported, so the count
    // stays at 2. The lost room that follows is silent for the same reason, and only the log
    // mentions it.
    s->setGameState(GAME_STATE_LEFT);
    EXPECT_EQ(s.posted("thisdissmiss"), 2);
    s->onRoomDisconnected();
    EXPECT_EQ(s.posted("roomdisconnected"), 0);
    EXPECT_TRUE(log.has("cpp ##### already set disconnected"));
}

TEST(PvpLeaving, ALostRoomOutsideARoundIsReportedOnce) {
    Side s;
    s->role = PvpManager::ROLE_SERVER;
    s->thisState = GAME_STATE_FINISHED;
    // The peer has already confirmed another round, but neither side is playing, so there is no
    // result to settle and only the lost room is reported.
    s->otherState = GAME_STATE_READY;
    s->onRoomDisconnected();
    s->onRoomDisconnected();
    EXPECT_EQ(s.posted("roomdisconnected"), 1);
    // The first call marks both sides as disconnected, and this mark is what keeps the second call
    // from posting again.
    EXPECT_TRUE(s->isThisDisconnected());
    EXPECT_TRUE(s->isThatDisconnected());
}

// ---- queries and resets ----

TEST(PvpQueries, LinesScorePointsAndBarsStayInRange) {
    // The first line is worth 10 and each further one 15, so n lines give 15n - 5: 8 lines make
    // 120 - 5 = 115. Zero and negative counts give 0, and a count too large for the formula gives
    // INT_MAX instead of overflowing.
    struct {
        int lines;
        int32_t points;
    } points[] = {{0, 0},  {1, 10},  {2, 25}, {3, 40},      {4, 55},
                  {5, 70}, {8, 115}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, INT_MAX}};
    for (const auto& c : points) EXPECT_EQ(PvpManager::lineToScore(c.lines), c.points) << c.lines;
    // The bar shows what is left of the 250 points: a score of 100 leaves 150 of 250, which is 60
    // percent. Scores below 0 or above 250 are held at a full or an empty bar, including the
    // extreme values where the subtraction could overflow.
    struct {
        int32_t score;
        float percent;
    } bars[] = {{0, 100.f}, {100, 60.f}, {249, 0.4f},      {250, 0.f},
                {300, 0.f}, {-5, 100.f}, {INT_MIN, 100.f}, {INT_MAX, 0.f}};
    for (const auto& c : bars) EXPECT_FLOAT_EQ(PvpManager::getHpPercent(c.score), c.percent) << c.score;
}

TEST(PvpQueries, TheWinStateIsSeenFromThisSide) {
    // A win state of 1 means the server won and 2 the client, so the same value reads as 1 (won)
    // on one side and 0 (lost) on the other. A draw, 0, reads as 2 on this side, and 3 is passed
    // through unchanged.
    struct {
        int32_t role, winState, seen;
    } cases[] = {
        {PvpManager::ROLE_SERVER, 1, 1}, {PvpManager::ROLE_SERVER, 2, 0}, {PvpManager::ROLE_CLIENT, 2, 1},
        {PvpManager::ROLE_CLIENT, 1, 0}, {PvpManager::ROLE_CLIENT, 0, 2}, {PvpManager::ROLE_SERVER, 3, 3},
    };
    for (const auto& c : cases) {
        Side s;
        s->role = c.role;
        s->winState = c.winState;
        EXPECT_EQ(s->getThisWinState(), c.seen) << c.role << " " << c.winState;
    }
}

TEST(PvpQueries, WithoutARoleNothingIsScoredOrCounted) {
    Side s;
    // The fields do hold values, but scores and wins are stored by role. Without a role there is
    // no telling which of them is this side's, so the getters answer 0.
    s->serverScore = 10;
    s->clientWins = 3;
    EXPECT_EQ(s->getScore(true), 0);
    EXPECT_EQ(s->getScore(false), 0);
    EXPECT_EQ(s->getThisWinRound(), 0);
    EXPECT_EQ(s->getOtherWinRound(), 0);
    // Neither call may reach the lifetime counts, because a win or loss without a role belongs to
    // no match.
    s->countWinUp(true);
    s->countWinUp(false);
    EXPECT_EQ(s.lifetimeWins + s.lifetimeLosses, 0);
}

TEST(PvpReset, AMatchResetClearsThePeerAndARoundResetTheScores) {
    Pair p;
    p.startRound();
    // The reference is taken once and kept. server() looks at the current role, so after
    // resetMatch() it could answer with the other side.
    Side& s = p.server();
    s->otherName = "peer";
    s->thisName = "me";
    s->roomId = "room";
    scoreToTarget(s, 5);
    s->resetRound();
    EXPECT_EQ(s->serverScore, 0);
    EXPECT_EQ(s->winState, PvpManager::WIN_STATE_UNDECIDED);
    // A round reset leaves the role and the won rounds alone, which is what lets one round follow
    // another in the same match.
    EXPECT_EQ(s->serverWins, 1);
    EXPECT_TRUE(s->isServer());
    s->resetMatch();
    // The two resets share the work: resetMatch() covers the match, and resetRound() the scores
    // and the win state. Leaving a match calls both.
    s->resetRound();
    EXPECT_EQ(s->role, PvpManager::ROLE_NONE);
    EXPECT_EQ(s->serverWins, 0);
    EXPECT_EQ(s->thisState, GAME_STATE_NONE);
    EXPECT_EQ(s->otherState, GAME_STATE_NONE);
    EXPECT_EQ(s->otherWinCount, 0);
    EXPECT_TRUE(s->otherName.empty());
    // This player's own name and the room id outlast the match, while everything learned from the
    // peer, such as its name and totals, is dropped.
    EXPECT_EQ(s->thisName, "me");
    EXPECT_EQ(s->myRandom, 0);
    EXPECT_TRUE(s->compareRoomID("room"));
    EXPECT_FALSE(s->compareRoomID(""));
}
