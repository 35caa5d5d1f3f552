// The round state machine and the peer message handlers. The server decides
// every round and sends the result; the client only applies it. Notifications
// are posted synchronously, so observers run while the line counts of the
// move are still set. Score arithmetic is done in 64 bits and clamped, since
// the peer's numbers can be anything.
#include "online/PvpManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/notification_center.h"
#include "services/GameDataManager.h"
#include "services/host/MultiPlayerHelpers.h"

namespace {

// Clamps before the cast, so a total outside the 32-bit range sticks at the nearer end and does
// not wrap: 3000000000 becomes 2147483647.
int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// One more round won, without overflowing on a count the peer sent.
int32_t oneMore(int32_t count) {
    // The count is widened before the addition; adding 1 to INT32_MAX as an int32_t would
    // overflow. A count already at the maximum stays there.
    return clampToInt32(static_cast<int64_t>(count) + 1);
}

// The record in `bytes`, or the kind's preset values when they are not one.
template <class Record>
Record recordFrom(const std::string& bytes) {
    // Starts from the kind's presets, so a failed unpack needs no branch here. Record appears only
    // in the return type, so the caller has to name it.
    Record r;
    PvpMessage::unpackRecord(bytes, r);
    return r;
}

}  // namespace

// Each lambda looks its singleton up when it is called, so building the links does not create
// those objects. drawRandom stays unset on purpose of the fallback in randomServerClient, which
// then uses the engine's shared random numbers.
PvpManager::Links PvpManager::Links::game() {
    Links l;
    l.sendToPeer = [](const std::string& text) {
        MultiPlayerHelpers::getInstance()->sendMessagePvP(text, true);
    };
    l.post = [](const std::string& name) { eng::NotificationCenter::getInstance()->postNotification(name); };
    l.countWin = [] { GameDataManager::getInstance()->countWinUp(); };
    l.countLose = [] { GameDataManager::getInstance()->countLoseUp(); };
    l.lifetimeWins = [] { return GameDataManager::getInstance()->userData.winCount; };
    l.lifetimeLosses = [] { return GameDataManager::getInstance()->userData.loseCount; };
    return l;
}

PvpManager::PvpManager() : PvpManager(Links::game()) {}

// The links are stored before the body runs, because the resets below already draw through them.
// resetRound sets myRandom to 0, so a draw has to come after it; resetMatch and the last call both
// make one.
PvpManager::PvpManager(Links l) : links(std::move(l)) {
    resetRound();
    resetMatch();
    randomServerClient();
}

// ---- match and round ----

void PvpManager::startMatch() {
    eng::log("cpp PvpManager startMatch");
    // Copied out first, because resetMatch clears the stored number.
    std::optional<int32_t> early = earlyFindServer;
    resetMatch();
    // Must be set before the early number is replayed, or setDataFindServer would put it aside
    // again and no role would be chosen.
    roomStarted = true;
    // Goes out after resetMatch, which draws the number this message carries, and before the
    // replay, so that the peer has our number by the time the replay sends "start".
    send(dataType::FindServer);
    if (early) {
        eng::log("cpp >>>>> answer findserver received before the room started");
        setDataFindServer(dataFindServer{*early});
    }
}

// Forgets the peer and the election: role, both states, round wins, the peer's name, picture and
// totals. Scores, line counts, the room id and this player's own name and picture stay. A fresh
// number is drawn for the next election. After this call roomStarted is false, so a peer's
// "findserver" is kept and not answered until startMatch.
void PvpManager::resetMatch() {
    eng::log("cpp PvpManager resetMatch");
    randomServerClient();
    role = ROLE_NONE;
    winState = WIN_STATE_UNDECIDED;
    serverWins = 0;
    clientWins = 0;
    otherImage = nullptr;
    otherName.clear();
    thisState = GAME_STATE_NONE;
    otherState = GAME_STATE_NONE;
    otherWinCount = 0;
    otherLoseCount = 0;
    roomStarted = false;
    earlyFindServer.reset();
}

// Clears what belongs to one round; the role, both players' states and the round wins carry over.
// winState must go back to undecided here, since setDataResult and checkGameOver refuse a second
// result while one is set. myRandom becomes 0 as well, so a later election needs a new draw, which
// resetMatch makes.
void PvpManager::resetRound() {
    eng::log("cpp PvpManager resetRound");
    myRandom = 0;
    otherRandom = 0;
    serverScore = 0;
    clientScore = 0;
    serverLines = 0;
    clientLines = 0;
    winState = WIN_STATE_UNDECIDED;
}

