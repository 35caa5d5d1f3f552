// The player record's JSON text: byte-exact writing, reading by name in any
// order, and partial reads that keep what was read.
#include <gtest/gtest.h>

#include <string>

#include "services/DataUserInfoCodec.h"
#include "services/test_printers.h"
#include "services/worked_example.h"

namespace {

// Builds a record with zero counters and one zero-star chapter per package. Reads start from it
// because readJson fills an existing record, so the chapters that remain show whether the list was
// touched.
dataUserInfo newPlayer(int packages) {
    dataUserInfo r;
    r.chapters.resize(static_cast<std::size_t>(packages));
    return r;
}

const char* const kWorkedExample = worked_example::kText;

dataUserInfo workedExample() { return worked_example::record(); }

}  // namespace

TEST(PlayerRecordCodec, WritesTheWorkedExampleByteForByte) {
    EXPECT_EQ(DataUserInfoCodec::toJson(workedExample()), kWorkedExample);
}

// The chapter version is written once, in the first element, and later elements leave it out. A
// reader therefore has to carry it forward from the first chapter to the rest.
TEST(PlayerRecordCodec, WritesTheNewPlayerRecordForThreePackagesWithOneChapterVersion) {
    const char* expected =
        "{\n"
        "    \"value0\": {\n"
        "        \"cereal_class_version\": 1,\n"
        "        \"freeHint\": 0,\n"
        "        \"gold\": 0,\n"
        "        \"hsClassic\": 0,\n"
        "        \"winCount\": 0,\n"
        "        \"loseCount\": 0,\n"
        "        \"chapters\": [\n"
        "            {\n"
        "                \"cereal_class_version\": 1,\n"
        "                \"numberStar\": 0\n"
        "            },\n"
        "            {\n"
        "                \"numberStar\": 0\n"
        "            },\n"
        "            {\n"
        "                \"numberStar\": 0\n"
        "            }\n"
        "        ]\n"
        "    }\n"
        "}";
    EXPECT_EQ(DataUserInfoCodec::toJson(newPlayer(3)), expected);
}

// The chapter version lives inside the first element, so an empty list has nowhere to put it.
TEST(PlayerRecordCodec, WritesAnEmptyChapterListAsEmptyBracketsWithoutChapterVersion) {
    dataUserInfo r;
    r.gold = -7;
    const char* expected =
        "{\n"
        "    \"value0\": {\n"
        "        \"cereal_class_version\": 1,\n"
        "        \"freeHint\": 0,\n"
        "        \"gold\": -7,\n"
        "        \"hsClassic\": 0,\n"
        "        \"winCount\": 0,\n"
        "        \"loseCount\": 0,\n"
        "        \"chapters\": []\n"
        "    }\n"
        "}";
    EXPECT_EQ(DataUserInfoCodec::toJson(r), expected);
}

TEST(PlayerRecordCodec, ReadsBackWhatItWrites) {
    dataUserInfo r = workedExample();
    // The two ends of the 32-bit range must survive the round trip. One step further, 2147483648,
    // is refused in the TooLargeNumber case below.
    r.gold = INT32_MIN;
    r.hsClassic = INT32_MAX;
    dataUserInfo back = newPlayer(3);
    ASSERT_TRUE(DataUserInfoCodec::readJson(DataUserInfoCodec::toJson(r), back));
    EXPECT_EQ(back, r);
}

// The record version stands last here, and in the first chapter it follows numberStar, so both
// must be looked up by name before the fields that depend on them are accepted.
TEST(PlayerRecordCodec, ReadsMembersInAnyOrderUnderAnyOuterNameAndIgnoresExtras) {
    std::string text =
        R"({"anything": {"chapters": [{"numberStar": 12, "cereal_class_version": 1}, {"numberStar": 0}],)"
        R"( "extra": [1, 2], "loseCount": 5, "winCount": 2, "hsClassic": 960, "gold": 250, "freeHint": 3,)"
        R"( "cereal_class_version": 1}})";
    dataUserInfo back = newPlayer(3);
    std::string error;
    ASSERT_TRUE(DataUserInfoCodec::readJson(text, back, &error)) << error;
    EXPECT_EQ(back, workedExample());
}

