// The online room's native callbacks.
package com.googleplay.services;

public final class MultiGameListener {
    public static native void nativeSignInResult(boolean signedIn);
    public static native void nativeJoinedRoom(String roomId);
    public static native void nativeStartGame(String roomId);
    public static native void nativeCancelGame();
    public static native void nativePeerLeft(String text);
    public static native void nativeLeftRoom(String roomId);
    public static native void nativeStopGame();
    public static native void nativeMessageReceived(String message);
    public static native void nativeLoadUserName(boolean thisPlayer, String name);
    public static native void nativeLoadUserImage(boolean thisPlayer, int[] pixels, int width, int height);
    public static native void nativeInvitationReceived(String id, String name);
    public static native void nativeInvitationRemoved(String id);
    public static native void nativeRoomDisconnected();
}
