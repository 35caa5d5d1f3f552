// Fixture of the host's NativeUtils: records every call; sign-in and the cloud
// load answer through native callbacks fired from a Java thread.
package com.googleplay.services;

public final class NativeUtils {
    private static volatile String cloud = "";

    public static void loadLibrary(String path) {
        System.load(path);
    }

    public static native void nativeLoadSavedGame(String data);
    public static native void nativeFBShareDialog(boolean success);

    private static void r(String method, Object... args) {
        Recorder.record("NativeUtils", method, args);
    }

    public static boolean isSignedIn() {
        r("isSignedIn");
        return Recorder.signedIn;
    }
    public static void gameServicesSignIn() {
        r("gameServicesSignIn");
        Recorder.onJavaThread(() -> MultiGameListener.nativeSignInResult(true));
    }
    public static void gameServicesSignOut() { r("gameServicesSignOut"); }
    public static void submitScore(String id, long score) { r("submitScore", id, score); }
    public static void unlockAchievement(String id) { r("unlockAchievement", id); }
    public static void incrementAchievement(String id, int steps) { r("incrementAchievement", id, steps); }
    public static void showAchievements() { r("showAchievements"); }
    public static void showLeaderboards() { r("showLeaderboards"); }
    public static void showLeaderboard(String id) { r("showLeaderboard", id); }
    public static void inCloudSaveOrUpdate(String data, String description, String name, boolean flag) {
        r("inCloudSaveOrUpdate", data, description, name, flag);
        cloud = data;
    }
    public static void inCloudLoad(String name) {
        r("inCloudLoad", name);
        final String data = cloud;
        Recorder.onJavaThread(() -> nativeLoadSavedGame(data));
    }
    public static void rateApp() { r("rateApp"); }
    public static void openAppPackage(String name) { r("openAppPackage", name); }
    public static void openLink(String link) { r("openLink", link); }
    public static void googleTracking(String screen, String category, String action, String label, long value) {
        r("googleTracking", screen, category, action, label, value);
    }
    // Also records how many characters arrived, to show surrogate pairs survive.
    public static void postATweet(String text) {
        r("postATweet", text, text == null ? -1 : text.codePointCount(0, text.length()));
    }
    public static void shareGame() { r("shareGame"); }
    public static void shareGame(String title, String message, String image) {
        r("shareGame", title, message, image);
    }
    public static void shareDialog(String title, String message, String link) {
        r("shareDialog", title, message, link);
    }

    // Methods of the remaining call shapes.
    public static void probe(int v) { r("probe", v); }
    public static void probe(float v) { r("probe", v); }
    public static void probe(String a, String b) { r("probe", a, b); }
    public static int probeCount(String a) {
        r("probeCount", a);
        return a.codePointCount(0, a.length());
    }
    public static int probeCount(String a, boolean twice) {
        r("probeCount", a, twice);
        return (twice ? 2 : 1) * a.length();
    }
    public static boolean probeBit(int v) {
        r("probeBit", v);
        return v < 0;
    }
    public static float probeFloat() { return 2.5f; }
    public static String probeText() { return "Gr\u00fc\u00dfe \uD83D\uDE00"; }
    public static String probeNull() { return null; }
}
