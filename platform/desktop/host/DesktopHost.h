// The desktop stand-in host: answers the host classes NativeUtils, AdmobHelper
// and MultiGameHelper in C++ for a desktop player. A local profile signs in
// with the login name; leaderboards, the cloud saved game (one folder per
// player), analytics (JSON lines) and shares live under the writable folder;
// web links open with the desktop's URL opener; a rewarded video is a short
// countdown. Every answer that the phone host gives by callback is fired from
// the host's own thread, never inside the call. Online rooms run on a NATS
// server (NatsRooms); an invitation asks for the invited player's name.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop/host/HostThread.h"
#include "platform/desktop/host/NatsRooms.h"
#include "services/host/HostCalls.h"

namespace desktop_host {

// The address a player is shown for the online server of the URL (one or a
// comma-separated list): host and port of each, without the scheme, user,
// password or token; "" for an empty URL.
std::string serverAddressOf(const std::string& url);

struct DesktopHostOptions {
    // Folder of the host's files; empty: the engine's writable folder.
    std::string dataDir;
    // Local player name; empty: $USER (or "Player").
    std::string playerName;
    // Delays of the host's answers.
    std::chrono::milliseconds answerDelay{50};
    std::chrono::milliseconds videoLoadDelay{300};
    std::chrono::milliseconds videoStepDelay{250};
    std::chrono::milliseconds videoLength{3000};
    // Opens a checked web link; default: xdg-open.
    std::function<bool(const std::string&)> openLink;
    // Online rooms: the NATS server (an empty URL: no online play) and where
    // the room events go (default: the host callbacks).
    RoomOptions rooms;
    std::shared_ptr<RoomEvents> roomEvents;
    // Asks this player whom to invite and answers with the name, or with
    // nothing when cancelled; frame thread. Default: the InviteOverlay.
    std::function<void(std::function<void(std::optional<std::string>)>)> askInvitee;
};

class DesktopHost : public HostBackend {
public:
    explicit DesktopHost(DesktopHostOptions options = {});
    ~DesktopHost() override;

    // Makes a host the host-call back end (once; later calls return it).
    static DesktopHost* install(DesktopHostOptions options = {});

    bool call(const std::string& className, const std::string& method, const std::string& signature,
              HostReturn ret, const std::vector<HostArg>& args, HostResult& result) override;

    // Blocks until every answer posted so far has been fired (tests).
    void waitIdle() { thread_->waitIdle(); }

    const std::string& playerName() const { return playerName_; }
    bool isSignedIn() const;
    // Files the host keeps.
    std::string dataDir() const;
    std::string leaderboardFile() const { return dataDir() + "host/leaderboards.json"; }
    std::string analyticsFile() const { return dataDir() + "host/analytics.jsonl"; }
    std::string profileFile() const { return dataDir() + "host/profile.json"; }
    std::string cloudFolder() const;  // of the current player, ends with '/'
    std::string sharesFolder() const { return dataDir() + "shares/"; }

    // Best score of the local player on a leaderboard; -1 when none.
    long long bestScore(const std::string& leaderboardId) const;

    NatsRooms& rooms() { return *rooms_; }
    // The program ends: a peer hears this player leave (see NatsRooms::close).
    void closeRooms() { rooms_->close(); }

private:
    using Handler = std::function<void(const std::vector<HostArg>&, HostResult&)>;
    void add(const char* cls, const char* method, const char* signature, Handler handler);
    void registerNativeUtils();
    void registerAdmob();
    void registerRooms();

    void setSignedIn(bool on);
    void submitScore(const std::string& id, long long score);
    void saveCloud(const std::string& name, const std::string& data);
    std::string loadCloud(const std::string& name) const;
    void track(const std::vector<HostArg>& args);
    std::string writeShare(const std::string& kind, const std::string& title, const std::string& message,
                           const std::string& extraKey, const std::string& extra);
    void openLink(const std::string& link);
    void fireSignIn();

    DesktopHostOptions options_;
    std::string playerName_;
    std::map<std::string, Handler> handlers_;
    mutable std::mutex mutex_;  // state below, and the host's files
    bool signedIn_ = false;
    bool videoLoaded_ = false;
    bool videoShowing_ = false;
    int shareCount_ = 0;
    // Frame-thread side: the video overlay. The host thread reaches it only
    // through closures it hands to the frame thread, holding a weak reference.
    struct FrameSide;
    std::shared_ptr<FrameSide> frame_;
    std::unique_ptr<HostThread> thread_;
    std::shared_ptr<NatsRooms> rooms_;
};

}  // namespace desktop_host
