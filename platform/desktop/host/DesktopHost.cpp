// Desktop stand-in host. Calls arrive on the frame thread; everything that
// touches files, opens links or answers by callback runs on the host thread.
#include "platform/desktop/host/DesktopHost.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>

#include <rapidjson/document.h>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "platform/desktop/host/HostFiles.h"
#include "platform/desktop/host/InviteOverlay.h"
#include "platform/desktop/host/PlayerPicture.h"
#include "platform/desktop/host/RoomWire.h"
#include "platform/desktop/host/UrlOpener.h"
#include "platform/desktop/host/VideoOverlay.h"
#include "services/host/HostCallbacks.h"
#include "services/host/HostSettings.h"

namespace desktop_host {

// What belongs to the frame thread alone. Tasks of the host thread carry a weak pointer to it and
// lock that pointer only inside runOnFrameThread, so a late task finds nothing once the host is
// gone.
struct DesktopHost::FrameSide {
    eng::RefPtr<VideoOverlay> overlay;
};

namespace {

using namespace std::chrono_literals;

// First part of the handler keys: a caller must pass the same text, slashes included, or call()
// finds no handler.
const char* const kNativeUtils = "com/googleplay/services/NativeUtils";
const char* const kAdmob = "com/googleplay/services/AdmobHelper";
const char* const kRooms = "com/googleplay/services/MultiGameHelper";

}  // namespace

// Turns a comma-separated list of server URLs into text fit to show. "a:1/x, ,b:2" gives "a:1,
// b:2": the path goes, the blank entry is dropped, and the rest is joined with a comma and one
// space.
std::string serverAddressOf(const std::string& url) {
    std::string out;
    size_t k = 0;
    while (k < url.size()) {
        size_t comma = url.find(',', k);
        std::string one = url.substr(k, comma == std::string::npos ? std::string::npos : comma - k);
        const size_t scheme = one.find("://");
        if (scheme != std::string::npos) one = one.substr(scheme + 3);
        one = one.substr(0, one.find('/'));
        // Whatever stands before the last '@' is a user, a password or a token.
        const size_t at = one.rfind('@');
        if (at != std::string::npos) one = one.substr(at + 1);
        while (!one.empty() && one.front() == ' ') one.erase(0, 1);
        while (!one.empty() && one.back() == ' ') one.pop_back();
        if (!one.empty()) out += (out.empty() ? "" : ", ") + one;
        // Needed before the step below: npos + 1 wraps to 0 and the loop would start over for
        // ever. After a trailing comma k equals the size, and the loop condition ends it.
        if (comma == std::string::npos) break;
        k = comma + 1;
    }
    return out;
}

namespace {

// A missing argument reads as empty text here and as 0 in longArg, so the handlers index their
// arguments without checking the count.
std::string textArg(const std::vector<HostArg>& a, size_t k) {
    return k < a.size() ? a[k].text : std::string();
}
long long longArg(const std::vector<HostArg>& a, size_t k) {
    return k < a.size() ? a[k].i : 0;
}

// A name safe as one path component: letters, digits, '.', '-', '_' only.
std::string fileNameOf(const std::string& name) {
    // Works on bytes, not characters: a letter that takes two bytes in UTF-8 becomes two
    // underscores, so "Zoë" gives "Zo__".
    std::string out;
    for (unsigned char c : name) {
        // The unsigned char keeps isalnum within the range it accepts; the test against 0x80 below
        // keeps out letters that a locale may add above ASCII.
        bool ok = std::isalnum(c) || c == '.' || c == '-' || c == '_';
        out.push_back(ok && c < 0x80 ? static_cast<char>(c) : '_');
    }
    // An empty name, "." and ".." would mean the folder itself or its parent; they become "_",
    // "_." and "_..".
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    // Only ASCII is left by now, so cutting at 128 bytes cannot split a character.
    return out.substr(0, 128);
}

// The result must fit in 64 bytes with its terminator, since strftime's return value is not looked
// at; the formats used here give 20 and 15 characters.
std::string utcNow(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// Parses a JSON object file; an empty document when missing. A file that is
// not a JSON object (or too large or deep to take) is moved aside to
// <file>.bad-<n>, never overwritten, and logged.
bool readObjectFile(const std::string& path, rapidjson::Document& doc) {
    auto* fu = eng::FileUtils::getInstance();
    // Set first, so that a missing file still leaves an object that members can be added to. A
    // missing file counts as success; false means that a file was there and was refused.
    doc.SetObject();
    if (!fu->isFileExist(path)) return true;
    if (host_files::parseObject(fu->getStringFromFile(path), doc)) return true;
    std::string kept = fu->moveDamagedFileAside(path, path + ".bad-", "");
    eng::log("cpp ##### DesktopHost refused %s: not a JSON object; kept as %s", path.c_str(), kept.c_str());
    return false;
}

using host_files::toJson;

}  // namespace

// The order matters: the name is settled before the rooms take it, and the profile is read before
// the host thread starts, so signedIn_ can be set without the lock. The handlers registered early
// use thread_ only when called, and install() makes the host the backend after construction.
DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {
    playerName_ = options_.playerName;
    // The name comes from the options, else from USER when that is set and not empty, else it is
    // "Player".
    if (playerName_.empty()) {
        const char* user = std::getenv("USER");
        playerName_ = (user && *user) ? user : "Player";
    }
    // Peers show this name: it follows the rules they check it by.
    playerName_ = room_wire::acceptableOwnName(playerName_);
    if (!options_.openLink) options_.openLink = openWebLink;
    rapidjson::Document profile;
    if (readObjectFile(profileFile(), profile)) signedIn_ = host_files::signedInOf(profile);
    frame_ = std::make_shared<FrameSide>();
    registerNativeUtils();
    registerAdmob();
    thread_ = std::make_unique<HostThread>();
    rooms_ = std::make_shared<NatsRooms>(options_.rooms, playerName_, options_.roomEvents);
    if (!options_.askInvitee) options_.askInvitee = InviteOverlay::ask;
    // Must follow the creation of rooms_: registerRooms copies the raw pointer out of it into the
    // handlers.
    registerRooms();
}

DesktopHost::~DesktopHost() {
    // Done first, so no new call is routed to a host that is being taken apart. A backend set by
    // someone else since then is left in place.
    if (HostCalls::getBackend() == this) HostCalls::setBackend(nullptr);
    thread_.reset();  // stops the host thread before the state it uses goes
    rooms_.reset();
}

DesktopHost* DesktopHost::install(DesktopHostOptions options) {
    // Made once and never deleted. Options given to a later call are ignored; that call only makes
    // the same host the backend again.
    static DesktopHost* host = new DesktopHost(std::move(options));
    HostCalls::setBackend(host);
    return host;
}

std::string DesktopHost::dataDir() const {
    std::string dir =
        options_.dataDir.empty() ? eng::FileUtils::getInstance()->getWritablePath() : options_.dataDir;
    // The result always ends in a slash, and the path builders rely on it when they append names
    // directly.
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string DesktopHost::cloudFolder() const {
    // One folder for each player name as fileNameOf writes it: "Ann Lee" reads and writes under
    // cloud/Ann_Lee/.
    return dataDir() + "cloud/" + fileNameOf(playerName_) + "/";
}

bool DesktopHost::isSignedIn() const {
    // The flag is asked for on the frame thread and changed on the host thread too. Methods that
    // already hold mutex_ read signedIn_ directly, because calling this one from them would lock a
    // non-recursive mutex twice.
    std::lock_guard<std::mutex> lock(mutex_);
    return signedIn_;
}

void DesktopHost::add(const char* cls, const char* method, const char* signature, Handler handler) {
    // The signature is part of the key, as in "com/googleplay/services/NativeUtils.isSignedIn()Z",
    // which lets the two forms of shareGame stand side by side. A second add with the same key
    // replaces the first handler.
    handlers_[std::string(cls) + "." + method + signature] = std::move(handler);
}

bool DesktopHost::call(const std::string& className, const std::string& method, const std::string& signature,
                       HostReturn, const std::vector<HostArg>& args, HostResult& result) {
    // Runs the handler on the caller's thread; the handler itself decides what to post to the host
    // thread. False tells the caller that nothing is registered under this exact class, method and
    // signature.
    auto it = handlers_.find(className + "." + method + signature);
    if (it == handlers_.end()) return false;
    it->second(args, result);
    return true;
}

// ---- games service, cloud, links, analytics, shares ----

void DesktopHost::registerNativeUtils() {
    add(kNativeUtils, "isSignedIn", "()Z", [this](auto&, HostResult& r) { r.b = isSignedIn(); });
    add(kNativeUtils, "gameServicesSignIn", "()V",
        [this](auto&, auto&) { thread_->post([this] { fireSignIn(); }, options_.answerDelay); });
    add(kNativeUtils, "gameServicesSignOut", "()V", [this](auto&, auto&) {
        {
            // The flag drops at once, so an isSignedIn right after this call already answers
            // false. The posted task then writes the profile, and the next start reads it from
            // there.
            std::lock_guard<std::mutex> lock(mutex_);
            signedIn_ = false;
        }
        thread_->post([this] { setSignedIn(false); });
    });
    add(kNativeUtils, "submitScore", "(Ljava/lang/String;J)V", [this](const std::vector<HostArg>& a, auto&) {
        // Arguments are copied out before posting: the task runs after this call has returned,
        // when the caller's vector may be gone.
        std::string id = textArg(a, 0);
        long long score = longArg(a, 1);
        thread_->post([this, id, score] { submitScore(id, score); });
    });
    add(kNativeUtils, "unlockAchievement", "(Ljava/lang/String;)V", [](const std::vector<HostArg>& a, auto&) {
        eng::log("cpp DesktopHost unlockAchievement %s", textArg(a, 0).c_str());
    });
    add(kNativeUtils, "incrementAchievement", "(Ljava/lang/String;I)V",
        [](const std::vector<HostArg>& a, auto&) {
            eng::log("cpp DesktopHost incrementAchievement %s %lld", textArg(a, 0).c_str(), longArg(a, 1));
        });
    add(kNativeUtils, "showAchievements", "()V",
        [](auto&, auto&) { eng::log("cpp DesktopHost showAchievements: none on this desktop"); });
    // Captured by value in both handlers below, since this local is gone when they run.
    auto showBoard = [this](const std::string& id) {
        thread_->post([this, id] {
            eng::log("cpp DesktopHost leaderboard %s: best of %s is %lld", id.c_str(), playerName_.c_str(),
                     bestScore(id));
        });
    };
    add(kNativeUtils, "showLeaderboards", "()V", [showBoard](auto&, auto&) {
        showBoard(HostSettings::kLeaderboardClassic);
        showBoard(HostSettings::kLeaderboardOnline);
    });
    add(kNativeUtils, "showLeaderboard", "(Ljava/lang/String;)V",
        [showBoard](const std::vector<HostArg>& a, auto&) { showBoard(textArg(a, 0)); });
    add(kNativeUtils, "inCloudSaveOrUpdate", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V",
        [this](const std::vector<HostArg>& a, auto&) {
            // The data comes first and the name third; the second text and the flag are not used.
            // saveCloud takes them the other way round, name first.
            std::string data = textArg(a, 0), name = textArg(a, 2);
            thread_->post([this, data, name] { saveCloud(name, data); });
        });
    add(kNativeUtils, "inCloudLoad", "(Ljava/lang/String;)V", [this](const std::vector<HostArg>& a, auto&) {
        std::string name = textArg(a, 0);
        // loadCloud has released the lock by the time the callback runs, so the game may call the
        // host again from inside it.
        thread_->post([this, name] { HostCallbacks::nativeLoadSavedGame(loadCloud(name)); },
                      options_.answerDelay);
    });
    add(kNativeUtils, "rateApp", "()V", [this](auto&, auto&) {
        std::string link = HostSettings::kStoreLink;
        thread_->post([this, link] { openLink(link); });
    });
    add(kNativeUtils, "openAppPackage", "(Ljava/lang/String;)V", [](const std::vector<HostArg>& a, auto&) {
        eng::log("cpp DesktopHost openAppPackage %s: no store on this desktop", textArg(a, 0).c_str());
    });
    add(kNativeUtils, "openLink", "(Ljava/lang/String;)V", [this](const std::vector<HostArg>& a, auto&) {
        std::string link = textArg(a, 0);
        thread_->post([this, link] { openLink(link); });
    });
    add(kNativeUtils, "googleTracking",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
        [this](const std::vector<HostArg>& a, auto&) { thread_->post([this, a] { track(a); }); });
    add(kNativeUtils, "postATweet", "(Ljava/lang/String;)V", [this](const std::vector<HostArg>& a, auto&) {
        std::string text = textArg(a, 0);
        // Nothing is sent: a tweet, like the other shares, becomes a JSON file in the shares
        // folder.
        thread_->post([this, text] { writeShare("tweet", "", text, "", ""); });
    });
    add(kNativeUtils, "shareGame", "()V",
        [this](auto&, auto&) { thread_->post([this] { writeShare("game", "", "", "", ""); }); });
    add(kNativeUtils, "shareGame", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [this](const std::vector<HostArg>& a, auto&) {
            std::string title = textArg(a, 0), message = textArg(a, 1), image = textArg(a, 2);
            thread_->post(
                [this, title, message, image] { writeShare("game", title, message, "image", image); });
        });
    add(kNativeUtils, "shareDialog", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [this](const std::vector<HostArg>& a, auto&) {
            std::string title = textArg(a, 0), message = textArg(a, 1), link = textArg(a, 2);
            thread_->post([this, title, message, link] {
                // writeShare answers the path of the file or an empty string, so the dialog
                // reports success exactly when the file was written.
                bool ok = !writeShare("dialog", title, message, "link", link).empty();
                HostCallbacks::nativeFBShareDialog(ok);
            });
        });
}

void DesktopHost::fireSignIn() {
    // Stored before the callbacks, so a game that saves or asks isSignedIn from inside them finds
    // itself signed in. setSignedIn releases the lock on return, and the callbacks run without it.
    setSignedIn(true);
    HostCallbacks::nativeSignInResult(true);
    HostCallbacks::nativeLoadUserName(true, playerName_);
    std::vector<int32_t> avatar = pictureOfName(playerName_);
    // The size counts 32-bit pixels, not bytes, and the pixels live in a local vector that goes
    // when this method returns.
    HostCallbacks::nativeLoadUserImage(true, avatar.data(), static_cast<int64_t>(avatar.size()), kPictureSide,
                                       kPictureSide);
}

void DesktopHost::setSignedIn(bool on) {
    // Held through the write, so that the flag and the profile file change together. The file is
    // built anew from these two members; anything else in it is not kept.
    std::lock_guard<std::mutex> lock(mutex_);
    signedIn_ = on;
    rapidjson::Document doc;
    doc.SetObject();
    doc.AddMember("signedIn", on, doc.GetAllocator());
    doc.AddMember("name", rapidjson::Value(playerName_.c_str(), doc.GetAllocator()), doc.GetAllocator());
    auto* fu = eng::FileUtils::getInstance();
    fu->createDirectory(dataDir() + "host");
    fu->writeStringToFile(toJson(doc), profileFile());
}

void DesktopHost::submitScore(const std::string& id, long long score) {
    // One lock spans the reading, the comparison and the writing, so no other score can slip in
    // between. Sign-in is checked when the task runs, not when the game made the call.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!signedIn_) {
        eng::log("cpp ##### DesktopHost submitScore %s: not signed in", id.c_str());
        return;
    }
    rapidjson::Document doc;
    readObjectFile(leaderboardFile(), doc);
    // A leaderboard keeps the best: nothing to write for a lower score.
    if (!host_files::raiseScore(doc, id, playerName_, score)) return;
    auto* fu = eng::FileUtils::getInstance();
    fu->createDirectory(dataDir() + "host");
    fu->writeStringToFile(toJson(doc), leaderboardFile());
}

long long DesktopHost::bestScore(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* fu = eng::FileUtils::getInstance();
    rapidjson::Document doc;
    // Unlike submitScore, this leaves a damaged file where it is and answers -1 when the board
    // cannot be parsed.
    if (!host_files::parseObject(fu->getStringFromFile(leaderboardFile()), doc)) return -1;
    return host_files::scoreOf(doc, id, playerName_);
}

void DesktopHost::saveCloud(const std::string& name, const std::string& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!signedIn_) {
        eng::log("cpp ##### DesktopHost inCloudSaveOrUpdate %s: not signed in", name.c_str());
        return;
    }
    auto* fu = eng::FileUtils::getInstance();
    // Created before each write, as the folder depends on the player's name and may not exist yet.
    fu->createDirectory(cloudFolder());
    if (!fu->writeStringToFile(data, cloudFolder() + fileNameOf(name) + ".json"))
        eng::log("cpp ##### DesktopHost inCloudSaveOrUpdate %s: cannot write", name.c_str());
}

std::string DesktopHost::loadCloud(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Signed out there is no cloud to read: the answer is "no saved game".
    if (!signedIn_) return std::string();
    // The path must be built just as in saveCloud, or saved games are no longer found.
    return eng::FileUtils::getInstance()->getStringFromFile(cloudFolder() + fileNameOf(name) + ".json");
}

void DesktopHost::track(const std::vector<HostArg>& a) {
    rapidjson::Document doc;
    doc.SetObject();
    auto& alloc = doc.GetAllocator();
    // StringRef keeps only a pointer to the key, so keys must outlive the document, as the
    // literals below do. Values are copied with their length, which also keeps a zero byte inside
    // them.
    auto text = [&](const char* key, const std::string& v) {
        doc.AddMember(rapidjson::StringRef(key),
                      rapidjson::Value(v.c_str(), static_cast<rapidjson::SizeType>(v.size()), alloc), alloc);
    };
    text("time", utcNow("%Y-%m-%dT%H:%M:%SZ"));
    text("screen", textArg(a, 0));
    text("category", textArg(a, 1));
    text("action", textArg(a, 2));
    text("label", textArg(a, 3));
    doc.AddMember("value", rapidjson::Value(int64_t{longArg(a, 4)}), alloc);
    // Built before the lock is taken, so the lock covers only the file work.
    std::string line = toJson(doc) + "\n";

    std::lock_guard<std::mutex> lock(mutex_);
    eng::FileUtils::getInstance()->createDirectory(dataDir() + "host");
    // One write per line on an append-only file: lines never interleave.
    int fd = ::open(analyticsFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A write that takes fewer bytes than the line counts as failed: it is logged and not tried
    // again.
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        eng::log("cpp ##### DesktopHost googleTracking: cannot append to %s", analyticsFile().c_str());
    if (fd >= 0) ::close(fd);
}

std::string DesktopHost::writeShare(const std::string& kind, const std::string& title,
                                    const std::string& message, const std::string& extraKey,
                                    const std::string& extra) {
    rapidjson::Document doc;
    doc.SetObject();
    auto& alloc = doc.GetAllocator();
    // Hides the member function add inside this method. The key is copied here, unlike in track,
    // because extraKey is a parameter and not a literal.
    auto add = [&](const std::string& key, const std::string& v) {
        doc.AddMember(rapidjson::Value(key.c_str(), alloc),
                      rapidjson::Value(v.c_str(), static_cast<rapidjson::SizeType>(v.size()), alloc), alloc);
    };
    add("kind", kind);
    add("title", title);
    add("message", message);
    if (!extraKey.empty()) add(extraKey, extra);

    std::lock_guard<std::mutex> lock(mutex_);
    auto* fu = eng::FileUtils::getInstance();
    fu->createDirectory(sharesFolder());
    std::string stamp = utcNow("%Y%m%d-%H%M%S");
    std::string path;
    // The stamp changes only once a second, so the counter tells apart shares made within the same
    // second: "-1", then "-2". The loop steps past files that already exist, and the lock guards
    // the counter.
    do {
        path = sharesFolder() + "share-" + stamp + "-" + std::to_string(++shareCount_) + ".json";
    } while (fu->isFileExist(path));
    if (!fu->writeStringToFile(toJson(doc), path)) {
        eng::log("cpp ##### DesktopHost share: cannot write %s", path.c_str());
        return std::string();
    }
    eng::log("cpp DesktopHost shared to %s", path.c_str());
    return path;
}

void DesktopHost::openLink(const std::string& link) {
    // Both openLink and rateApp come through here, so the check on the scheme holds for either
    // before the opener is called.
    if (!isWebLink(link)) {
        eng::log("cpp ##### DesktopHost refused to open a link that is not http(s): %s", link.c_str());
        return;
    }
    if (!options_.openLink(link)) eng::log("cpp ##### DesktopHost could not open %s", link.c_str());
}

// ---- rewarded video ----

void DesktopHost::registerAdmob() {
    add(kAdmob, "LoadRewardAd", "(Ljava/lang/String;)V", [this](auto&, auto&) {
        thread_->post(
            [this] {
                {
                    // The flag is set before the callback and the lock released, so the game can
                    // ask IsRewardLoaded, or show the video, from inside it.
                    std::lock_guard<std::mutex> lock(mutex_);
                    videoLoaded_ = true;
                }
                HostCallbacks::nativeRewardedVideoAdLoaded();
            },
            options_.videoLoadDelay);
    });
    add(kAdmob, "IsRewardLoaded", "()Z", [this](auto&, HostResult& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A video loaded while another is showing stays loaded, but is reported only after that
        // one has closed.
        r.b = videoLoaded_ && !videoShowing_;
    });
    add(kAdmob, "ShowRewardVideo", "()V", [this](auto&, auto&) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Tested and changed under one lock, so one loaded video cannot be shown twice.
            // Showing uses it up: the next show needs another LoadRewardAd.
            if (!videoLoaded_ || videoShowing_) {
                eng::log("cpp ##### DesktopHost ShowRewardVideo: no video loaded");
                return;
            }
            videoLoaded_ = false;
            videoShowing_ = true;
        }
        auto step = options_.videoStepDelay;
        auto length = options_.videoLength;
        // Rounds up to whole seconds: 4200 ms becomes 5199 ms and so 5, while 5000 ms stays 5.
        int seconds =
            static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(length + 999ms).count());
        // The call comes on the frame thread: the overlay goes up at once.
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
            // An overlay still up is taken off the scene before its pointer is replaced. With no
            // running scene there is no picture, but the callbacks below still come in full.
            if (frame_->overlay) frame_->overlay->removeFromParent();
            frame_->overlay = VideoOverlay::create(seconds);
            if (frame_->overlay) scene->addChild(frame_->overlay, 10000);
        }
        // The rest is a timetable counted from this call. With a step of 200 ms and a length of 5
        // s: opened at 0.2 s, started at 0.4 s, seconds left 4 to 1 at 1.4 to 4.4 s, rewarded at
        // 5.4 s, closed at 5.6 s.
        std::weak_ptr<FrameSide> frame = frame_;
        thread_->post(HostCallbacks::nativeRewardedVideoAdOpened, step);
        thread_->post(HostCallbacks::nativeRewardedVideoStarted, 2 * step);
        // The overlay was created with the full count, so the first change is to one less. A video
        // of one second or shorter gets no ticks.
        for (int left = seconds - 1; left > 0; --left) {
            thread_->post(
                [frame, left] {
                    eng::log("cpp DesktopHost rewarded video: %d s left", left);
                    // The tick fires on the host thread, but the overlay is a node of the scene,
                    // so the change is passed to the frame thread.
                    eng::Director::getInstance()->runOnFrameThread([frame, left] {
                        if (auto f = frame.lock())
                            if (f->overlay) f->overlay->setSecondsLeft(left);
                    });
                },
                2 * step + std::chrono::milliseconds(1000) * (seconds - left));
        }
        thread_->post(HostCallbacks::nativeRewarded, 2 * step + length);
        thread_->post(
            [this, frame] {
                {
                    // Cleared before the closed callback, so a video loaded in the meantime
                    // already counts as ready when the game hears of the closing.
                    std::lock_guard<std::mutex> lock(mutex_);
                    videoShowing_ = false;
                }
                eng::Director::getInstance()->runOnFrameThread([frame] {
                    auto f = frame.lock();
                    if (!f || !f->overlay) return;
                    f->overlay->removeFromParent();
                    f->overlay.reset();
                });
                HostCallbacks::nativeRewardedVideoAdClosed();
            },
            3 * step + length);
    });
}

