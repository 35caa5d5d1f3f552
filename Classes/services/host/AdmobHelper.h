// Rewarded videos: load, show and ask whether one is loaded through the host
// class "com/googleplay/services/AdmobHelper"; the video's events reach the one
// registered AdmobListener on the frame thread.
#pragma once

#include <string>

class AdmobListener {
public:
    virtual void onRewarded() {}
    virtual void onRewardedVideoAdClosed() {}
    virtual void onRewardedVideoAdFailedToLoad() {}
    virtual void onRewardedVideoAdLoaded() {}
    virtual void onRewardedVideoAdOpened() {}
    virtual void onRewardedVideoStarted() {}
    virtual void onRewardedVideoAdLeftApplication() {}

protected:
    ~AdmobListener() = default;
};

class AdmobHelper {
public:
    static constexpr const char* kClassName = "com/googleplay/services/AdmobHelper";

    // Created on first use, never destroyed. Frame thread only.
    static AdmobHelper* getInstance();

    virtual AdmobListener* getListener() { return listener; }
    // Not owned; the last one set wins.
    virtual void setListener(AdmobListener* l) { listener = l; }
    // Clears the slot only while it still holds owner.
    void clearListener(AdmobListener* owner) {
        if (getListener() == owner) setListener(nullptr);
    }

    void loadRewardAd(const std::string& adUnitId);
    void showRewardAd();
    bool isRewardLoaded();

protected:
    AdmobHelper() = default;
    virtual ~AdmobHelper() = default;
    AdmobListener* listener = nullptr;
};

// The listener of start-up: shows a video as soon as one is loaded and grants
// nothing. Never freed.
class MyAdmobListener : public AdmobListener {
public:
    void onRewarded() override;
    void onRewardedVideoAdClosed() override;
    void onRewardedVideoAdFailedToLoad() override;
    void onRewardedVideoAdLoaded() override;
    void onRewardedVideoAdOpened() override;
    void onRewardedVideoStarted() override;
    void onRewardedVideoAdLeftApplication() override;
};