void PvpManager::randomServerClient() {
    myRandom = links.drawRandom ? links.drawRandom() : eng::randomInt(0, INT32_MAX);
    eng::log("cpp PvpManager randomServerClient %d", myRandom);
}

void PvpManager::setRoomID(const std::string& id) {
    eng::log("cpp PvpManager setRoomID %s", id.c_str());
    roomId = id;
}

bool PvpManager::compareRoomID(const std::string& id) const {
    // An empty id matches nothing, not even a roomId that has not been set yet.
    return !id.empty() && id == roomId;
}

// ---- peer messages ----

std::string PvpManager::serializeDataOut(dataType kind) {
    eng::log("cpp PvpManager serializeDataOut %d", static_cast<int>(kind));
    std::string record;
    switch (kind) {
        case dataType::FindServer:
            record = PvpMessage::packRecord(getDataFindServer());
            break;
        case dataType::Start:
            record = PvpMessage::packRecord(getDataStart());
            break;
        case dataType::Score:
            record = PvpMessage::packRecord(getDataScore());
            break;
        case dataType::Message:
            record = PvpMessage::packRecord(dataMessage{myMessageIndex});
            break;
        case dataType::Result:
            record = PvpMessage::packRecord(getDataResult());
            break;
    }
    return PvpMessage::writeText(kind, record);
}

// Reads the envelope first, then unpacks the record for its kind and passes it to the matching
// setData handler. A malformed text is logged and dropped, an unknown kind is dropped silently,
// and neither changes any state. The handlers do their own checks of role and state, so a message
// at the wrong time is refused there.
void PvpManager::deserializeDataIn(const std::string& text, bool layerReady) {
    eng::log("cpp PvpManager deserializeDataIn");
    PvpMessage::Received got = PvpMessage::readText(text);
    if (got.status == PvpMessage::Received::Status::Malformed) {
        eng::log("cpp PvpManager deserializeDataIn ##### fail %s", got.error.c_str());
        return;
    }
    if (got.status == PvpMessage::Received::Status::UnknownKind) return;
    // Bad "data" is logged; the handler then runs with the kind's preset record.
    if (!got.error.empty()) eng::log("cpp PvpManager deserializeDataIn ##### fail %s", got.error.c_str());

    switch (got.kind) {
        case dataType::FindServer:
            setDataFindServer(recordFrom<dataFindServer>(got.recordBytes));
            break;
        case dataType::Start:
            setDataStart(recordFrom<dataStart>(got.recordBytes));
            break;
        case dataType::Score:
            setDataScore(recordFrom<dataScore>(got.recordBytes), layerReady);
            break;
        case dataType::Message:
            setDataMessage(recordFrom<dataMessage>(got.recordBytes));
            break;
        case dataType::Result:
            // The server decides its rounds itself; a client cannot hand it one.
            if (role == ROLE_SERVER) {
                eng::log("cpp ##### cannot set result <- the server does not take results");
                return;
            }
            setDataResult(recordFrom<dataResult>(got.recordBytes));
            break;
    }
}

dataFindServer PvpManager::getDataFindServer() const {
    return dataFindServer{myRandom};
}

dataStart PvpManager::getDataStart() const {
    dataStart r;
    // Derived from thisState, so the state must still be READY when the "start" text is built.
    r.ready = thisState == GAME_STATE_READY ? 1 : 0;
    r.winCount = links.lifetimeWins ? links.lifetimeWins() : 0;
    r.loseCount = links.lifetimeLosses ? links.lifetimeLosses() : 0;
    return r;
}

// Fills only this side's half; the other half keeps its presets and the receiver does not read it.
// Without a role both halves stay at their presets.
dataScore PvpManager::getDataScore() const {
    dataScore r;
    if (role == ROLE_SERVER) {
        r.serverScore = serverScore;
        r.serverLines = serverLines;
    } else if (role == ROLE_CLIENT) {
        r.clientScore = clientScore;
        r.clientLines = clientLines;
    }
    r.isNoMove = thisState == GAME_STATE_NO_MOVES ? 1 : 0;
    return r;
}

