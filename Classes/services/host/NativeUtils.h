// The games service, cloud saved game, leaderboards, rating, links, analytics
// and sharing of the host, each a static call to the host class
// "com/googleplay/services/NativeUtils", and the one listener that receives
// that class's two answers (on the frame thread).
#pragma once

#include <cstdint>
#include <string>

class NativeUtilsListener {
public:
    // The cloud saved game's text (empty when there is no saved game).
    virtual void onLoadGameDataDoneCallback(const std::string& data);
    virtual void onShareFbResultCallback(bool success);

protected:
    ~NativeUtilsListener() = default;
};

class NativeUtils {
public:
    static constexpr const char* kClassName = "com/googleplay/services/NativeUtils";

    static bool isSignedIn();
    static void signIn();
    static void signOut();
    static void submitScore(const std::string& leaderboardId, int64_t score);
    static void unlockAchievement(const std::string& achievementId);
    static void incrementAchievement(const std::string& achievementId, int steps);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const std::string& leaderboardId);
    static void saveGameDataDrive(const std::string& data, const std::string& description,
                                  const std::string& name, bool flag);
    static void loadGameDataDrive(const std::string& name);
    static void rateApp();
    static void openAppPackage(const std::string& packageName);
    static void openURL(const std::string& link);
    static void googleTracking(const std::string& screen, const std::string& category,
                               const std::string& action, const std::string& label, int64_t value);
    static void postATweet(const std::string& text);
    static void shareGame();
    static void shareGame(const std::string& title, const std::string& message, const std::string& imageFile);
    static void shareDialog(const std::string& title, const std::string& message, const std::string& link);

    // One listener, not owned; frame thread only.
    static void setListener(NativeUtilsListener* listener) { _listener = listener; }
    static NativeUtilsListener* getListener() { return _listener; }
    // Clears the slot only while it still holds owner (a scene leaving must not
    // unregister the scene that replaced it).
    static void clearListener(NativeUtilsListener* owner) {
        if (_listener == owner) _listener = nullptr;
    }

private:
    static inline NativeUtilsListener* _listener = nullptr;
};
