// Peer messages: the exact text written for each kind, and how received texts
// are read, from the standard form through odd but valid forms to malformed
// and hostile input.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>

#include "online/PvpMessage.h"
#include "online/pvp_fixture.h"

using pvp_test::LogLines;
using pvp_test::Side;

namespace {

// Builds the same four-line layout that the write tests expect, so it serves both as input and as
// the expected text of a sent message. Neither argument is escaped, so a quote or backslash in one
// would change the JSON itself.
std::string message(const std::string& kind, const std::string& data) {
    return "{\n    \"datatype\": \"" + kind + "\",\n    \"data\": \"" + data + "\"\n}";
}

// A side in a running round, as the given role.
void playing(Side& s, int32_t role) {
    // The arrow reaches the PvpManager inside the Side, while the dot reaches what the Side
    // records around it, such as posts, sent texts and lifetime counts. Setting the fields
    // directly skips the election, so no text has been sent when the test begins.
    s->role = role;
    s->thisState = GAME_STATE_PLAYING;
    s->otherState = GAME_STATE_PLAYING;
}

// Every number of the match state, to show that a message changed nothing.
auto snapshot(PvpManager& m) {
    // The tuple holds copies, so a snapshot taken before a call keeps the old numbers. A field of
    // the match state that is not listed here can change without these tests noticing.
    return std::make_tuple(m.role, int(m.thisState), int(m.otherState), m.myRandom, m.otherRandom,
                           m.serverScore, m.clientScore, m.serverLines, m.clientLines, m.winState,
                           m.serverWins, m.clientWins, m.otherWinCount, m.otherLoseCount, m.peerMessageIndex);
}

// The start of a failure line. It contains the text that is logged for each read, so counting that
// shorter text counts failure lines too.
constexpr const char* kFail = "cpp PvpManager deserializeDataIn ##### fail ";

}  // namespace

// ---- writing ----

TEST(PeerMessageWrite, EachKindIsTheFourLineTextWithItsLittleEndianRecord) {
    // Each case gets a fresh Side, so a set-up names just the fields that matter to it. The set-up
    // is a plain function pointer, so its lambda can't capture anything.
    struct Case {
        const char* what;
        void (*setUp)(Side&);
        dataType kind;
        const char* expected;
    } cases[] = {
        {"findserver for 5", [](Side& s) { s->myRandom = 5; }, dataType::FindServer,
         "{\n    \"datatype\": \"findserver\",\n    \"data\": \"BQAAAAAAAAA=\"\n}"},
        {"start, ready, 2 wins 5 losses",
         [](Side& s) {
             // The record is three 32-bit numbers, lowest byte first: 1 for ready, 2 wins, 5
             // losses. That makes the bytes 01 00 00 00 02 00 00 00 05 00 00 00, which is
             // AQAAAAIAAAAFAAAA in Base64.
             s->role = PvpManager::ROLE_SERVER;
             s->thisState = GAME_STATE_READY;
             s.lifetimeWins = 2;
             s.lifetimeLosses = 5;
         },
         dataType::Start, "{\n    \"datatype\": \"start\",\n    \"data\": \"AQAAAAIAAAAFAAAA\"\n}"},
        {"start, not ready",
         [](Side& s) {
             s->thisState = GAME_STATE_FINISHED;
             s.lifetimeWins = 2;
             s.lifetimeLosses = 5;
         },
         dataType::Start, "{\n    \"datatype\": \"start\",\n    \"data\": \"AAAAAAIAAAAFAAAA\"\n}"},
        {"score of the server: the client's pair is zero",
         [](Side& s) {
             // A side reports its own numbers alone. Here 65 lands in bytes 0 to 3 (QQ is hex 41)
             // and the 3 lines in bytes 8 to 11. The 99 and 2 this side holds for its client must
             // not appear in the text.
             s->role = PvpManager::ROLE_SERVER;
             s->serverScore = 65;
             s->serverLines = 3;
             s->clientScore = 99;
             s->clientLines = 2;
         },
         dataType::Score,
         "{\n    \"datatype\": \"score\",\n    \"data\": \"QQAAAAAAAAADAAAAAAAAAAAAAAA=\"\n}"},
        {"score of the client: the server's pair is zero",
         [](Side& s) {
             s->role = PvpManager::ROLE_CLIENT;
             s->clientScore = 40;
             s->clientLines = 3;
             s->serverScore = 77;
             s->serverLines = 1;
         },
         dataType::Score,
         "{\n    \"datatype\": \"score\",\n    \"data\": \"AAAAACgAAAAAAAAAAwAAAAAAAAA=\"\n}"},
        {"score of a client without moves",
         [](Side& s) {
             // Having no moves left travels inside the score record: 250 (hex FA) is at byte 4,
             // the client's score, and the flag at byte 16 becomes 1.
             s->role = PvpManager::ROLE_CLIENT;
             s->thisState = GAME_STATE_NO_MOVES;
             s->clientScore = 250;
         },
         dataType::Score,
         "{\n    \"datatype\": \"score\",\n    \"data\": \"AAAAAPoAAAAAAAAAAAAAAAEAAAA=\"\n}"},
        {"message 4", [](Side& s) { s->myMessageIndex = 4; }, dataType::Message,
         "{\n    \"datatype\": \"message\",\n    \"data\": \"BAAAAA==\"\n}"},
        {"result: server won, 2 to 1",
         [](Side& s) {
             s->winState = PvpManager::WIN_STATE_SERVER;
             s->serverWins = 2;
             s->clientWins = 1;
         },
         dataType::Result, "{\n    \"datatype\": \"result\",\n    \"data\": \"AQAAAAIAAAABAAAA\"\n}"},
    };
    for (const auto& c : cases) {
        LogLines log;
        Side s;
        c.setUp(s);
        EXPECT_EQ(s->serializeDataOut(c.kind), c.expected) << c.what;
        EXPECT_TRUE(log.has("cpp PvpManager serializeDataOut " + std::to_string(int(c.kind)))) << c.what;
    }
}

