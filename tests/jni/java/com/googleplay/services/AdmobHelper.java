// Fixture of the host's AdmobHelper: showing a video fires its events from a
// Java thread.
package com.googleplay.services;

public final class AdmobHelper {
    public static void LoadRewardAd(String unit) {
        Recorder.record("AdmobHelper", "LoadRewardAd", unit);
    }
    public static void ShowRewardVideo() {
        Recorder.record("AdmobHelper", "ShowRewardVideo");
        Recorder.onJavaThread(() -> {
            AdmobRewardedVideoListener.nativeRewardedVideoAdOpened();
            AdmobRewardedVideoListener.nativeRewardedVideoStarted();
            AdmobRewardedVideoListener.nativeRewarded();
            AdmobRewardedVideoListener.nativeRewardedVideoAdClosed();
        });
    }
    public static boolean IsRewardLoaded() {
        Recorder.record("AdmobHelper", "IsRewardLoaded");
        return Recorder.rewardLoaded;
    }
}
