// The desktop's online rooms on a NATS server (Debian's nats-server; there is
// no server of our own): quick match, invitations, relay of game texts to the
// peer, noticing a peer that leaves or goes silent, and the loss of the
// server. Only the peer's own goodbye, its silence past the timeout or the
// loss of the server ends a room: whatever else arrives (a stranger's text,
// one that does not parse, one out of sequence) is dropped with a log line.
//
// On a server with a NATS user per player (scripts/nats-players.sh) the
// client id on the wire is the user name and the server's permissions make
// sure nobody speaks as another player or reads traffic not addressed to it.
//
// The game's calls return at once; the work runs on the rooms' own thread,
// which also takes every libnats callback, so the events leave in one order:
// a room's join and start before the peer's name and picture, those before
// the first relayed text, an old room's leave before a new room's join.
// Events go to a RoomEvents sink (in the program: the host callbacks, which
// hand them to the frame thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace desktop_host {

// Where the room events go; called on the rooms' thread, in order.
class RoomEvents {
public:
    virtual ~RoomEvents() = default;
    virtual void joinedRoom(const std::string& roomId) = 0;
    virtual void startGame(const std::string& roomId) = 0;
    virtual void cancelGame() = 0;
    virtual void peerLeft(const std::string& roomId) = 0;
    virtual void leftRoom(const std::string& roomId) = 0;
    virtual void messageReceived(const std::string& text) = 0;
    virtual void loadUserName(bool isThisPlayer, const std::string& name) = 0;
    virtual void loadUserImage(bool isThisPlayer, const int32_t* pixels, int64_t length, int width,
                               int height) = 0;
    virtual void invitationReceived(const std::string& invitationId, const std::string& inviterName) = 0;
    virtual void invitationRemoved(const std::string& invitationId) = 0;
    virtual void roomDisconnected() = 0;
};

// The sink of the program: the host's native callbacks (HostCallbacks).
std::shared_ptr<RoomEvents> hostCallbackRoomEvents();

struct RoomOptions {
    // One URL or a comma-separated list (a cluster); empty: no online play.
    std::string url = "nats://127.0.0.1:4222";
    // Players meet within one lobby of the server (tests take their own).
    std::string lobby = "main";
    // For servers that ask for them: a user and password, or a token. Never
    // logged. With a user, the user name is this client's id on the wire and
    // invitations are addressed to user names; without, the id is random
    // and invitations go to player names.
    std::string user;
    std::string password;
    std::string token;
    // A PEM file of the certificate (authority) the server's TLS certificate
    // is checked against; set, the connection must be TLS.
    std::string caFile;
    // The peer is told we are here this often; silent for peerTimeout, it has left.
    std::chrono::milliseconds beatInterval{1000};
    std::chrono::milliseconds peerTimeout{4000};
    // An invitation is repeated this often while it stands; one not heard of
    // for inviteTimeout is gone.
    std::chrono::milliseconds inviteRepeat{1000};
    std::chrono::milliseconds inviteTimeout{4000};
    // Longest wait for the answer of a pairing hand-shake.
    std::chrono::milliseconds answerTimeout{1500};
    // Connecting: the wait for one attempt, and the pause between attempts.
    std::chrono::milliseconds connectTimeout{2000};
    std::chrono::milliseconds reconnectWait{1000};
};

class NatsRooms {
public:
    NatsRooms(RoomOptions options, std::string playerName, std::shared_ptr<RoomEvents> events);
    // Says goodbye to a peer, then closes the connection (as close() does).
    ~NatsRooms();
    NatsRooms(const NatsRooms&) = delete;
    NatsRooms& operator=(const NatsRooms&) = delete;

    // The game's calls. Without a connection each of the first four answers
    // with a room lost (and a log line).
    void startQuickGame();
    void invite(const std::string& playerName);
    void acceptInvitation(const std::string& invitationId);
    void sendMessage(const std::string& text);
    // Leaves the room, the matching or the invitation; the room's leave event
    // comes once, a second call does nothing.
    void leaveRoom();
    // The invitation picker was closed without a name: the game hears a cancel.
    void cancelInvite();

    // Ends online play for good: a peer hears this player leave, the
    // connection closes, later calls do nothing. Frame thread. Returns
    // within a few milliseconds whatever the server does: only a live
    // connection is flushed, and a rooms' thread that is busy (a connection
    // attempt to an address that does not answer) is left to end by itself.
    void close();

    bool isConnected() const;
    const std::string& playerName() const;

    // For tests and benchmarks: this client's id and its current room (empty
    // outside a room; read across threads).
    std::string clientId() const;
    std::string roomId() const;

private:
    struct Core;
    std::unique_ptr<Core> core_;
};

}  // namespace desktop_host