dataResult PvpManager::getDataResult() const {
    return dataResult{winState, serverWins, clientWins};
}

// Works out who won from this side's view and adds one round win on a copy; the members change
// only when setDataResult takes the record. Example: a client whose peer left calls it with true;
// true == false gives serverWon false, so clientWins goes from 1 to 2 in the record.
dataResult PvpManager::getFakeDataResult(bool thisWins) const {
    // The winner is the server when this side wins as the server, or the
    // peer wins against a client.
    bool serverWon = thisWins == (role == ROLE_SERVER);
    dataResult r{serverWon ? WIN_STATE_SERVER : WIN_STATE_CLIENT, serverWins, clientWins};
    if (serverWon)
        r.serverWins = oneMore(serverWins);
    else
        r.clientWins = oneMore(clientWins);
    return r;
}

// ---- handlers ----

void PvpManager::setDataFindServer(const dataFindServer& data) {
    if (role != ROLE_NONE) {
        eng::log("cpp ##### Already set server");
        return;
    }
    // The peer's room started first: keep its number and answer once this
    // side has announced its own, so the peer hears ours before our "start".
    if (!roomStarted) {
        eng::log("cpp >>>>> keep findserver until the room starts %d", data.randomNumber);
        earlyFindServer = data.randomNumber;
        return;
    }
    otherRandom = data.randomNumber;
    eng::log("cpp PvpManager setDataFindServer other %d , this %d", otherRandom, myRandom);
    // A tie cannot name a server. The role stays unset, so the peer's next number is still
    // accepted after this side has drawn and sent a new one.
    if (otherRandom == myRandom) {
        randomServerClient();
        eng::log("cpp >>>>> Re Random Server Client");
        send(dataType::FindServer);
        return;
    }
    eng::log("cpp ===========FIND SERVER DONE==========");
    if (otherRandom < myRandom) {
        eng::log("cpp >>>>> Server");
        role = ROLE_SERVER;
    } else {
        eng::log("cpp >>>>> Client");
        role = ROLE_CLIENT;
    }
    // Set before the "start" message is built, which carries ready 1 only in this state. The role
    // is also set by now, so a "start" coming back from the peer will be accepted.
    thisState = GAME_STATE_READY;
    checkStartGame();
    send(dataType::Start);
}

// The peer's wish to start a round, with its lifetime totals. It is refused during a round, after
// either side has left, and before the election has given this side a role. FINISHED and NO_MOVES
// pass, which is how a further round begins.
void PvpManager::setDataStart(const dataStart& data) {
    eng::log("cpp PvpManager setDataStart");
    if (thisState == GAME_STATE_PLAYING || otherState == GAME_STATE_PLAYING || thisState == GAME_STATE_LEFT ||
        otherState == GAME_STATE_LEFT) {
        eng::log("cpp ##### can not restart <- player is playing or disconnected %d",
                 static_cast<int>(otherState));
        return;
    }
    if (role == ROLE_NONE || thisState == GAME_STATE_NONE) {
        eng::log("cpp ##### can not restart <- server state is not set");
        return;
    }
    // A record with ready 0 leaves the peer's state alone, but its totals are still taken below.
    if (data.ready != 0) otherState = GAME_STATE_READY;
    otherWinCount = data.winCount;
    otherLoseCount = data.loseCount;
    checkStartGame();
}

// Applies the peer's move: takes its score and lines, lets the observers react, then checks
// whether the move ended the round. Both sides must be playing, so a score that arrives after the
// result is dropped.
void PvpManager::setDataScore(const dataScore& data, bool layerReady) {
    char text[160];
    std::snprintf(text, sizeof text, "ClienScore %d ServerScore %d ServerLine %d ClientLine %d isNoMove %d",
                  data.clientScore, data.serverScore, data.serverLines, data.clientLines, data.isNoMove);
    eng::log("cpp PvpManager setDataScore %s", text);
    if (!roundRunning(layerReady, "cpp ##### cannot set datascore <- other is gameover or null",
                      "cpp #####  cannot set datascore <- layer is not init done"))
        return;
    // Only the sender's own half is taken, so the peer cannot overwrite this side's score: a
    // server reads the client fields, a client the server fields.
    if (role == ROLE_SERVER) {
        clientScore = data.clientScore;
        clientLines = data.clientLines;
    } else if (role == ROLE_CLIENT) {
        serverScore = data.serverScore;
        serverLines = data.serverLines;
    }
    // Posted while the lines are still set, because observers read them through
    // getTempRemovedLine. They are zeroed straight after, so the next notification does not report
    // the same lines again.
    post(PvpNotify::kScoreChanged);
    post(PvpNotify::kAttackOtherToMe);
    serverLines = 0;
    clientLines = 0;
    if (data.isNoMove != 0) {
        eng::log("cpp >>>>> IS NO MOVES");
        // The state must change before checkNoMoveScore, which then raises this side's score to
        // the target, and the second score notification shows that. checkGameOver comes last and
        // decides on the server.
        otherState = GAME_STATE_NO_MOVES;
        checkNoMoveScore();
        post(PvpNotify::kScoreChanged);
        checkGameOver();
    } else if (checkScoreWin(false, getScore(false))) {
        checkGameOver();
    }
}

