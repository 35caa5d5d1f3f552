// GameDataManager: the record in the settings store and in the cloud, the
// reconciliation of a cloud copy, online results, and damaged stored texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/file_utils.h"
#include "support/read_file.h"
#include "services/services_fixture.h"
#include "services/test_printers.h"
#include "services/worked_example.h"

namespace {

// Checks how GameDataManager moves the player record between memory (`userData`), the settings
// store and the cloud. A test starts from `freshRecord()`, sets `userData` or plants a text, makes
// its calls and then looks at memory, stored texts, kept files, host calls and log lines. The
// store has two layers: UserDefaultEnc caches plain text, and eng::UserDefault gets the Base64
// form once `storingKey` or `storingAllStringMap` runs. Resetting both singletons plays a restart,
// so a text has to be flushed before the reset to survive it. Damaged texts must end up in a kept
// file before a save can replace them.
const char* const kWorkedExample = worked_example::kText;

// The worked example as the device holds it: standard Base64 of the text.
const char* kWorkedExampleOnDevice =
    "ewogICAgInZhbHVlMCI6IHsKICAgICAgICAiY2VyZWFsX2NsYXNzX3ZlcnNpb24iOiAxLAogICAgICAgICJmcmVlSGludCI6IDMsCiAg"
    "ICAg"
    "ICAgImdvbGQiOiAyNTAsCiAgICAgICAgImhzQ2xhc3NpYyI6IDk2MCwKICAgICAgICAid2luQ291bnQiOiAyLAogICAgICAgICJsb3Nl"
    "Q291"
    "bnQiOiA1LAogICAgICAgICJjaGFwdGVycyI6IFsKICAgICAgICAgICAgewogICAgICAgICAgICAgICAgImNlcmVhbF9jbGFzc192ZXJz"
    "aW9u"
    "IjogMSwKICAgICAgICAgICAgICAgICJudW1iZXJTdGFyIjogMTIKICAgICAgICAgICAgfSwKICAgICAgICAgICAgewogICAgICAgICAg"
    "ICAg"
    "ICAgIm51bWJlclN0YXIiOiAwCiAgICAgICAgICAgIH0KICAgICAgICBdCiAgICB9Cn0=";

using test_support::readFile;

// What the device holds under a key, without going through the game's store.
std::string deviceValue(const char* key) {
    // An absent key also reads as empty text, so comparing with "" is how a test shows that
    // nothing has reached the device yet.
    return eng::UserDefault::getInstance()->getStringForKey(key, "");
}

class PlayerRecord : public ServicesFixture {};

}  // namespace

TEST_F(PlayerRecord, ANewDeviceStartsWithTheNewPlayerRecordForEveryPackage) {
    auto* gdm = freshRecord();
    gdm->openDataLocal();
    // The record has three zero chapter entries. Later tests expect this same record whenever
    // nothing could be read from a text.
    EXPECT_EQ(gdm->userData, makeRecord(0, 0, 0, 0, 0, {0, 0, 0}));
    EXPECT_EQ(gdm->serializeCurrentDataOut(), gdm->serializeDataOut(makeRecord(0, 0, 0, 0, 0, {0, 0, 0})));
    // A missing record is a normal first start, so it must not log the fail line that marks a
    // damaged one.
    EXPECT_TRUE(logged("cpp GameDataManager deserializeDataIn").empty());
}

TEST_F(PlayerRecord, TheWorkedExampleIsStoredAsItsTextAndAsBase64OnTheDevice) {
    auto* gdm = freshRecord();
    gdm->userData = makeRecord(3, 250, 960, 2, 5, {12, 0});
    gdm->saveDataLocal();
    // The cache answers with the plain JSON; Base64 appears only in the device copy checked below.
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("userdata", ""), kWorkedExample);
    EXPECT_EQ(logged("cpp saveDataLocal ").size(), 1u);
    EXPECT_EQ(logged("cpp saveDataLocal ").front(), std::string("cpp saveDataLocal ") + kWorkedExample);
    // The cache only: the device sees it at the store's next write of the key.
    EXPECT_EQ(deviceValue("userdata"), "");
    UserDefaultEnc::getInstance()->storingKey("userdata");
    EXPECT_EQ(deviceValue("userdata"), kWorkedExampleOnDevice);

    // A new process reads it back.
    eng::UserDefault::resetForTests();
    // Both layers are reset. With the cache left in place, the read would be answered from memory
    // and prove nothing about the device text.
    UserDefaultEnc::resetForTests();
    // The manager itself is not reset, so its record is blanked here; otherwise the last check
    // would pass on the values set at the start.
    gdm->userData = gdm->initNewDataUser();
    gdm->openDataLocal();
    EXPECT_EQ(gdm->userData, makeRecord(3, 250, 960, 2, 5, {12, 0}));
}

