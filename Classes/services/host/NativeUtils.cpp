// Host services: every operation is one static call on the host's NativeUtils.
#include "services/host/NativeUtils.h"

#include "engine/base/log.h"
#include "services/host/HostCalls.h"

// Default for a listener that does not override it: the loaded text is logged and dropped.
void NativeUtilsListener::onLoadGameDataDoneCallback(const std::string& data) {
    eng::log("cpp NativeUtilsListener onLoadGameDataDoneCallback %s", data.c_str());
}

// Default that only logs; the bool goes through %d as 1 or 0.
void NativeUtilsListener::onShareFbResultCallback(bool success) {
    eng::log("cpp NativeUtilsListener onShareFbResultCallback %d", success ? 1 : 0);
}

// The one operation here that hands an answer straight back; the others are void calls, so their
// outcome is not known on return.
bool NativeUtils::isSignedIn() {
    return HostCalls::jniCommonBoolCall("isSignedIn", kClassName);
}
void NativeUtils::signIn() {
    // The host's method names are plain strings and differ in places from the C++ names. A C++
    // method can be renamed freely, but the string has to match the host class.
    HostCalls::jniCommonVoidCall("gameServicesSignIn", kClassName);
}
void NativeUtils::signOut() {
    HostCalls::jniCommonVoidCall("gameServicesSignOut", kClassName);
}

void NativeUtils::submitScore(const std::string& leaderboardId, int64_t score) {
    // Arguments after the class name go to the host in the order written, here the id, then the
    // 64-bit score.
    HostCalls::jniCommonVoidCall("submitScore", kClassName, leaderboardId, score);
}
void NativeUtils::unlockAchievement(const std::string& achievementId) {
    HostCalls::jniCommonVoidCall("unlockAchievement", kClassName, achievementId);
}
void NativeUtils::incrementAchievement(const std::string& achievementId, int steps) {
    HostCalls::jniCommonVoidCall("incrementAchievement", kClassName, achievementId, steps);
}
void NativeUtils::showAchievements() {
    HostCalls::jniCommonVoidCall("showAchievements", kClassName);
}
void NativeUtils::showLeaderboards() {
    HostCalls::jniCommonVoidCall("showLeaderboards", kClassName);
}
void NativeUtils::showLeaderboard(const std::string& leaderboardId) {
    HostCalls::jniCommonVoidCall("showLeaderboard", kClassName, leaderboardId);
}

void NativeUtils::saveGameDataDrive(const std::string& data, const std::string& description,
                                    const std::string& name, bool flag) {
    eng::log("cpp NativeUtils saveGameDataDrive %s", data.c_str());
    // Three strings in a row: swapping data, description and name would still compile, so keep
    // this order.
    HostCalls::jniCommonVoidCall("inCloudSaveOrUpdate", kClassName, data, description, name, flag);
}
// Returns before there is any text to read. The answer arrives in onLoadGameDataDoneCallback, so
// the listener should be registered first.
void NativeUtils::loadGameDataDrive(const std::string& name) {
    HostCalls::jniCommonVoidCall("inCloudLoad", kClassName, name);
}

void NativeUtils::rateApp() {
    HostCalls::jniCommonVoidCall("rateApp", kClassName);
}
void NativeUtils::openAppPackage(const std::string& packageName) {
    HostCalls::jniCommonVoidCall("openAppPackage", kClassName, packageName);
}
void NativeUtils::openURL(const std::string& link) {
    HostCalls::jniCommonVoidCall("openLink", kClassName, link);
}

void NativeUtils::googleTracking(const std::string& screen, const std::string& category,
                                 const std::string& action, const std::string& label, int64_t value) {
    // The label is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    eng::log("%s", label.c_str());
    HostCalls::jniCommonVoidCall("googleTracking", kClassName, screen, category, action, label, value);
}

void NativeUtils::postATweet(const std::string& text) {
    HostCalls::jniCommonVoidCall("postATweet", kClassName, text);
}
void NativeUtils::shareGame() {
    HostCalls::jniCommonVoidCall("shareGame", kClassName);
}
void NativeUtils::shareGame(const std::string& title, const std::string& message,
                            const std::string& imageFile) {
    // Same host method name as the overload without arguments; only the argument list tells the
    // two apart.
    HostCalls::jniCommonVoidCall("shareGame", kClassName, title, message, imageFile);
}
void NativeUtils::shareDialog(const std::string& title, const std::string& message, const std::string& link) {
    HostCalls::jniCommonVoidCall("shareDialog", kClassName, title, message, link);
}