void PvpManager::setDataMessage(const dataMessage& data) {
    peerMessageIndex = data.messageIndex;
    post(PvpNotify::kShowPeerMessage);
}

// Takes a finished result, either from the server or made locally by fakeDataResult and
// onPreDisconnected. All checks come before the first change, so a refused result leaves
// everything as it was. Nothing is sent to the peer from here.
void PvpManager::setDataResult(const dataResult& data) {
    char text[96];
    std::snprintf(text, sizeof text, "winstate %d serverWin %d clientWin %d", data.winState, data.serverWins,
                  data.clientWins);
    eng::log("cpp PvpManager setDataResult %s", text);
    if (data.winState < WIN_STATE_DRAW || data.winState > WIN_STATE_UNDECIDED) {
        eng::log("cpp ##### cannot set result <- unknown win state %d", data.winState);
        return;
    }
    if (role == ROLE_NONE || thisState == GAME_STATE_NONE || otherState == GAME_STATE_NONE) {
        eng::log("cpp ##### cannot set result <- not set server client state");
        return;
    }
    // One result per round: a repeat would count the lifetime win or loss twice. resetRound or
    // resetMatch opens the way for the next one.
    if (winState != WIN_STATE_UNDECIDED) {
        eng::log("cpp ##### already set result");
        return;
    }
    // A side that left or ran out of moves keeps that state, so the scene can still ask why the
    // round ended; the other side becomes FINISHED. In the ordinary case both do.
    if (thisState == GAME_STATE_LEFT || otherState == GAME_STATE_LEFT) {
        if (thisState != GAME_STATE_LEFT) thisState = GAME_STATE_FINISHED;
        if (otherState != GAME_STATE_LEFT) otherState = GAME_STATE_FINISHED;
    } else if (otherState == GAME_STATE_NO_MOVES) {
        thisState = GAME_STATE_FINISHED;
    } else if (thisState == GAME_STATE_NO_MOVES) {
        otherState = GAME_STATE_FINISHED;
    } else {
        thisState = GAME_STATE_FINISHED;
        otherState = GAME_STATE_FINISHED;
    }
    // The result and the round wins are stored before the notification, since observers read them
    // while it runs.
    winState = data.winState;
    serverWins = data.serverWins;
    clientWins = data.clientWins;
    post(PvpNotify::kGameResult);
    if (winState == WIN_STATE_SERVER)
        countWinUp(true);
    else if (winState == WIN_STATE_CLIENT)
        countWinUp(false);
}

// ---- driven by the scene ----

void PvpManager::setGameState(eGameState state) {
    switch (state) {
        case GAME_STATE_READY:
            thisState = GAME_STATE_READY;
            // Sent before checkStartGame, which may move thisState on to PLAYING; the record would
            // then say ready 0.
            send(dataType::Start);
            checkStartGame();
            break;
        case GAME_STATE_NO_MOVES:
            // Running out of moves counts only against a peer who is still playing; otherwise the
            // round has already ended another way.
            if (otherState != GAME_STATE_PLAYING) {
                eng::log("cpp ##### cannot set state <- already set");
                return;
            }
            thisState = GAME_STATE_NO_MOVES;
            // The record carries no cleared lines, so the peer sees no attack from this message.
            if (int32_t* lines = linesOf(true)) *lines = 0;
            // The score goes out before checkGameOver can send a result. In the other order the
            // peer would have left PLAYING when the score came, and would drop it.
            send(dataType::Score);
            checkNoMoveScore();
            post(PvpNotify::kScoreChanged);
            checkGameOver();
            break;
        case GAME_STATE_LEFT:
            // The state itself stays: the scene leaves the room next.
            if (thisState == GAME_STATE_LEFT || otherState == GAME_STATE_LEFT) {
                eng::log("cpp ##### already set peer gamestate");
                return;
            }
            post(PvpNotify::kThisDismiss);
            break;
        case GAME_STATE_PLAYING:
            thisState = GAME_STATE_PLAYING;
            break;
        case GAME_STATE_FINISHED:
            thisState = GAME_STATE_FINISHED;
            // On the server this decides the round: with the peer still playing, the server side
            // wins at once. On a client it posts "waitforresult".
            checkGameOver();
            break;
        case GAME_STATE_NONE:
            break;
    }
}