TEST_F(PlayerRecord, AStoredListKeepsItsLengthOnADeviceWithMorePackages) {
    auto* gdm = freshRecord();
    UserDefaultEnc::getInstance()->setStringForKey("userdata",
                                                   gdm->serializeDataOut(makeRecord(1, 2, 3, 4, 5, {7, 1})));
    gdm->openDataLocal();
    // The two stored entries stay two, although a new record here has three: reading does not pad
    // the list.
    EXPECT_EQ(gdm->userData, makeRecord(1, 2, 3, 4, 5, {7, 1}));
}

TEST_F(PlayerRecord, ReadingLogsOneFailLineAndKeepsWhatWasRead) {
    auto* gdm = freshRecord();
    // `freeHint` is read before the missing `gold` stops the reading, so 4 stays and the remaining
    // fields hold their new-player values.
    dataUserInfo r = gdm->deserializeDataIn(R"({"value0": {"cereal_class_version": 1, "freeHint": 4}})");
    EXPECT_EQ(r, makeRecord(4, 0, 0, 0, 0, {0, 0, 0}));
    auto fails = logged("cpp GameDataManager deserializeDataIn ##### fail ");
    ASSERT_EQ(fails.size(), 1u);
    // The fail line has to name the member that stopped the reading.
    EXPECT_NE(fails[0].find("gold"), std::string::npos);

    // Earlier lines would otherwise be counted too; the next check expects exactly one.
    clearLog();
    EXPECT_EQ(gdm->deserializeDataIn("not json at all"), makeRecord(0, 0, 0, 0, 0, {0, 0, 0}));
    EXPECT_EQ(logged("cpp GameDataManager deserializeDataIn ##### fail ").size(), 1u);

    clearLog();
    // Version 2 is refused as a whole: even `freeHint` is ignored, and no fail line is logged. A
    // caller therefore cannot tell this case from the log.
    EXPECT_EQ(gdm->deserializeDataIn(R"({"value0": {"cereal_class_version": 2, "freeHint": 4}})"),
              makeRecord(0, 0, 0, 0, 0, {0, 0, 0}));
    EXPECT_TRUE(logged("cpp GameDataManager deserializeDataIn").empty());
    EXPECT_EQ(gdm->deserializeDataIn(""), makeRecord(0, 0, 0, 0, 0, {0, 0, 0}));
}

TEST_F(PlayerRecord, ADamagedStoredRecordStartsWithWhatCouldBeReadAndIsNeverLost) {
    auto* gdm = freshRecord();
    // The cut below keeps ten characters from the start of the second chapter's `"numberStar": 4`,
    // so the text ends in `"numberSta`. The first chapter has 10 stars and does not match the
    // search.
    std::string good = gdm->serializeDataOut(makeRecord(6, 900, 1200, 3, 1, {10, 4, 0}));
    // Torn in the middle of the chapter list.
    std::string damaged = good.substr(0, good.find("\"numberStar\": 4") + 10);
    // The damaged text is flushed to the device before the resets, so `openDataLocal` meets it as
    // a restarted game would.
    UserDefaultEnc::getInstance()->setStringForKey("userdata", damaged);
    UserDefaultEnc::getInstance()->storingKey("userdata");
    eng::UserDefault::resetForTests();
    UserDefaultEnc::resetForTests();

    gdm->openDataLocal();
    // Nothing parses from a torn text, so this start has the new-player record...
    EXPECT_EQ(gdm->userData, makeRecord(0, 0, 0, 0, 0, {0, 0, 0}));
    EXPECT_EQ(logged("cpp GameDataManager deserializeDataIn ##### fail ").size(), 1u);
    // ...but the stored copy is neither replaced nor deleted by starting,
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("userdata", ""), damaged);
    // The device copy is checked through decoding, apart from the cache, since a start could spoil
    // either one alone.
    EXPECT_EQ(UserDefaultEnc::base64_decode(deviceValue("userdata")), damaged);
    // and it is kept whole in a file of its own before any save can replace it.
    ASSERT_FALSE(gdm->getKeptDamagedRecordPath().empty());
    std::filesystem::path kept = gdm->getKeptDamagedRecordPath();
    EXPECT_EQ(kept.parent_path(), dir / "data");
    EXPECT_EQ(readFile(kept), damaged);

    // An ordinary save and flush now replace the damaged text under the key; the kept file must
    // not follow that change.
    gdm->userData.gold = 5;
    gdm->saveDataLocal();
    UserDefaultEnc::getInstance()->storingAllStringMap();
    EXPECT_EQ(readFile(kept), damaged);

    // The same damaged text met again is not kept twice.
    UserDefaultEnc::getInstance()->setStringForKey("userdata", damaged);
    // The path must be the earlier one, so a text already kept has to be recognised rather than
    // given a new file.
    gdm->openDataLocal();
    EXPECT_EQ(gdm->getKeptDamagedRecordPath(), kept.string());
    int keptFiles = 0;
    // `rfind(prefix, 0) == 0` tests whether the name starts with the prefix, and the result adds 0
    // or 1 to the count.
    for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
        keptFiles += e.path().filename().string().rfind("userdata.damaged-", 0) == 0;
    EXPECT_EQ(keptFiles, 1);
}

