// Real-time rooms of the games service through the host class
// "com/googleplay/services/MultiGameHelper": sign-in, quick match,
// invitations, peer messages, leaving. The room's events reach the one
// registered MultiPlayerListener on the frame thread; the name and picture
// defaults store into PvpManager whichever scene is registered.
#pragma once

#include <cstdint>
#include <string>

class MultiPlayerListener {
public:
    virtual void onRoomDisconnected() {}
    virtual void onPvPMessageReceived(const std::string& message) { (void)message; }
    virtual void onPvPSignInResult(bool signedIn) { (void)signedIn; }
    virtual void onPvpJoinRoom(const std::string& roomId) { (void)roomId; }
    virtual void onPvPStartGame(const std::string& roomId) { (void)roomId; }
    virtual void onPvPCancelGame() {}
    virtual void onPvPPeerLeft(const std::string& text) { (void)text; }
    virtual void onPvPLeftRoom(const std::string& roomId) { (void)roomId; }
    virtual void onPvPOutGame() {}
    virtual void onPvPLoadUserName(bool isThisPlayer, const std::string& name);
    // pixels: count 32-bit pixels, width x height of them row by row, bytes
    // blue, green, red, alpha in memory.
    virtual void onPvPLoadUserImage(bool isThisPlayer, const uint32_t* pixels, int64_t count, int width,
                                    int height);
    virtual void onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) {
        (void)invitationId;
        (void)inviterName;
    }
    virtual void onPvPInvitationRemoved(const std::string& invitationId) { (void)invitationId; }

protected:
    ~MultiPlayerListener() = default;
};

class MultiPlayerHelpers {
public:
    static constexpr const char* kClassName = "com/googleplay/services/MultiGameHelper";

    // Created on first use. Frame thread only.
    static MultiPlayerHelpers* getInstance();
    // Destroys the object and forgets it.
    static void release();

    virtual MultiPlayerListener* getListener() { return listener; }
    virtual void setListener(MultiPlayerListener* l) { listener = l; }
    virtual ~MultiPlayerHelpers() = default;
    // Clears the slot only while it still holds owner.
    void clearListener(MultiPlayerListener* owner) {
        if (getListener() == owner) setListener(nullptr);
    }

    void signInWithCallback();
    void startQuickGame();
    void invitePlayers();
    void showInvitations();
    void sendMessagePvP(const std::string& message, bool flag);
    void leaveRoom();
    void invitationAccepted(const std::string& invitationId);
    bool isInternetConnected();
    // The address of the online server the host plays through, when it
    // names one (a desktop host does); "" otherwise.
    std::string getServerAddress();

protected:
    MultiPlayerHelpers() = default;
    MultiPlayerListener* listener = nullptr;
};
