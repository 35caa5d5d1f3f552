// The desktop stand-in's leaderboard and profile files as a person or another
// program may have left them: repeated names, values of other kinds, texts
// that are no object. A score raised on them follows the leaderboard rule and
// never throws.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/host/HostFiles.h"

namespace files = desktop_host::host_files;

TEST(HostFiles, ScoresRaiseOnDamagedLeaderboardsAsOnGoodOnes) {
    struct Case {
        const char* text;
        long long before;     // the score read before the raise
        long long submitted;  // raised to
        long long after;      // the score read after it
    } cases[] = {
        {"{}", -1, 500, 500},
        {R"({"classic": {"tester": 900}})", 900, 500, 900},
        {R"({"classic": {"tester": 300, "other": 7}})", 300, 500, 500},
        // Names may repeat: the first one counts; those that are not boards
        // (or not numbers) give way to the first that is.
        {R"({"classic": 1, "classic": 2, "classic": {"tester": "x", "tester": 900}})", -1, 500, 900},
        {R"({"classic": [], "online": {"tester": 3}})", -1, 200, 200},
        {R"({"classic": {"tester": 1.5}})", -1, 10, 10},
        {R"({"classic": {"tester": 9223372036854775807}})", 9223372036854775807LL, 10, 9223372036854775807LL},
        // Numbers beyond a double (found by fuzzing) write back whole.
        {R"({"classic": {"other": 20000004E308, "tester": 7}, "x": [-Infinity, NaN]})", 7, 5, 7},
        // Not an object at all: an empty one.
        {"[1, 2]", -1, 40, 40},
        {R"({"classic": [)", -1, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        files::parseObject(c.text, doc);
        ASSERT_TRUE(doc.IsObject());
        EXPECT_EQ(files::scoreOf(doc, "classic", "tester"), c.before);
        files::raiseScore(doc, "classic", "tester", c.submitted);
        EXPECT_EQ(files::scoreOf(doc, "classic", "tester"), c.after);
        rapidjson::Document back;
        ASSERT_TRUE(files::parseObject(files::toJson(doc), back));
        EXPECT_EQ(files::scoreOf(back, "classic", "tester"), c.after);
    }
}

TEST(HostFiles, OnlyAnObjectWithinTheSizeAndDepthLimitsIsTaken) {
    rapidjson::Document doc;
    EXPECT_TRUE(files::parseObject(R"({"signedIn": true})", doc));
    EXPECT_TRUE(files::signedInOf(doc));
    for (std::string text :
         {std::string("[true]"), std::string("{\"signedIn\": "), std::string(2u << 20, ' ') + "{}",
          "{\"a\": " + std::string(5000, '[') + std::string(5000, ']') + "}"}) {
        EXPECT_FALSE(files::parseObject(text, doc)) << text.substr(0, 40);
        EXPECT_TRUE(doc.IsObject());
        EXPECT_FALSE(files::signedInOf(doc));
    }
}