// A device text that does not decode whole (damaged at its first character,
// or in the middle) is kept as the device holds it: the record it decodes to
// is empty or torn, and neither may pass for a new player's.
TEST_F(PlayerRecord, AStoredTextThatDoesNotDecodeIsKeptAsItStandsAndNeverOverwritten) {
    struct Case {
        const char* what;
        size_t at;  // the character replaced by one outside the alphabet
    } cases[] = {{"damaged at its first character", 0}, {"damaged in the middle", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string stored = kWorkedExampleOnDevice;
        // `!` is not in the Base64 alphabet. Position 0 leaves nothing decodable in front of it,
        // while position 100 leaves a valid beginning.
        stored[c.at] = '!';
        auto* gdm = freshRecord();
        // Written straight to the device layer, because UserDefaultEnc would encode the text again
        // and hide the damage.
        eng::UserDefault::getInstance()->setStringForKey("userdata", stored);
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        clearLog();

        gdm->openDataLocal();
        EXPECT_EQ(gdm->userData, makeRecord(0, 0, 0, 0, 0, {0, 0, 0}));
        ASSERT_FALSE(gdm->getKeptDamagedRecordPath().empty());
        std::filesystem::path kept = gdm->getKeptDamagedRecordPath();
        // The extension marks a copy that is still encoded. The torn record of the previous test
        // decoded properly and was kept as plain text.
        EXPECT_EQ(kept.extension(), ".base64");
        EXPECT_EQ(readFile(kept), stored);
        EXPECT_EQ(logged("cpp >>>>> GameDataManager openDataLocal kept the unreadable record in ").size(), 1u);

        // The background step writes the new-player record over the key; the
        // kept copy stays, and a start on the new record keeps nothing more.
        gdm->saveDataLocal();
        ASSERT_TRUE(UserDefaultEnc::getInstance()->storingAllStringMap());
        EXPECT_EQ(readFile(kept), stored);
        eng::UserDefault::resetForTests();
        UserDefaultEnc::resetForTests();
        gdm->openDataLocal();
        // The path describes the latest start only: after a good record it is empty, even though
        // the older kept file still exists.
        EXPECT_TRUE(gdm->getKeptDamagedRecordPath().empty());
        std::filesystem::remove(kept);
    }
}

// Damaged records met on many starts: each is kept; once the cap is reached
// the oldest copy goes, never the record met now.
TEST_F(PlayerRecord, AtTheCapOfKeptRecordsTheOldestCopyGoesNotTheNewest) {
    auto* gdm = freshRecord();
    // The braces are never closed, so no such text parses, and the number makes each one
    // different, so none counts as already kept.
    auto damagedText = [](int n) { return "{\"value0\": {\"torn\": " + std::to_string(n); };
    const int starts = 20;
    for (int n = 1; n <= starts; ++n) {
        // Only the cache is reset, as each text is planted there and never flushed to the device.
        UserDefaultEnc::resetForTests();
        UserDefaultEnc::getInstance()->setStringForKey("userdata", damagedText(n));
        gdm->openDataLocal();
        // Checked on every start, so a cap that dropped the record just met would fail at the
        // first start beyond it.
        ASSERT_EQ(readFile(gdm->getKeptDamagedRecordPath()), damagedText(n)) << "start " << n;
    }
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
        if (e.path().filename().string().rfind("userdata.damaged-", 0) == 0) kept.push_back(readFile(e.path()));
    // Directory order is unspecified, so both lists are sorted. They sort as text, which puts 10
    // before 9, hence the same sort on the expected list.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> newest;
    // The range covers the last `kMaxDamagedCopies` starts. With a cap of 8, for example, it would
    // run from 20 - 8 + 1 = 13 to 20.
    for (int n = starts - eng::FileUtils::kMaxDamagedCopies + 1; n <= starts; ++n)
        newest.push_back(damagedText(n));
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(kept, newest);
}

TEST_F(PlayerRecord, ARecordWithAWrongMemberKeepsTheFieldsBeforeIt) {
    auto* gdm = freshRecord();
    // This text is valid JSON, but `hsClassic` holds a text where a number belongs. The 4 and the
    // 77 come before it and are kept; the fields from there on stay at zero.
    UserDefaultEnc::getInstance()->setStringForKey(
        "userdata",
        R"({"value0": {"cereal_class_version": 1, "freeHint": 4, "gold": 77, "hsClassic": "high"}})");
    gdm->openDataLocal();
    EXPECT_EQ(gdm->userData, makeRecord(4, 77, 0, 0, 0, {0, 0, 0}));
    // A partly read record counts as damaged too, since the next save would drop what could not be
    // read.
    EXPECT_FALSE(gdm->getKeptDamagedRecordPath().empty());
}

TEST_F(PlayerRecord, ARecordOfANewerVersionIsKeptBeforeItCanBeOverwritten) {
    auto* gdm = freshRecord();
    std::string newer = R"({"value0": {"cereal_class_version": 2, "freeHint": 4, "gold": 77}})";
    UserDefaultEnc::getInstance()->setStringForKey("userdata", newer);
    gdm->openDataLocal();
    // Nothing of the newer record is taken over, not even the 77 gold, so the kept file is what
    // preserves it.
    EXPECT_EQ(gdm->userData, makeRecord(0, 0, 0, 0, 0, {0, 0, 0}));
    ASSERT_FALSE(gdm->getKeptDamagedRecordPath().empty());
    EXPECT_EQ(readFile(gdm->getKeptDamagedRecordPath()), newer);
}

TEST_F(PlayerRecord, CloudUploadsOnlyWhileSignedIn) {
    auto* gdm = freshRecord();
    gdm->userData = makeRecord(3, 250, 960, 2, 5, {12, 0});
    signedIn(false);
    gdm->saveDataCloud();
    // The signed-out call still logs its line, but nothing may reach the host.
    EXPECT_EQ(logged("cpp GameDataManager saveDataCloud").size(), 1u);
    EXPECT_TRUE(host.callsOf("inCloudSaveOrUpdate").empty());

    signedIn(true);
    gdm->saveDataCloud();
    auto uploads = host.callsOf("inCloudSaveOrUpdate");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].args.size(), 4u);
    EXPECT_EQ(uploads[0].args[0].text, kWorkedExample);
    EXPECT_EQ(uploads[0].args[1].text, "Saved Game Data");
    EXPECT_EQ(uploads[0].args[2].text, "TarvolinClassicV2");
    EXPECT_TRUE(uploads[0].args[3].b);

    gdm->fetchDataCloud();
    auto loads = host.callsOf("inCloudLoad");
    ASSERT_EQ(loads.size(), 1u);
    // Loading must use the same save name as the upload above, or the game would not find its own
    // copy.
    EXPECT_EQ(loads[0].args.at(0).text, "TarvolinClassicV2");
}

