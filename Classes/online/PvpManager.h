// The online match on this device: who decides the rounds (the election),
// both players' states and scores, round results and round wins, forfeits and
// lost connections, the lifetime win and loss counts, and the peer messages
// that carry all of it. It answers the online scene through ten named
// notifications (PvpNotify below), posted synchronously inside the operation.
//
// The game uses the singleton (getInstance), wired to the room bridge, the
// notification centre and the player record. Tests and tools build plain
// instances with their own Links, e.g. two managers wired back to back.
// Frame thread only; every received text is untrusted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/render/texture.h"
#include "online/PvpMessage.h"
#include "services/Singleton.h"

// The state of one player in a round.
enum eGameState : int32_t {
    GAME_STATE_NONE = 0,      // no round prepared
    GAME_STATE_READY = 1,     // wants to start a round
    GAME_STATE_PLAYING = 2,   // playing the round
    GAME_STATE_FINISHED = 3,  // reached the target, or the round is over for this side
    GAME_STATE_NO_MOVES = 4,  // no tray piece fits
    GAME_STATE_LEFT = 5,      // left the room, or the connection dropped
};

// The notifications PvpManager posts (no object attached). The online scene
// observes all ten.
namespace PvpNotify {
constexpr const char* kRestartGame = "restartgame";            // both sides ready: start a round
constexpr const char* kScoreChanged = "scorechanged";          // a score changed: refresh the bars
constexpr const char* kAttackMeToOther = "attackmetoother";    // this side cleared lines
constexpr const char* kAttackOtherToMe = "attackothertome";    // the peer cleared lines
constexpr const char* kGameResult = "gameresult";              // a round result was set
constexpr const char* kWaitForResult = "waitforresult";        // client: the server decides now
constexpr const char* kPeerDismiss = "peerdissmiss";           // the peer left outside a round
constexpr const char* kThisDismiss = "thisdissmiss";           // this player left outside a round
constexpr const char* kRoomDisconnected = "roomdisconnected";  // the room connection is gone
constexpr const char* kShowPeerMessage = "showpeermessage";    // a quick message from the peer
}  // namespace PvpNotify

class PvpManager : public Singleton<PvpManager> {
    friend class Singleton<PvpManager>;

public:
    static constexpr int32_t ROLE_NONE = 0;
    static constexpr int32_t ROLE_SERVER = 1;
    static constexpr int32_t ROLE_CLIENT = 2;

    static constexpr int32_t WIN_STATE_DRAW = 0;
    static constexpr int32_t WIN_STATE_SERVER = 1;
    static constexpr int32_t WIN_STATE_CLIENT = 2;
    static constexpr int32_t WIN_STATE_UNDECIDED = 3;

    // Points that win a round.
    static constexpr int32_t kTargetScore = 250;

    // Everything the manager reaches outside itself. An unset function is
    // skipped; an unset drawRandom draws from the engine's shared random
    // engine; unset lifetime totals read 0.
    struct Links {
        std::function<void(const std::string& text)> sendToPeer;
        std::function<void(const std::string& name)> post;
        std::function<void()> countWin;   // one more lifetime win, saved
        std::function<void()> countLose;  // one more lifetime loss, saved
        std::function<int32_t()> lifetimeWins;
        std::function<int32_t()> lifetimeLosses;
        std::function<int32_t()> drawRandom;  // 0 to 2147483647

        // The game's own: the room bridge, the notification centre, the
        // player record (GameDataManager) and the shared random engine.
        static Links game();
    };

    explicit PvpManager(Links links);
    ~PvpManager() override = default;
    bool init() override { return true; }

    // ---- match and round ----
    // The room started on this device: resets the match, sends this side's
    // "findserver" and then answers a peer's "findserver" that came before
    // the room start. The scene calls it (when no role is set) instead of
    // resetMatch followed by sending "findserver" itself.
    void startMatch();
    void resetMatch();
    void resetRound();
    void randomServerClient();
    void setRoomID(const std::string& id);
    bool compareRoomID(const std::string& id) const;

    // ---- peer messages ----
    // The message text of a kind built from the current state (not sent).
    std::string serializeDataOut(dataType kind);
    // Parses a received text and hands its record to the kind's handler;
    // malformed texts are logged and dropped. layerReady: a round is running
    // on screen (score records are taken only then).
    void deserializeDataIn(const std::string& text, bool layerReady);