void PvpManager::setOtherGameState(eGameState state) {
    eng::log("cpp PvpManager setOtherGameState %d", static_cast<int>(state));
    if (state == GAME_STATE_LEFT) {
        if (thisState == GAME_STATE_LEFT || otherState == GAME_STATE_LEFT) {
            eng::log("cpp ##### already set peer gamestate");
        } else {
            // Changed before the notification, so observers already find isThatDisconnected true.
            otherState = GAME_STATE_LEFT;
            post(PvpNotify::kPeerDismiss);
        }
    }
    otherState = state;
}

// A scoring move by this player. Example: at 240 points two lines add 25, the score becomes 265,
// and as that reaches 250 the side is FINISHED and checkGameOver runs.
void PvpManager::scoreUp(int lines, bool layerReady) {
    eng::log("cpp PvpManager scoreUp");
    int32_t points = lineToScore(lines);
    if (!roundRunning(layerReady, "cpp ##### cannot score up <- this already gameover",
                      "cpp ##### cannot score  up <- not init  game yet"))
        return;
    // No lines cleared means nothing changes, so neither the observers nor the peer are told.
    if (points == 0) return;
    // The pointers are null while no role is set; the move then changes no score.
    if (int32_t* own = linesOf(true)) *own = lines;
    if (int32_t* score = scoreOf(true)) *score = clampToInt32(static_cast<int64_t>(*score) + points);
    post(PvpNotify::kScoreChanged);
    post(PvpNotify::kAttackMeToOther);
    // Must run while the lines are set, since the record takes them, and before the state turns
    // FINISHED: on the server that step sends the result, which has to reach the peer after this
    // score.
    send(dataType::Score);
    if (getScore(true) >= kTargetScore) setGameState(GAME_STATE_FINISHED);
    serverLines = 0;
    clientLines = 0;
}

void PvpManager::fakeDataResult(bool thisWins) {
    eng::log(thisWins ? "cpp PvpManager fakeDataResult Fake >> THIS WIN"
                      : "cpp PvpManager fakeDataResult Fake >> THIS LOSE");
    // The leaver is marked first, because setDataResult keeps LEFT and sets the side that stayed
    // to FINISHED.
    if (thisWins)
        otherState = GAME_STATE_LEFT;
    else
        thisState = GAME_STATE_LEFT;
    setDataResult(getFakeDataResult(thisWins));
}

// Both sides are marked as gone and the round ends as a draw with the round wins unchanged, so
// neither lifetime total moves. If no role is set or the round already has a result, setDataResult
// refuses the draw, but both states still stay LEFT.
void PvpManager::onPreDisconnected() {
    eng::log("cpp PvpManager onPreDisconnected");
    thisState = GAME_STATE_LEFT;
    otherState = GAME_STATE_LEFT;
    setDataResult(dataResult{WIN_STATE_DRAW, serverWins, clientWins});
}

void PvpManager::onRoomDisconnected() {
    // Either side being LEFT means the departure was already handled, for example by
    // onPreDisconnected, so no second notification follows.
    if (thisState == GAME_STATE_LEFT || otherState == GAME_STATE_LEFT) {
        eng::log("cpp ##### already set disconnected");
        return;
    }
    thisState = GAME_STATE_LEFT;
    otherState = GAME_STATE_LEFT;
    post(PvpNotify::kRoomDisconnected);
}

