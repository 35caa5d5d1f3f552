// The host's native callbacks once their arguments are native values. A host
// back end (the JNI exports, the desktop stand-in) calls these on a thread of
// its own; each one only hands the event to the frame thread and returns.
// There the bridge's listener slot is read, and with no listener the event is
// dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class HostCallbacks {
public:
    // ---- NativeUtils ----
    static void nativeLoadSavedGame(std::string data);
    static void nativeFBShareDialog(bool success);

    // ---- AdmobRewardedVideoListener ----
    static void nativeRewarded();
    static void nativeRewardedVideoAdClosed();
    static void nativeRewardedVideoAdFailedToLoad();
    static void nativeRewardedVideoAdLoaded();
    static void nativeRewardedVideoAdOpened();
    static void nativeRewardedVideoStarted();
    static void nativeRewardedVideoAdLeftApplication();

    // ---- MultiGameListener ----
    static void nativeSignInResult(bool signedIn);
    static void nativeJoinedRoom(std::string roomId);
    static void nativeStartGame(std::string roomId);
    static void nativeCancelGame();
    static void nativePeerLeft(std::string text);
    static void nativeLeftRoom(std::string roomId);
    static void nativeStopGame();
    static void nativeMessageReceived(std::string message);
    static void nativeLoadUserName(bool isThisPlayer, std::string name);
    // Copies width x height pixels from an array of length pixels (the caller
    // keeps its array). A picture outside the accepted sizes is refused.
    static void nativeLoadUserImage(bool isThisPlayer, const int32_t* pixels, int64_t length, int width,
                                    int height);
    static void nativeInvitationReceived(std::string invitationId, std::string inviterName);
    static void nativeInvitationRemoved(std::string invitationId);
    static void nativeRoomDisconnected();

    // Largest side of a player picture the bridge accepts.
    static constexpr int kMaxPictureSide = 1024;
    // True when 0 < width, height <= kMaxPictureSide and length >= width x height;
    // logs the refusal otherwise. Safe on any thread.
    static bool acceptsPicture(int64_t length, int width, int height);
};