TEST(PlayerRecordCodec, ALaterRecordVersionReadsNothingAndIsNotAFailure) {
    dataUserInfo back = newPlayer(3);
    // Version 2 is above the 1 that the writer emits, so none of the nines are taken over, and
    // even the empty chapter list does not clear the three chapters already present.
    EXPECT_TRUE(DataUserInfoCodec::readJson(
        R"({"value0": {"cereal_class_version": 2, "freeHint": 9, "gold": 9, "chapters": []}})", back));
    EXPECT_EQ(back, newPlayer(3));
    EXPECT_TRUE(DataUserInfoCodec::lastReadSkippedNewerVersion());
    EXPECT_TRUE(DataUserInfoCodec::readJson(kWorkedExample, back));
    // The flag describes the latest read alone: a following read of a version 1 text clears it.
    EXPECT_FALSE(DataUserInfoCodec::lastReadSkippedNewerVersion());
}

// Version 7 in the first chapter also governs the second, which has none of its own, so the 5
// there is dropped too. The list still grows from 1 to 2, and the outer fields are read as usual.
TEST(PlayerRecordCodec, ALaterChapterVersionReadsNoStarsButKeepsTheListLength) {
    dataUserInfo back = newPlayer(1);
    ASSERT_TRUE(DataUserInfoCodec::readJson(
        R"({"value0": {"cereal_class_version": 1, "freeHint": 1, "gold": 2, "hsClassic": 3, "winCount": 4,)"
        R"( "loseCount": 5, "chapters": [{"cereal_class_version": 7, "numberStar": 4}, {"numberStar": 5}]}})",
        back));
    EXPECT_EQ(back.gold, 2);
    ASSERT_EQ(back.chapters.size(), 2u);
    EXPECT_EQ(back.chapters[0].numberStar, 0);
    EXPECT_EQ(back.chapters[1].numberStar, 0);
    EXPECT_TRUE(DataUserInfoCodec::lastReadSkippedNewerVersion());
}

// Each damaged text keeps exactly the fields read before the broken rule.
struct PartialCase {
    // Becomes the test name suffix, so it must be unique and hold letters, digits or underscores
    // only.
    const char* name;
    std::string text;
    dataUserInfo expected;
};

class PlayerRecordPartialRead : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PlayerRecordPartialRead, StopsAtTheBrokenRuleAndKeepsWhatWasRead) {
    dataUserInfo back = newPlayer(3);
    std::string error;
    EXPECT_FALSE(DataUserInfoCodec::readJson(GetParam().text, back, &error));
    EXPECT_FALSE(error.empty());
    // Compares the whole record, so a field filled in after the failure shows up as well as one
    // that was lost.
    EXPECT_EQ(back, GetParam().expected);
}

// The result when reading gets past freeHint and stops at gold: the three starting chapters are
// still there.
dataUserInfo withHints(int32_t hints) {
    dataUserInfo r = newPlayer(3);
    r.freeHint = hints;
    return r;
}

// The result when the five numbers were read and the chapter list failed. The values must match
// those in kHead, and the argument is the list as the failed read leaves it.
dataUserInfo upToChapters(std::vector<dataChapterInfo> chapters) {
    dataUserInfo r;
    r.freeHint = 1;
    r.gold = 2;
    r.hsClassic = 3;
    r.winCount = 4;
    r.loseCount = 5;
    r.chapters = std::move(chapters);
    return r;
}

// Ends after a comma with two objects still open, so each case appends a chapters member and the
// closing braces.
const std::string kHead =
    R"({"value0": {"cereal_class_version": 1, "freeHint": 1, "gold": 2, "hsClassic": 3, "winCount": 4, "loseCount": 5, )";