TEST_F(PlayerRecord, AnEmptyCloudTextUploadsTheLocalRecordEvenWhileSignedOut) {
    auto* gdm = freshRecord();
    gdm->userData = makeRecord(3, 250, 960, 2, 5, {12, 0});
    signedIn(false);
    // An empty text stands for a cloud without a copy, and this path uploads without the sign-in
    // check that `saveDataCloud` makes.
    gdm->handleDataConflict("");
    auto uploads = host.callsOf("inCloudSaveOrUpdate");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[0].text, kWorkedExample);
    EXPECT_EQ(gdm->userData, makeRecord(3, 250, 960, 2, 5, {12, 0}));
    // The default "none" tells a key that was never written from one holding an empty text: this
    // path does not save locally.
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("userdata", "none"), "none");
    EXPECT_EQ(logged("cpp GameDataManager handleDataConflict  ").size(), 1u);
}

TEST_F(PlayerRecord, ACloudCopyIsMergedAdoptedAndSavedLocallyButNotUploaded) {
    auto* gdm = freshRecord();
    // The expected records show the merge rule. `freeHint` comes from the cloud even when lower (5
    // and 2 give 2). Gold, high score and both counts take the larger value. Chapters take the
    // larger value entry by entry and the longer list sets the length, so {3, 1, 9} with {6} gives
    // {6, 1, 9}.
    struct Case {
        const char* what;
        dataUserInfo local;
        std::string cloud;
        dataUserInfo merged;
    } cases[] = {
        {"cloud list longer", makeRecord(5, 100, 700, 1, 4, {3, 1}),
         gdm->serializeDataOut(makeRecord(2, 300, 500, 1, 6, {2, 4, 7})),
         makeRecord(2, 300, 700, 1, 6, {3, 4, 7})},
        {"cloud list shorter", makeRecord(5, 100, 700, 1, 4, {3, 1, 9}),
         gdm->serializeDataOut(makeRecord(2, 50, 800, 0, 0, {6})), makeRecord(2, 100, 800, 1, 4, {6, 1, 9})},
        {"cloud list empty", makeRecord(5, 1, 1, 1, 1, {3}),
         gdm->serializeDataOut(makeRecord(1, 0, 0, 0, 0, {})), makeRecord(1, 1, 1, 1, 1, {3})},
        // A damaged cloud copy: what it delivers merges, what it lacks stays local.
        {"cloud text without gold", makeRecord(5, 100, 700, 1, 4, {3, 1}),
         R"({"value0": {"cereal_class_version": 1, "freeHint": 9}})", makeRecord(9, 100, 700, 1, 4, {3, 1})},
        {"cloud text not json", makeRecord(5, 100, 700, 1, 4, {3, 1}), "%%%",
         makeRecord(5, 100, 700, 1, 4, {3, 1})},
        {"cloud record of a newer version", makeRecord(5, 100, 700, 1, 4, {3, 1}),
         R"({"value0": {"cereal_class_version": 3, "freeHint": 0}})", makeRecord(5, 100, 700, 1, 4, {3, 1})},
    };
    signedIn(true);
    for (const auto& c : cases) {
        gdm->userData = c.local;
        // Drops the calls recorded for the case before, so the check for uploads sees this case
        // alone.
        host.clear();
        signedIn(true);
        gdm->handleDataConflict(c.cloud);
        EXPECT_EQ(gdm->userData, c.merged) << c.what;
        EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("userdata", ""),
                  gdm->serializeDataOut(c.merged))
            << c.what;
        EXPECT_TRUE(host.callsOf("inCloudSaveOrUpdate").empty()) << c.what;
    }
    EXPECT_FALSE(logged("cpp >>>>> already have  file -> merge data").empty());
}

