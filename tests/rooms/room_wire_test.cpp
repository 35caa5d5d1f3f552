// The rooms' envelope, subjects and the checks of names a peer sends.
#include <gtest/gtest.h>

#include "platform/desktop/host/RoomWire.h"

namespace {

namespace wire = desktop_host::room_wire;

// Two well-formed ids of 32 lowercase hex digits. The refusal cases below spoil them by one digit
// or by capitals to get "bad id".
const std::string kA = "0123456789abcdef0123456789abcdef";
const std::string kB = "fedcba9876543210fedcba9876543210";

TEST(RoomWire, AnEnvelopeCarriesItsBodyByteForByte) {
    // The explicit length 3 keeps the leading NUL and the two bytes after it; built from the
    // literal alone, the string would be empty.
    const std::string bodies[] = {"", "line\nbreaks\r\n", std::string("\0\xFF\x80", 3),
                                  std::string(1500, 'x')};
    for (const std::string& body : bodies) {
        // The number is 1844674407370955161, 19 digits long. The refusal test has the other side
        // of that bound: 12345678901234567890 would fit 64 bits, but with 20 digits it is a bad
        // number.
        std::string bytes = wire::encode({wire::Kind::MSG, kA, kB, 18446744073709551615ull / 10, body});
        wire::Envelope e;
        const char* why = nullptr;
        ASSERT_TRUE(wire::decode(bytes.data(), bytes.size(), e, why)) << why;
        EXPECT_EQ(e.kind, wire::Kind::MSG);
        EXPECT_EQ(e.from, kA);
        EXPECT_EQ(e.ref, kB);
        EXPECT_EQ(e.num, 18446744073709551615ull / 10);
        EXPECT_EQ(e.body, body);
    }
    // Relies on the kinds being numbered from 0 without gaps and on BYE being the last; a kind
    // added after BYE needs this bound moved.
    for (int k = 0; k <= static_cast<int>(wire::Kind::BYE); ++k) {
        auto kind = static_cast<wire::Kind>(k);
        std::string bytes = wire::encode({kind, kA, kB, 0, ""});
        wire::Envelope e;
        const char* why = nullptr;
        ASSERT_TRUE(wire::decode(bytes.data(), bytes.size(), e, why)) << wire::kindName(kind);
        EXPECT_EQ(e.kind, kind);
    }
}

TEST(RoomWire, AnythingButTheExactHeaderIsRefused) {
    // With its spaces, "msg" + ids + "1\n" is a header that decodes, so each case built on it
    // departs from a good one in a single point.
    const std::string ids = " " + kA + " " + kB + " ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty"},
        {"msg" + ids + "1", "no header line"},
        {"msg" + ids + "1 \n", "bad header"},
        {"msg " + kA + "  " + kB + " 1\n", "bad header"},
        {"msg" + ids + "1 2\n", "bad header"},
        {"msg" + ids + "\n", "bad header"},
        {"MSG" + ids + "1\n", "unknown kind"},
        {"hello" + ids + "1\n", "unknown kind"},
        {"msg " + kA + " " + kB.substr(1) + " 1\n", "bad id"},
        {"msg " + kA + " " + std::string(32, 'A') + " 1\n", "bad id"},
        {"msg ann.* " + kB + " 1\n", "bad id"},
        {"msg " + std::string(wire::kMaxClientId + 1, 'a') + " " + kB + " 1\n", "bad id"},
        {"msg" + ids + "-1\n", "bad number"},
        {"msg" + ids + "12345678901234567890\n", "bad number"},
        {"msg" + ids + "1x\n", "bad number"},
        {"msg" + ids + "1\n" + std::string(wire::kMaxPayload, 'z'), "oversize"},
    };
    // The reason is compared as well as the refusal, so a case that fails at another check than
    // the one it is meant for shows up.
    for (const auto& [bytes, reason] : cases) {
        wire::Envelope e;
        const char* why = nullptr;
        EXPECT_FALSE(wire::decode(bytes.data(), bytes.size(), e, why)) << bytes;
        EXPECT_STREQ(why, reason.c_str()) << bytes;
    }
}