void PvpManager::countWinUp(bool serverWon) {
    if (role == ROLE_NONE) return;
    // True when this side's role matches the winner: a client with serverWon false has won.
    bool thisWon = (role == ROLE_SERVER) == serverWon;
    if (thisWon) {
        if (links.countWin) links.countWin();
    } else if (links.countLose) {
        links.countLose();
    }
}

// ---- deciding ----

bool PvpManager::roundRunning(bool layerReady, const char* notPlayingLine, const char* notReadyLine) const {
    if (thisState != GAME_STATE_PLAYING || otherState != GAME_STATE_PLAYING) {
        eng::log("%s", notPlayingLine);
        return false;
    }
    if (!layerReady) {
        eng::log("%s", notReadyLine);
        return false;
    }
    return true;
}

// Starts the round once both sides are READY, whichever became ready last. Both states move to
// PLAYING before the notification, so observers find isAllStart true and a repeated "start" is
// refused. Scores and winState are not touched here; they have to be cleared by resetRound.
void PvpManager::checkStartGame() {
    eng::log("cpp PvpManager checkCanStartGame");
    if (thisState == GAME_STATE_READY && otherState == GAME_STATE_READY) {
        thisState = GAME_STATE_PLAYING;
        otherState = GAME_STATE_PLAYING;
        post(PvpNotify::kRestartGame);
    } else {
        eng::log("cpp ##### cannot start game");
    }
}

bool PvpManager::checkScoreWin(bool isThis, int32_t score) {
    if (score < kTargetScore) return false;
    eGameState& state = isThis ? thisState : otherState;
    // Only a playing side is moved on; NO_MOVES and LEFT are kept, as they say how the round
    // ended.
    if (state == GAME_STATE_PLAYING) state = GAME_STATE_FINISHED;
    return true;
}

void PvpManager::checkNoMoveScore() {
    // The side that still has moves is shown at the full target.
    if (otherState == GAME_STATE_NO_MOVES)
        if (int32_t* score = scoreOf(true)) *score = kTargetScore;
    if (thisState == GAME_STATE_NO_MOVES)
        if (int32_t* score = scoreOf(false)) *score = kTargetScore;
}

// Ends the round if the two states allow it. Only the server decides; it stores the winner, counts
// the win, sends the result and then notifies its own scene. A client at most posts
// "waitforresult".
void PvpManager::checkGameOver() {
    eng::log("cpp PvpManager checkGameOver");
    if (winState != WIN_STATE_UNDECIDED) {
        eng::log("cpp ##### result already set");
        return;
    }
    if (role == ROLE_CLIENT) {
        // The client never decides: it waits for the server's result.
        if ((thisState == GAME_STATE_FINISHED && otherState == GAME_STATE_PLAYING) ||
            (thisState == GAME_STATE_PLAYING && otherState == GAME_STATE_FINISHED) ||
            thisState == GAME_STATE_NO_MOVES)
            post(PvpNotify::kWaitForResult);
        return;
    }
    if (role != ROLE_SERVER) return;

    enum class Outcome { None, ServerWins, ClientWins, Draw } outcome = Outcome::None;
    if (thisState == GAME_STATE_NO_MOVES || otherState == GAME_STATE_NO_MOVES) {
        eng::log("cpp >>>>> Gameover <- No Move");
        // Running out of moves loses whatever the scores are, so this is tested before the
        // FINISHED cases. The side that still had moves is closed as FINISHED.
        if (otherState == GAME_STATE_NO_MOVES) {
            outcome = Outcome::ServerWins;
            thisState = GAME_STATE_FINISHED;
            eng::log("cpp >>>>> SERVER WIN %d LOSE %d", serverWins, clientWins);
        } else {
            outcome = Outcome::ClientWins;
            otherState = GAME_STATE_FINISHED;
            eng::log("cpp >>>>> CLIENT WIN WIN %d LOSE %d", clientWins, serverWins);
        }
    } else if (thisState == GAME_STATE_FINISHED && otherState == GAME_STATE_FINISHED) {
        eng::log("cpp >>>>> Gameover <- Timeover");
        if (serverScore > clientScore)
            outcome = Outcome::ServerWins;
        else if (clientScore > serverScore)
            outcome = Outcome::ClientWins;
        else
            outcome = Outcome::Draw;
    } else if (thisState == GAME_STATE_FINISHED) {
        outcome = Outcome::ServerWins;
        otherState = GAME_STATE_FINISHED;
    } else if (otherState == GAME_STATE_FINISHED) {
        outcome = Outcome::ClientWins;
        thisState = GAME_STATE_FINISHED;
    }

    switch (outcome) {
        // Neither side has ended its round, so nothing is stored or sent.
        case Outcome::None:
            return;
        case Outcome::ServerWins:
            winState = WIN_STATE_SERVER;
            serverWins = oneMore(serverWins);
            countWinUp(true);
            break;
        case Outcome::ClientWins:
            winState = WIN_STATE_CLIENT;
            clientWins = oneMore(clientWins);
            countWinUp(false);
            break;
        case Outcome::Draw:
            winState = WIN_STATE_DRAW;
            break;
    }
    // Built from the winState and round wins stored just above. It goes before the notification,
    // since an observer that called resetRound would put winState back to undecided and the record
    // would lose the winner.
    send(dataType::Result);
    post(PvpNotify::kGameResult);
}

