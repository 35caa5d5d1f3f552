// What the desktop's online rooms put on NATS: the subjects (each carries the
// protocol version, so an older program never reads a newer one's traffic),
// the envelope of every message, and the checks of the texts a peer sends
// with it (player names). Pure functions, safe on any thread.
//
// Every subject names its sender and, for traffic to one client, its
// addressee: "tarvolin.v1.<lobby>.from.<sender>.to.<addressee>.<tail>". On a
// server with a user per player the sender is the sender's NATS user, and
// the server's subject permissions let a user publish only as itself and
// subscribe only to the lobby and to what is addressed to it, so neither
// token can be forged and nobody reads another's traffic.
//
// Envelope: one ASCII header line "KIND FROM REF NUM", a line feed, then the
// body as raw bytes (a relayed game text travels byte for byte). FROM is the
// sender's client id (it must agree with the subject's sender), REF a room
// id of 32 lower-case hex digits, NUM a decimal number (the relay sequence,
// else 0).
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
// Client ids: a NATS user name, or a random id on a server without users.
constexpr size_t kMaxClientId = 64;

// The tails of traffic to one client besides a room's relay (whose tail is
// the room id).
constexpr const char* kControl = "ctl";  // pairing hand-shakes
constexpr const char* kInvite = "invite";

// Where a subject of the lobby comes from and goes to.
struct Route {
    std::string from;
    std::string to;    // empty for a quick-match ask
    std::string tail;  // kControl, kInvite, a room id; "match" for an ask
};

// The subjects of one lobby: "tarvolin.v1.<lobby>.". Players on one server
// meet only within their lobby (the game has one, "main"; tests each take
// their own on a shared server).
class Subjects {
public:
    // A lobby is 1 to 64 of [a-z0-9_-]; anything else is "main".
    explicit Subjects(const std::string& lobby = "main");
    const std::string& lobby() const { return lobby_; }
    // A quick-match ask of one client, and every ask (the lobby's queue group).
    std::string match(const std::string& from) const;
    std::string anyMatch() const;
    // From one client to another, with a tail: kControl, kInvite or a room id.
    std::string to(const std::string& from, const std::string& to, const std::string& tail) const;
    // What anyone sends to a client with a tail (a subscription).
    std::string toFromAny(const std::string& to, const std::string& tail) const;
    // The subject's sender, addressee and tail; false for a subject that is
    // not one of this lobby's.
    bool parse(const std::string& subject, Route& out) const;

private:
    std::string lobby_;
    std::string prefix_;
};

// Where invitations by player name go on a server without users (a client
// id can never look like it).
std::string nameAddress(const std::string& name);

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
// The body of a goodbye sent because the addressee went silent: its room
// ended at the sender, who took it as the addressee leaving. The addressee,
// alive after all, then loses the room rather than hearing its peer leave,
// so the round is never counted as won on both sides.
constexpr const char* kSilentBye = "silent";
const char* kindName(Kind kind);

struct Envelope {
    Kind kind = Kind::BEAT;
    std::string from;
    std::string ref;
    uint64_t num = 0;
    std::string body;
};

std::string encode(const Envelope& e);
// Strict: a known kind, a client id, a room id, a decimal number
// of at most 19 digits, single spaces, the line feed, at most kMaxPayload
// bytes in all. On failure, why says what was wrong (a fixed text).
bool decode(const char* data, size_t length, Envelope& out, const char*& why);

bool isId(const std::string& text);
// 1 to kMaxClientId of [a-z0-9_-]: one subject token, never a wildcard.
bool isClientId(const std::string& text);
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
