// The rewarded video's native callbacks.
package com.googleplay.services;

public final class AdmobRewardedVideoListener {
    public static native void nativeRewarded();
    public static native void nativeRewardedVideoAdClosed();
    public static native void nativeRewardedVideoAdFailedToLoad();
    public static native void nativeRewardedVideoAdLoaded();
    public static native void nativeRewardedVideoAdOpened();
    public static native void nativeRewardedVideoStarted();
    public static native void nativeRewardedVideoAdLeftApplication();
}