// Two kinds of damage are told apart by the expected record. Texts refused as a whole, such as
// TrailingGarbage, HugeText or LongNumber, leave newPlayer(3) even where a valid freeHint of 4
// comes first. Texts that parse but break a field rule keep the earlier fields: 2147483648 is one
// above the 32-bit maximum, so freeHint stays 4 and gold stays 0. A chapter array is sized before
// its elements are read, so SecondChapterBroken ends with two entries, 6 and 0, while
// ChaptersNotArray keeps the three it started with.
INSTANTIATE_TEST_SUITE_P(
    DamagedTexts, PlayerRecordPartialRead,
    ::testing::Values(
        PartialCase{"MissingGold",
                    R"({"value0": {"cereal_class_version": 1, "freeHint": 4, "hsClassic": 9}})",
                    withHints(4)},
        PartialCase{"NotJson", "this is not json", newPlayer(3)},
        PartialCase{"TopLevelArray", R"([{"cereal_class_version": 1, "freeHint": 4}])", newPlayer(3)},
        PartialCase{"TrailingGarbage", std::string(kWorkedExample) + "x", newPlayer(3)},
        PartialCase{"MissingVersion", R"({"value0": {"freeHint": 4}})", newPlayer(3)},
        PartialCase{"NegativeVersion", R"({"value0": {"cereal_class_version": -1, "freeHint": 4}})",
                    newPlayer(3)},
        PartialCase{"RealNumber", R"({"value0": {"cereal_class_version": 1, "freeHint": 4, "gold": 2.5}})",
                    withHints(4)},
        PartialCase{"TooLargeNumber",
                    R"({"value0": {"cereal_class_version": 1, "freeHint": 4, "gold": 2147483648}})",
                    withHints(4)},
        PartialCase{"TextNumber", R"({"value0": {"cereal_class_version": 1, "freeHint": "4"}})",
                    newPlayer(3)},
        PartialCase{"ChaptersNotArray", kHead + R"("chapters": {"numberStar": 1}}})",
                    upToChapters({{0}, {0}, {0}})},
        PartialCase{"ChapterNotObject", kHead + R"("chapters": [3]}})", upToChapters({{0}})},
        PartialCase{"FirstChapterWithoutVersion", kHead + R"("chapters": [{"numberStar": 3}]}})",
                    upToChapters({{0}})},
        PartialCase{
            "SecondChapterBroken",
            kHead + R"("chapters": [{"cereal_class_version": 1, "numberStar": 6}, {"numberStar": true}]}})",
            upToChapters({{6}, {0}})},
        PartialCase{"DeepNesting", std::string(100000, '[') + std::string(100000, ']'), newPlayer(3)},
        PartialCase{"DeepNestingInsideAnObject",
                    R"({"value0": {"cereal_class_version": 1, "freeHint": 4, "x": )" + std::string(50, '[') +
                        std::string(50, ']') + "}}",
                    newPlayer(3)},
        PartialCase{"HugeText",
                    std::string(kWorkedExample) + std::string(DataUserInfoCodec::kMaxTextBytes, ' '),
                    newPlayer(3)},
        PartialCase{"TooManyChapters",
                    kHead + R"("chapters": [{"cereal_class_version": 1, "numberStar": 1})" +
                        [] {
                            // Together with the chapter written before it this makes 1 + 4096 =
                            // 4097 entries, which is over the limit. Three zero chapters are
                            // expected, so the count has to be checked before the list is resized.
                            std::string more;
                            for (int i = 0; i < 4096; ++i) more += R"(, {"numberStar": 1})";
                            return more;
                        }() +
                        "]}}",
                    upToChapters({{0}, {0}, {0}})},
        // A number too long for a double fails the whole parse.
        PartialCase{"LongNumber",
                    R"({"value0": {"cereal_class_version": 1, "freeHint": 4, "gold": 1)" +
                        std::string(5000, '7') + "}}",
                    newPlayer(3)}),
    [](const ::testing::TestParamInfo<PartialCase>& info) { return std::string(info.param.name); });

TEST(PlayerRecordCodec, TheLongestAcceptedChapterListReadsBack) {
    dataUserInfo r;
    // Seven stars in each entry, so that chapters which were merely created and left at zero would
    // not compare equal.
    r.chapters.assign(DataUserInfoCodec::kMaxChapters, dataChapterInfo{7});
    std::string text = DataUserInfoCodec::toJson(r);
    // The two limits depend on each other: if the longest chapter list did not fit the text limit,
    // a record written by toJson could be refused when read back.
    EXPECT_LT(text.size(), DataUserInfoCodec::kMaxTextBytes);
    dataUserInfo back;
    ASSERT_TRUE(DataUserInfoCodec::readJson(text, back));
    EXPECT_EQ(back, r);
}

TEST(PlayerRecordCodec, BracketsInsideStringsDoNotCountAsNesting) {
    // The note holds 100 opening brackets followed by an escaped quote. Outside a string, 50
    // brackets are already refused above. The escaped quote must not end the string either, or a
    // nesting check would mistake where strings begin and end from there on.
    std::string text = R"({"value0": {"cereal_class_version": 1, "note": ")" + std::string(100, '[') +
                       R"(\"", "freeHint": 8, "gold": 0, "hsClassic": 0, "winCount": 0, "loseCount": 0,)"
                       R"( "chapters": []}})";
    dataUserInfo back = newPlayer(2);
    std::string error;
    ASSERT_TRUE(DataUserInfoCodec::readJson(text, back, &error)) << error;
    EXPECT_EQ(back.freeHint, 8);
    // The read started with two chapters, so an empty array in an accepted text really empties the
    // list.
    EXPECT_TRUE(back.chapters.empty());
}