// ---- queries ----

int32_t PvpManager::lineToScore(int lines) {
    if (lines <= 0) return 0;
    // 1 -> 10, 2 -> 25, 3 -> 40, then 15 more for every further line.
    return clampToInt32(15 * static_cast<int64_t>(lines) - 5);
}

// Example: 100 points of 250 leave 60 percent. Working in double keeps score * 100 from
// overflowing for the large values a peer may send.
float PvpManager::getHpPercent(int32_t score) {
    double left = 100.0 - static_cast<double>(score) * 100.0 / kTargetScore;
    return static_cast<float>(std::clamp(left, 0.0, 100.0));
}

// The role decides which field is whose: on a client, isThis true gives false == true, hence
// clientScore. Callers must test for null. getScore is the read-only counterpart and gives 0
// without a role.
int32_t* PvpManager::scoreOf(bool isThis) {
    if (role == ROLE_NONE) return nullptr;
    return (role == ROLE_SERVER) == isThis ? &serverScore : &clientScore;
}

int32_t* PvpManager::linesOf(bool isThis) {
    if (role == ROLE_NONE) return nullptr;
    return (role == ROLE_SERVER) == isThis ? &serverLines : &clientLines;
}

int32_t PvpManager::getScore(bool isThis) const {
    if (role == ROLE_NONE) return 0;
    return (role == ROLE_SERVER) == isThis ? serverScore : clientScore;
}

int32_t PvpManager::getTempRemovedLine(bool isThis) const {
    if (role == ROLE_NONE) return 0;
    return (role == ROLE_SERVER) == isThis ? serverLines : clientLines;
}

int32_t PvpManager::getThisWinRound() const {
    if (role == ROLE_NONE) return 0;
    return role == ROLE_SERVER ? serverWins : clientWins;
}

int32_t PvpManager::getOtherWinRound() const {
    if (role == ROLE_NONE) return 0;
    return role == ROLE_SERVER ? clientWins : serverWins;
}

// Turns the shared result, which names the server or the client, into this side's view.
// WIN_STATE_SERVER reads 1 on the server and 0 on the client.
int32_t PvpManager::getThisWinState() const {
    switch (winState) {
        case WIN_STATE_SERVER:
            return role == ROLE_SERVER ? 1 : 0;
        case WIN_STATE_CLIENT:
            return role == ROLE_CLIENT ? 1 : 0;
        case WIN_STATE_DRAW:
            return 2;
        default:
            return 3;
    }
}

// Both sides READY lasts only until the next checkStartGame, which turns the pair into PLAYING.
bool PvpManager::isAlmostReady() const {
    eng::log("cpp PvpManager isAlmostReady %d %d", static_cast<int>(otherState), static_cast<int>(thisState));
    return thisState == GAME_STATE_READY && otherState == GAME_STATE_READY;
}

bool PvpManager::isAllStart() const {
    eng::log("cpp PvpManager isCanStart %d %d", static_cast<int>(otherState), static_cast<int>(thisState));
    return thisState == GAME_STATE_PLAYING && otherState == GAME_STATE_PLAYING;
}

// ---- links ----

void PvpManager::send(dataType kind) {
    std::string text = serializeDataOut(kind);
    if (links.sendToPeer) links.sendToPeer(text);
}

// Runs the observers before it returns, so they can call back into the manager and change its
// state in the middle of the calling method.
void PvpManager::post(const char* name) {
    if (links.post) links.post(name);
}
