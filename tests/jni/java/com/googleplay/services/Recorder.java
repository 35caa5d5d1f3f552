// Records every host call the game makes, answers the calls that return a
// value, and fires native callbacks from Java threads of its own.
package com.googleplay.services;

import java.util.ArrayList;
import java.util.List;

public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    public static volatile boolean signedIn = false;
    public static volatile boolean rewardLoaded = false;
    public static volatile boolean internet = false;
    // The method whose next call throws.
    public static volatile String throwOn = "";

    static void record(String cls, String method, Object... args) {
        StringBuilder b = new StringBuilder(cls).append('.').append(method);
        for (Object a : args) {
            b.append('|');
            if (a instanceof String) b.append('"').append((String) a).append('"');
            else b.append(String.valueOf(a));
        }
        synchronized (calls) {
            calls.add(b.toString());
        }
        if (method.equals(throwOn)) {
            throwOn = "";
            throw new IllegalStateException("fixture failure in " + method);
        }
    }

    // The calls so far, one a line, and forgets them.
    public static String take() {
        synchronized (calls) {
            String s = String.join("\n", calls);
            calls.clear();
            return s;
        }
    }

    // Runs r on a new Java thread and waits for it to end.
    static void onJavaThread(Runnable r) {
        Thread t = new Thread(r, "host-callback");
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    // Every native callback once, in table order.
    public static void fireAll() {
        onJavaThread(() -> {
            NativeUtils.nativeLoadSavedGame("{\"gold\":7}");
            NativeUtils.nativeLoadSavedGame("");
            NativeUtils.nativeFBShareDialog(true);
            AdmobRewardedVideoListener.nativeRewarded();
            AdmobRewardedVideoListener.nativeRewardedVideoAdClosed();
            AdmobRewardedVideoListener.nativeRewardedVideoAdFailedToLoad();
            AdmobRewardedVideoListener.nativeRewardedVideoAdLoaded();
            AdmobRewardedVideoListener.nativeRewardedVideoAdOpened();
            AdmobRewardedVideoListener.nativeRewardedVideoStarted();
            AdmobRewardedVideoListener.nativeRewardedVideoAdLeftApplication();
            MultiGameListener.nativeSignInResult(false);
            MultiGameListener.nativeJoinedRoom("room-1");
            MultiGameListener.nativeStartGame("room-1");
            MultiGameListener.nativeCancelGame();
            MultiGameListener.nativePeerLeft("peer");
            MultiGameListener.nativeLeftRoom("room-1");
            MultiGameListener.nativeStopGame();
            MultiGameListener.nativeMessageReceived("{\"datatype\":\"score\"}");
            MultiGameListener.nativeInvitationReceived("inv-1", "Zo\u00eb");
            MultiGameListener.nativeInvitationRemoved("inv-1");
            MultiGameListener.nativeRoomDisconnected();
        });
    }

    public static void fireName(boolean thisPlayer, String name) {
        onJavaThread(() -> MultiGameListener.nativeLoadUserName(thisPlayer, name));
    }

    // A picture of w x h asked for, from an array of length ARGB pixels
    // (length -1 sends no array at all).
    public static void fireImage(boolean thisPlayer, int length, int w, int h) {
        final int[] pixels = length < 0 ? null : new int[length];
        if (pixels != null) java.util.Arrays.fill(pixels, 0xFF112233);
        onJavaThread(() -> MultiGameListener.nativeLoadUserImage(thisPlayer, pixels, w, h));
    }

    public static void fireRewarded() {
        onJavaThread(AdmobRewardedVideoListener::nativeRewarded);
    }
}