TEST_F(PlayerRecord, OnlineResultsAreCountedSubmittedAndSaved) {
    auto* gdm = freshRecord();
    signedIn(true);
    // Each win submits the running total, 1 and then 2, and uploads the record.
    gdm->countWinUp();
    gdm->countWinUp();
    auto submits = host.callsOf("submitScore");
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[0].args.at(0).text, "online");
    EXPECT_EQ(submits[0].args.at(1).i, 1);
    EXPECT_EQ(submits[1].args.at(1).i, 2);
    EXPECT_EQ(host.callsOf("inCloudSaveOrUpdate").size(), 2u);
    // A loss uploads and saves but submits no score, so uploads reach three while submissions stay
    // at two.
    gdm->countLoseUp();
    EXPECT_EQ(host.callsOf("submitScore").size(), 2u);
    EXPECT_EQ(host.callsOf("inCloudSaveOrUpdate").size(), 3u);
    EXPECT_EQ(gdm->userData.winCount, 2);
    EXPECT_EQ(gdm->userData.loseCount, 1);
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("userdata", ""), gdm->serializeCurrentDataOut());
    // The counts stop at their largest value.
    gdm->userData.winCount = INT32_MAX;
    // One more would overflow a signed 32-bit count, so the increment has to stop at the limit.
    gdm->countWinUp();
    EXPECT_EQ(gdm->userData.winCount, INT32_MAX);
}