TEST(PeerMessageWrite, RecordsHaveTheirFixedSizesAndZeroPadding) {
    // In each pair the server and the client get opposite extremes, so a mix-up of the two sides
    // fails the round trip at the end.
    dataScore score{INT_MIN, INT_MAX, INT_MAX, INT_MIN, 1};
    std::string bytes = PvpMessage::packRecord(score);
    ASSERT_EQ(bytes.size(), 20u);
    // The flag takes up four bytes, a 1 and three zeros. The length is passed to std::string
    // because the literal contains NUL bytes, at which the one-argument constructor would stop.
    EXPECT_EQ(bytes.substr(16), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\x80", 4));
    std::string start = PvpMessage::packRecord(dataStart{1, 0, 0});
    ASSERT_EQ(start.size(), 12u);
    EXPECT_EQ(start.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(PvpMessage::packRecord(dataFindServer{}).size(), 8u);
    EXPECT_EQ(PvpMessage::packRecord(dataMessage{}).size(), 4u);
    EXPECT_EQ(PvpMessage::packRecord(dataResult{}).size(), 12u);
    // What is written reads back to the same numbers.
    dataScore back;
    ASSERT_TRUE(PvpMessage::unpackRecord(bytes, back));
    EXPECT_EQ(
        std::tie(back.serverScore, back.clientScore, back.serverLines, back.clientLines, back.isNoMove),
        std::tie(score.serverScore, score.clientScore, score.serverLines, score.clientLines, score.isNoMove));
}

// ---- reading valid and odd forms ----

TEST(PeerMessageRead, QuickMessageFormsAndBadDataGiveTheIndexOrThePreset) {
    // Three outcomes are told apart. A readable message stores its index and posts once. An
    // unknown kind is ignored without a failure line. A known kind with unusable data logs one
    // failure but is still handled, with a record of zeros, so the index becomes 0 and the post
    // goes out.
    struct Case {
        const char* what;
        std::string text;
        int32_t index;  // peerMessageIndex afterwards
        int posts;      // "showpeermessage"
        int fails;      // failure lines
    } cases[] = {
        {"standard form", message("message", "BAAAAA=="), 4, 1, 0},
        {"data before datatype", "{\"data\": \"BAAAAA==\", \"datatype\": \"message\"}", 4, 1, 0},
        {"further members",
         "{\"x\": 1, \"datatype\": \"message\", \"y\": {\"z\": [1, 2]}, \"data\": \"BAAAAA==\"}", 4, 1, 0},
        {"white space around", " \n\t" + message("message", "BAAAAA==") + "\n ", 4, 1, 0},
        {"index -1", message("message", "/////w=="), -1, 1, 0},
        {"index 2^31-1", message("message", "////fw=="), INT_MAX, 1, 0},
        {"other letter case", message("Message", "BAAAAA=="), 7, 0, 0},
        {"no such kind", message("chat", "BAAAAA=="), 7, 0, 0},
        {"data of 3 bytes", message("message", "YWJj"), 0, 1, 1},
        {"no data", "{\"datatype\": \"message\"}", 0, 1, 1},
        {"data a number", "{\"datatype\": \"message\", \"data\": 4}", 0, 1, 1},
        {"data not Base64", message("message", "BA$AAA=="), 0, 1, 1},
        {"Base64 without padding", message("message", "BAAAAA"), 0, 1, 1},
        {"Base64 with a blank", message("message", "BAAA AA="), 0, 1, 1},
        {"padding in the middle", message("message", "BA==AAAA"), 0, 1, 1},
        {"stray bits before the padding", message("message", "BAAAAB=="), 0, 1, 1},
        {"too much padding", message("message", "BAAA===="), 0, 1, 1},
        {"escaped NUL in the data", "{\"datatype\": \"message\", \"data\": \"BAAA\\u0000A==\"}", 0, 1, 1},
    };
    for (const auto& c : cases) {
        LogLines log;
        Side s;
        // No case carries a 7, so a 7 afterwards means the message was ignored, while a 0 means
        // that a zero record was applied.
        s->peerMessageIndex = 7;
        // The scene fixture passes its layerReady flag as the second argument. Quick messages are
        // posted even when it is false.
        s->deserializeDataIn(c.text, false);
        EXPECT_EQ(s->peerMessageIndex, c.index) << c.what;
        EXPECT_EQ(s.posted("showpeermessage"), c.posts) << c.what;
        EXPECT_EQ(log.count(kFail), c.fails) << c.what;
        // One line is logged per read and the failure line matches the same text, so a read with
        // one failure counts 2.
        EXPECT_EQ(log.count("cpp PvpManager deserializeDataIn"), 1 + c.fails) << c.what;
    }
}

TEST(PeerMessageRead, FailureLinesGiveTheReadersReason) {
    // A missing data member and a missing datatype are worded alike but end differently: without
    // data the message is still applied as zeros, without a datatype it is dropped.
    struct Case {
        std::string text;
        const char* line;
    } cases[] = {
        {message("message", "YWJj"), "Decoded binary data size does not match specified size"},
        {"{\"datatype\": \"message\"}", "JSON Parsing failed - provided NVP (data) not found"},
        {"{\"data\": \"BAAAAA==\"}", "JSON Parsing failed - provided NVP (datatype) not found"},
    };
    for (const auto& c : cases) {
        LogLines log;
        Side s;
        s->deserializeDataIn(c.text, false);
        EXPECT_TRUE(log.has(std::string(kFail) + c.line)) << c.text;
    }
}

TEST(PeerMessageRead, MalformedTextsAreDroppedWithOneLineAndChangeNothing) {
    const std::string valid = message("message", "BAAAAA==");
    std::string deep(10000, '[');
    std::string big =
        "{\"datatype\": \"message\", \"data\": \"BAAAAA==\", \"pad\": \"" + std::string(8192, 'x') + "\"}";
    // Short and well formed, so the 20 nested arrays alone are the reason for refusing it, unlike
    // the two texts above, which are also too long.
    std::string deepInside =
        "{\"datatype\": \"message\", \"data\": \"BAAAAA==\", \"n\": " + std::string(20, '[') +
        std::string(20, ']') + "}";
    // These are std::string objects so that the case with an embedded NUL keeps the junk behind
    // it. As a plain C string it would end at the NUL and look valid.
    const std::string cases[] = {
        "",
        "not json",
        "[]",
        "[" + valid + "]",
        "{}",
        "\"message\"",
        "{\"data\": \"BAAAAA==\"}",
        "{\"datatype\": 4, \"data\": \"BAAAAA==\"}",
        "{\"datatype\": null, \"data\": \"BAAAAA==\"}",
        "{\"datatype\": [\"message\"], \"data\": \"BAAAAA==\"}",
        valid + " x",
        valid + valid,
        valid.substr(0, valid.size() - 1),
        valid + std::string("\0junk", 5),
        big,
        deep,
        deepInside,
        "{\"datatype\": \"message\", \"data\": \"BAAAAA==\", \"n\": 1e999999}",
        "{\"datatype\": \"mess\xff\xfe\", \"data\": \"BAAAAA==\"",
    };
    for (const auto& text : cases) {
        LogLines log;
        Side s;
        // A running round with the last argument true gives a wrongly accepted text every chance
        // to act, so that it would show in the snapshot, the posts or the sent texts.
        playing(s, PvpManager::ROLE_CLIENT);
        s->peerMessageIndex = 3;
        auto before = snapshot(*s);
        s->deserializeDataIn(text, true);
        EXPECT_EQ(snapshot(*s), before) << text.substr(0, 80);
        EXPECT_TRUE(s.posts.empty()) << text.substr(0, 80);
        EXPECT_TRUE(s.sent.empty()) << text.substr(0, 80);
        // Bad data in a known kind logs one failure line as well. What marks a dropped text is
        // that line together with the unchanged state and the absence of posts.
        EXPECT_EQ(log.count(kFail), 1) << text.substr(0, 80);
    }
}

TEST(PeerMessageRead, TextsUpToTheLimitAreReadAndLongerOnesAreNot) {
    std::string head = "{\"datatype\": \"message\", \"data\": \"BAAAAA==\", \"pad\": \"";
    std::string tail = "\"}";
    for (size_t total : {size_t{4096}, size_t{4097}}) {
        Side s;
        // The padding makes the text exactly the wanted size, so the two runs differ by a single
        // x. The sizes sit on either side of the limit only if it is 4096, so they have to move
        // along with kMaxTextBytes.
        s->deserializeDataIn(head + std::string(total - head.size() - tail.size(), 'x') + tail, false);
        EXPECT_EQ(s.posted("showpeermessage"), total <= PvpMessage::kMaxTextBytes ? 1 : 0) << total;
    }
}

// ---- hostile records reaching the handlers ----

TEST(PeerMessageRead, ExtremeScoresAreAppliedWithoutOverflow) {
    // The same two records are read in both roles. The first holds INT_MIN for the server's score
    // and INT_MAX for the client's, the second the reverse. A server therefore sees INT_MAX in the
    // first and a client sees it in the second, and that score turns the peer's state to finished.
    struct Case {
        int32_t role;
        const char* data;  // serverScore, clientScore, serverLines, clientLines, isNoMove
        int32_t peerScore;
        eGameState peerState;
    } cases[] = {
        // Server reads the client's pair: INT_MAX and INT_MIN.
        {PvpManager::ROLE_SERVER, "AAAAgP///3////9/AAAAgAAAAAA=", INT_MAX, GAME_STATE_FINISHED},
        {PvpManager::ROLE_SERVER, "////fwAAAIAAAACA////fwAAAAA=", INT_MIN, GAME_STATE_PLAYING},
        // Client reads the server's pair.
        {PvpManager::ROLE_CLIENT, "////fwAAAIAAAACA////fwAAAAA=", INT_MAX, GAME_STATE_FINISHED},
        {PvpManager::ROLE_CLIENT, "AAAAgP///3////9/AAAAgAAAAAA=", INT_MIN, GAME_STATE_PLAYING},
    };
    for (const auto& c : cases) {
        Side s;
        playing(s, c.role);
        s->deserializeDataIn(message("score", c.data), true);
        EXPECT_EQ(s->getScore(false), c.peerScore) << c.data;
        EXPECT_EQ(s->otherState, c.peerState) << c.data;
        EXPECT_EQ(s.posted("attackothertome"), 1);
        // The bar stays within its range whatever the number.
        float hp = PvpManager::getHpPercent(s->getScore(false));
        EXPECT_GE(hp, 0.f);
        EXPECT_LE(hp, 100.f);
        // This side scoring on top of an extreme state stays in range too.
        s->thisState = GAME_STATE_PLAYING;
        // The received INT_MAX may have left the peer finished, so both states go back to playing
        // before this side scores.
        s->otherState = GAME_STATE_PLAYING;
        if (c.role == PvpManager::ROLE_SERVER)
            s->serverScore = INT_MAX - 5;
        else
            s->clientScore = INT_MAX - 5;
        // Adding INT_MAX to INT_MAX - 5 doesn't fit in 32 bits, so the sum has to stop at INT_MAX
        // instead of wrapping to a negative score.
        s->scoreUp(INT_MAX, true);
        EXPECT_EQ(s->getScore(true), INT_MAX);
    }
}

TEST(PeerMessageRead, ResultsWithAnUnknownWinStateAreRefused) {
    // Both texts decode to a full 12-byte record, so the size check passes and the win state
    // itself has to be refused.
    for (const char* data : {"BwAAAAAAAAAAAAAA" /* 7 */, "/////wAAAAAAAAAA" /* -1 */}) {
        LogLines log;
        Side s;
        playing(s, PvpManager::ROLE_CLIENT);
        auto before = snapshot(*s);
        s->deserializeDataIn(message("result", data), true);
        EXPECT_EQ(snapshot(*s), before) << data;
        EXPECT_EQ(s.posted("gameresult"), 0) << data;
        EXPECT_EQ(log.count("cpp ##### cannot set result <- unknown win state "), 1) << data;
    }
}

TEST(PeerMessageRead, BadResultDataAppliesAnUndecidedResultOnTheClient) {
    LogLines log;
    Side s;
    playing(s, PvpManager::ROLE_CLIENT);
    // The tally starts at 2 to 1 so that the zeros checked below can only come from the message.
    s->serverWins = 2;
    s->clientWins = 1;
    s->deserializeDataIn("{\"datatype\": \"result\", \"data\": 12}", true);
    EXPECT_EQ(log.count(kFail), 1);
    EXPECT_EQ(s->winState, PvpManager::WIN_STATE_UNDECIDED);
    EXPECT_EQ(s->serverWins, 0);
    EXPECT_EQ(s->clientWins, 0);
    EXPECT_EQ(s->thisState, GAME_STATE_FINISHED);
    EXPECT_EQ(s->otherState, GAME_STATE_FINISHED);
    EXPECT_EQ(s.posted("gameresult"), 1);
    // An undecided result ends the round for both sides but counts as neither a win nor a loss in
    // the lifetime record.
    EXPECT_EQ(s.lifetimeWins + s.lifetimeLosses, 0);
}

TEST(PeerMessageRead, TheServerTakesNoResultFromItsClient) {
    LogLines log;
    Side s;
    playing(s, PvpManager::ROLE_SERVER);
    auto before = snapshot(*s);
    // "The client won, 0 to 9."
    s->deserializeDataIn(message("result", "AgAAAAAAAAAJAAAA"), true);
    // The record is well formed and its win state is a known one, so the refusal rests on the role
    // alone: the server decides results and its client merely receives them.
    EXPECT_EQ(snapshot(*s), before);
    EXPECT_EQ(s.posted("gameresult"), 0);
    EXPECT_EQ(s.lifetimeLosses, 0);
    EXPECT_EQ(log.count("cpp ##### cannot set result <- "), 1);
}

TEST(PeerMessageRead, BadFindServerDataTakesPartWithTheNumberZero) {
    LogLines log;
    Side s;
    // The next random number drawn will be 17. The larger number becomes the server, so 17 against
    // the 0 from the bad data elects this side.
    s.randoms = {17};
    s->startMatch();
    // Drops what startMatch recorded, so that the single sent text counted below is the answer to
    // the bad message.
    s.clearRecords();
    s->deserializeDataIn(message("findserver", "AAAA"), true);
    EXPECT_EQ(log.count(kFail), 1);
    EXPECT_EQ(s->otherRandom, 0);
    EXPECT_TRUE(s->isServer());
    ASSERT_EQ(s.sent.size(), 1u);
    // The answer is a start record of 1, 0, 0: ready, with no lifetime wins or losses.
    EXPECT_EQ(s.sent[0], message("start", "AQAAAAAAAAAAAAAA"));
}

// Each byte string has exactly one accepted text. The unused low bits of the last letter must be
// zero: YQ== gives "a", but in YR== the R (17, binary 010001) leaves 0001 over and is refused. The
// letters - and _ of the URL form and a trailing line break are refused as well.
TEST(PeerMessageBase64, StrictDecodingAcceptsOnlyCanonicalText) {
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"", true, ""},
        {"YWJj", true, "abc"},
        {"YWI=", true, "ab"},
        {"YQ==", true, "a"},
        {"+/+/", true, "\xfb\xff\xbf"},
        {"YWJ", false, ""},
        {"YWJjZ", false, ""},
        {"YR==", false, ""},
        {"YWJ=", false, ""},
        {"Y===", false, ""},
        {"====", false, ""},
        {"YW=j", false, ""},
        {"YW-j", false, ""},
        {"YW_j", false, ""},
        {"YWJj\n", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(PvpMessage::base64DecodeStrict(c.text, out), c.ok) << c.text;
        // The output is compared after a success only, so callers can't rely on what it holds
        // after a failure.
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}