// ---- online rooms ----

void DesktopHost::registerRooms() {
    // The raw pointer will do for handlers, which belong to the same host as rooms_. The answer to
    // an invitation may come much later and uses a weak pointer instead.
    NatsRooms* rooms = rooms_.get();
    add(kRooms, "MultiStartGame", "()V", [rooms](auto&, auto&) { rooms->startQuickGame(); });
    add(kRooms, "MultiInvitePlayers", "()V", [this](auto&, auto&) {
        // Without a server the call answers at once, as every room call does.
        if (!rooms_->isConnected()) {
            rooms_->invite("");
            return;
        }
        std::weak_ptr<NatsRooms> weak = rooms_;
        // Called back with the name to invite, or with nothing when the player gave none, which
        // cancels the invitation. If the rooms are gone by then, the answer is dropped.
        options_.askInvitee([weak](std::optional<std::string> name) {
            auto rooms = weak.lock();
            if (!rooms) return;
            if (name)
                rooms->invite(*name);
            else
                rooms->cancelInvite();
        });
    });
    add(kRooms, "MultiShowInvitations", "()V", [](auto&, auto&) {
        eng::log("cpp DesktopHost MultiShowInvitations: invitations show as they come");
    });
    // The boolean in the signature is not read: messages go out the same way whatever it says.
    add(kRooms, "MultiSendMessage", "(Ljava/lang/String;Z)V",
        [rooms](const std::vector<HostArg>& a, auto&) { rooms->sendMessage(textArg(a, 0)); });
    add(kRooms, "MultiCancelGame", "()V", [rooms](auto&, auto&) { rooms->leaveRoom(); });
    add(kRooms, "MultiInvitationAccepted", "(Ljava/lang/String;)V",
        [rooms](const std::vector<HostArg>& a, auto&) { rooms->acceptInvitation(textArg(a, 0)); });
    add(kRooms, "MultiIsInternetConnected", "()Z",
        [rooms](auto&, HostResult& r) { r.b = rooms->isConnected(); });
    // What the game names when the server cannot be reached: on the desktop
    // the network is there, only the rooms server may not be.
    add(kRooms, "MultiServerAddress", "()Ljava/lang/String;",
        [address = serverAddressOf(options_.rooms.url)](auto&, HostResult& r) { r.text = address; });
}

}  // namespace desktop_host