    dataFindServer getDataFindServer() const;
    dataStart getDataStart() const;
    dataScore getDataScore() const;
    dataResult getDataResult() const;
    // The result in which the player who stayed wins this round.
    dataResult getFakeDataResult(bool thisWins) const;

    void setDataFindServer(const dataFindServer& data);
    void setDataStart(const dataStart& data);
    void setDataScore(const dataScore& data, bool layerReady);
    void setDataMessage(const dataMessage& data);
    void setDataResult(const dataResult& data);

    // ---- driven by the online scene ----
    // READY (another round), NO_MOVES (no tray piece fits), LEFT (left while
    // a result was shown or during matching), PLAYING, FINISHED.
    void setGameState(eGameState state);
    void setOtherGameState(eGameState state);
    // This player cleared `lines` runs in one move.
    void scoreUp(int lines, bool layerReady);
    // A player left during a round or its intro; the one who stayed wins.
    void fakeDataResult(bool thisWins);
    // The room connection dropped during a round or its intro.
    void onPreDisconnected();
    // The room connection dropped at any other time.
    void onRoomDisconnected();
    // Counts the round's outcome for this player in the lifetime totals.
    void countWinUp(bool serverWon);

    // ---- queries ----
    static int32_t lineToScore(int lines);
    // What is left of a side's bar for a score, 0 to 100 percent (100 at 0
    // points, 0 at the target and beyond; a negative score shows full).
    static float getHpPercent(int32_t score);
    int32_t getScore(bool isThis) const;
    int32_t getTempRemovedLine(bool isThis) const;
    int32_t getThisWinRound() const;
    int32_t getOtherWinRound() const;
    // This round from this side: 0 lost, 1 won, 2 draw, 3 undecided.
    int32_t getThisWinState() const;
    bool isThisGameover() const { return thisState == GAME_STATE_FINISHED; }
    bool isThatGameover() const { return otherState == GAME_STATE_FINISHED; }
    bool isThisDisconnected() const { return thisState == GAME_STATE_LEFT; }
    bool isThatDisconnected() const { return otherState == GAME_STATE_LEFT; }
    bool isAlmostReady() const;
    bool isAllStart() const;
    bool isServer() const { return role == ROLE_SERVER; }
    bool isClient() const { return role == ROLE_CLIENT; }

    // ---- state, read directly by the online scene ----
    int32_t role = ROLE_NONE;
    eGameState thisState = GAME_STATE_NONE;
    eGameState otherState = GAME_STATE_NONE;
    int32_t myRandom = 0;
    int32_t otherRandom = 0;
    int32_t serverScore = 0;
    int32_t clientScore = 0;
    // Lines of the last scoring move; non-zero only while its notifications run.
    int32_t clientLines = 0;
    int32_t serverLines = 0;
    int32_t winState = WIN_STATE_UNDECIDED;
    int32_t serverWins = 0;
    int32_t clientWins = 0;
    // Written by the room bridge's default name and picture handlers; a
    // stored picture belongs to the manager.
    std::string thisName;
    std::string otherName;
    eng::RefPtr<eng::Texture2D> thisImage;
    eng::RefPtr<eng::Texture2D> otherImage;
    // The peer's lifetime totals from its "start" record.
    int32_t otherWinCount = 0;
    int32_t otherLoseCount = 0;
    std::string roomId;
    // The quick message this player sends next.
    int32_t myMessageIndex = 0;
    // The peer's quick message index exactly as received: any 32-bit value,
    // so look it up in the message list only after a bounds check.
    int32_t peerMessageIndex = 0;

private:
    PvpManager();

    void send(dataType kind);
    void post(const char* name);
    // Both sides playing and the round on screen; otherwise logs which is not.
    bool roundRunning(bool layerReady, const char* notPlayingLine, const char* notReadyLine) const;
    void checkStartGame();
    bool checkScoreWin(bool isThis, int32_t score);
    void checkNoMoveScore();
    void checkGameOver();
    // This side's (isThis) or the peer's score and lines by role; null while
    // no role is set.
    int32_t* scoreOf(bool isThis);
    int32_t* linesOf(bool isThis);

    Links links;
    // The room has started on this side since the last match reset.
    bool roomStarted = false;
    // A peer's election number that arrived before the room started here.
    std::optional<int32_t> earlyFindServer;
};
