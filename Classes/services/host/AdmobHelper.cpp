// Rewarded-video bridge and the default listener.
#include "services/host/AdmobHelper.h"

#include "engine/base/log.h"
#include "services/host/HostCalls.h"

// Turns ad requests into static host calls on one Java class and supplies a listener that logs
// every event. A load request is answered later: the host reports the video loaded, HostCallbacks
// queues that event to the frame thread, and the listener registered by then receives it. The
// listener here reacts to the loaded event by showing the video.
AdmobHelper* AdmobHelper::getInstance() {
    static AdmobHelper* instance = new AdmobHelper();
    return instance;
}

void AdmobHelper::loadRewardAd(const std::string& adUnitId) {
    HostCalls::jniCommonVoidCall("LoadRewardAd", kClassName, adUnitId);
}

void AdmobHelper::showRewardAd() {
    HostCalls::jniCommonVoidCall("ShowRewardVideo", kClassName);
}

bool AdmobHelper::isRewardLoaded() {
    return HostCalls::jniCommonBoolCall("IsRewardLoaded", kClassName);
}

// ---- default listener ----

void MyAdmobListener::onRewarded() {
    eng::log("cpp MyAdmobListener onRewarded");
}
void MyAdmobListener::onRewardedVideoAdClosed() {
    eng::log("cpp MyAdmobListener onRewardedVideoAdClosed");
}
void MyAdmobListener::onRewardedVideoAdFailedToLoad() {
    eng::log("cpp MyAdmobListener onRewardedVideoAdFailedToLoad");
}
void MyAdmobListener::onRewardedVideoAdLoaded() {
    eng::log("cpp MyAdmobListener onRewardedVideoAdLoaded");
    AdmobHelper* admob = AdmobHelper::getInstance();
    // The event was queued, so the host is asked again at delivery. Without a back end the answer
    // is false and nothing is shown.
    if (admob->isRewardLoaded()) admob->showRewardAd();
}
void MyAdmobListener::onRewardedVideoAdOpened() {
    eng::log("cpp MyAdmobListener onRewardedVideoAdOpened");
}
void MyAdmobListener::onRewardedVideoStarted() {
    eng::log("cpp MyAdmobListener onRewardedVideoStarted");
}
void MyAdmobListener::onRewardedVideoAdLeftApplication() {
    eng::log("cpp MyAdmobListener onRewardedVideoAdLeftApplication");
}
