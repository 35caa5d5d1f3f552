// Fixture of the host's MultiGameHelper: records every room call.
package com.googleplay.services;

public final class MultiGameHelper {
    private static void r(String method, Object... args) {
        Recorder.record("MultiGameHelper", method, args);
    }
    public static void MultiStartGame() { r("MultiStartGame"); }
    public static void MultiInvitePlayers() { r("MultiInvitePlayers"); }
    public static void MultiShowInvitations() { r("MultiShowInvitations"); }
    public static void MultiSendMessage(String message, boolean reliable) { r("MultiSendMessage", message, reliable); }
    public static void MultiCancelGame() { r("MultiCancelGame"); }
    public static void MultiInvitationAccepted(String id) { r("MultiInvitationAccepted", id); }
    public static boolean MultiIsInternetConnected() {
        r("MultiIsInternetConnected");
        return Recorder.internet;
    }
}
