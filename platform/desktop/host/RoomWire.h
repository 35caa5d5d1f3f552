// What the desktop's online rooms put on NATS: the subjects (each carries the
// protocol version, so an older program never reads a newer one's traffic),
// the envelope of every message, and the checks of the texts a peer sends
// with it (player names). Pure functions, safe on any thread.
//
// Envelope: one ASCII header line "KIND FROM REF NUM", a line feed, then the
// body as raw bytes (a relayed game text travels byte for byte). FROM and REF
// are 32 lower-case hex digits (client id; room id), NUM a decimal number
// (the relay sequence, else 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace desktop_host::room_wire {

// The version every subject carries.
constexpr const char* kVersion = "v1";
// Largest message a client accepts or sends, header included; the server's
// payload limit should sit a little above it (scripts/nats-rooms.conf).
constexpr size_t kMaxPayload = 2048;
// Largest game text relayed to the peer.
constexpr size_t kMaxText = 1024;
// Player names: code points, and bytes.
constexpr size_t kMaxNameChars = 32;
constexpr size_t kMaxNameBytes = 128;
constexpr size_t kIdLength = 32;

// The subjects of one lobby: "tarvolin.v1.<lobby>.". Players on one server
// meet only within their lobby (the game has one, "main"; tests each take
// their own on a shared server).
class Subjects {
public:
    // A lobby is 1 to 64 of [a-z0-9_-]; anything else is "main".
    explicit Subjects(const std::string& lobby = "main");
    const std::string& lobby() const { return lobby_; }
    std::string match() const;                             // quick-match asks (queue group)
    std::string invite(const std::string& name) const;     // invitations to a player name
    std::string control(const std::string& client) const;  // pairing hand-shakes to one client
    std::string room(const std::string& client, const std::string& room) const;  // relay to one client
    std::string inbox(const std::string& client) const;  // all of one client's traffic, in order

private:
    std::string lobby_;
    std::string prefix_;
};

// The message kinds.
enum class Kind {
    SEEK,      // quick match: "is anyone waiting?"
    OFFER,     // a waiting client answers a seek
    CONFIRM,   // the asker takes the offer: both are in the room
    DECLINE,   // busy, or the offer came too late
    INVITE,    // an invitation to a name, repeated while it stands
    WITHDRAW,  // the inviter left or the room is taken
    ACCEPT,    // the invited player joins
    WELCOME,   // the inviter lets the accepter in: both are in the room
    REFUSE,    // the invitation is gone
    MSG,       // a relayed game text
    BEAT,      // the peer is still there
    BYE,       // the peer left the room
};
const char* kindName(Kind kind);

struct Envelope {
    Kind kind = Kind::BEAT;
    std::string from;
    std::string ref;
    uint64_t num = 0;
    std::string body;
};

std::string encode(const Envelope& e);
// Strict: a known kind, two ids of 32 lower-case hex digits, a decimal number
// of at most 19 digits, single spaces, the line feed, at most kMaxPayload
// bytes in all. On failure, why says what was wrong (a fixed text).
bool decode(const char* data, size_t length, Envelope& out, const char*& why);

bool isId(const std::string& text);
// A fresh random id of 32 lower-case hex digits.
std::string newId();

// A name a peer may show: valid UTF-8 of 1 to kMaxNameChars code points and at
// most kMaxNameBytes bytes, with no control characters.
bool isAcceptableName(const std::string& name);
// This player's own name made acceptable: control characters dropped, cut
// to the limits; "Player" when nothing is left.
std::string acceptableOwnName(const std::string& name);

// The server URL as it may be logged: without user name, password or token.
std::string loggableUrl(const std::string& url);

}  // namespace desktop_host::room_wire