TEST(RoomWire, SubjectsCarryTheVersionTheSenderAndTheAddresseeEachOneToken) {
    wire::Subjects main;
    EXPECT_EQ(main.match("ann"), "tarvolin.v1.main.from.ann.match");
    EXPECT_EQ(main.anyMatch(), "tarvolin.v1.main.from.*.match");
    EXPECT_EQ(main.to("ann", "bob", wire::kControl), "tarvolin.v1.main.from.ann.to.bob.ctl");
    EXPECT_EQ(main.to("ann", "bob", kB), "tarvolin.v1.main.from.ann.to.bob." + kB);
    EXPECT_EQ(main.toFromAny("bob", wire::kInvite), "tarvolin.v1.main.from.*.to.bob.invite");
    // A tilde, then two hex digits per byte: A is 41, the space 20, b 62, the dot 2e, * 2a and >
    // 3e. No dot or wildcard survives, so a name stays one token, and the tilde keeps it from
    // passing as a client id.
    EXPECT_EQ(wire::nameAddress("A b.*>"), "~4120622e2a3e");
    EXPECT_FALSE(wire::isClientId(wire::nameAddress("A")));
    // A dot would split the lobby into two tokens, so such a name falls back to the default lobby.
    EXPECT_EQ(wire::Subjects("x.y").lobby(), "main");
    EXPECT_EQ(wire::Subjects("test-1").match("ann"), "tarvolin.v1.test-1.from.ann.match");
    EXPECT_TRUE(wire::isId(wire::newId()));
    EXPECT_TRUE(wire::isClientId(wire::newId()));
    EXPECT_NE(wire::newId(), wire::newId());
    for (const char* id : {"ann", "bob_2", "x-y", "0"}) EXPECT_TRUE(wire::isClientId(id)) << id;
    for (const char* id : {"", "Bob", "a.b", "*", ">", "a b", "\xC3\xA9"}) EXPECT_FALSE(wire::isClientId(id)) << id;
}

TEST(RoomWire, ASubjectReadsBackAsItsSenderAddresseeAndTailOnlyWithinItsLobby) {
    wire::Subjects lobby("l1");
    wire::Route r;
    ASSERT_TRUE(lobby.parse(lobby.to("ann", "bob", kB), r));
    EXPECT_EQ(r.from, "ann");
    EXPECT_EQ(r.to, "bob");
    EXPECT_EQ(r.tail, kB);
    // The route is reused on purpose: it still holds "bob" from the parse above, so a subject
    // without an addressee has to clear that field.
    ASSERT_TRUE(lobby.parse(lobby.match("carol"), r));
    EXPECT_EQ(r.from, "carol");
    EXPECT_EQ(r.to, "");
    EXPECT_EQ(r.tail, "match");
    // In order: another lobby, no sender part, no tail, a token too many, an empty sender, a wrong
    // word before the addressee, a tail that only begins like "match", and the bare prefix.
    for (const std::string& bad :
         {wire::Subjects("l2").to("ann", "bob", "ctl"), std::string("tarvolin.v1.l1.to.bob.ctl"),
          std::string("tarvolin.v1.l1.from.ann.to.bob"), std::string("tarvolin.v1.l1.from.ann.to.bob.ctl.x"),
          std::string("tarvolin.v1.l1.from..to.bob.ctl"), std::string("tarvolin.v1.l1.from.ann.at.bob.ctl"),
          std::string("tarvolin.v1.l1.from.ann.matchx"), std::string("tarvolin.v1.l1.")})
        EXPECT_FALSE(lobby.parse(bad, r)) << bad;
}

TEST(RoomWire, APeersNameMustBeShortPrintableUtf8) {
    const std::vector<std::pair<std::string, bool>> names = {
        {"Bob", true},
        {"Zo\xC3\xAB \xF0\x9F\x8E\xAE", true},
        {std::string(32, 'n'), true},
        {std::string(33, 'n'), false},
        {"", false},
        {"tab\there", false},
        {"new\nline", false},
        {"del\x7F", false},
        {"c1\xC2\x85", false},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"cut\xE2\x82", false},
        {"\xFF", false},
    };
    // A peer's name is taken or refused whole; the player's own name, in the checks that follow,
    // is repaired instead.
    for (const auto& [name, ok] : names) EXPECT_EQ(wire::isAcceptableName(name), ok) << name;
    // Unusable bytes are dropped and the rest closes up; if nothing is left the name becomes
    // "Player", and a long one is cut at 32.
    EXPECT_EQ(wire::acceptableOwnName("Al\tice\xFF"), "Alice");
    EXPECT_EQ(wire::acceptableOwnName("\n\x01"), "Player");
    EXPECT_EQ(wire::acceptableOwnName(std::string(40, 'k')), std::string(32, 'k'));
    // Nineteen stray lead bytes stand before one whole character, E2 82 AC. Whatever the repair
    // keeps has to pass the check that peers apply to it.
    EXPECT_TRUE(wire::isAcceptableName(wire::acceptableOwnName(std::string(20, '\xE2') + "\x82\xAC")));
}

TEST(RoomWire, ALoggedServerUrlNeverShowsItsCredentials) {
    // Whatever stands before the @ is hidden for each server of a comma-separated list, with or
    // without a scheme. An @ after the host's slash belongs to the path and stays.
    const std::vector<std::pair<std::string, std::string>> urls = {
        {"nats://127.0.0.1:4222", "nats://127.0.0.1:4222"},
        {"nats://user:pw@host:4222", "nats://***@host:4222"},
        {"nats://tok3n@host", "nats://***@host"},
        {"tls://a:b@h1:1,nats://h2:2,c@h3", "tls://***@h1:1,nats://h2:2,***@h3"},
        {"nats://host/path@x", "nats://host/path@x"},
    };
    for (const auto& [url, shown] : urls) EXPECT_EQ(wire::loggableUrl(url), shown);
}

}  // namespace
