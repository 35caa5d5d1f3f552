// Online-room bridge and the listener's default name and picture handlers.
#include "services/host/MultiPlayerHelpers.h"

#include "engine/base/log.h"
#include "engine/core/notification_center.h"
#include "engine/render/texture.h"
#include "online/PvpManager.h"
#include "services/host/HostCalls.h"
#include "services/host/NativeUtils.h"

namespace {
// The single instance, null before the first getInstance and again after release. No lock guards
// it, so creation and release have to stay on one thread.
MultiPlayerHelpers* g_instance = nullptr;
}

MultiPlayerHelpers* MultiPlayerHelpers::getInstance() {
    if (!g_instance) g_instance = new MultiPlayerHelpers();
    return g_instance;
}

// Any pointer kept from getInstance dangles after this. A later getInstance builds a new object
// whose listener slot is null, so the current scene has to register again. Calling it with no
// instance is harmless, since deleting null does nothing.
void MultiPlayerHelpers::release() {
    delete g_instance;
    g_instance = nullptr;
}

void MultiPlayerHelpers::signInWithCallback() {
    eng::log("cpp MultiPlayerHelpers::signInWithCallback");
    if (NativeUtils::isSignedIn()) {
        // When the player is already signed in, the answer arrives inside this call, so the caller
        // must have its listener registered and ready beforehand. With no listener the result is
        // dropped.
        if (MultiPlayerListener* l = getListener()) l->onPvPSignInResult(true);
        return;
    }
    // The result comes later through the host's sign-in callback.
    NativeUtils::signIn();
}

void MultiPlayerHelpers::startQuickGame() {
    eng::log("cpp MultiPlayerHelpers::startQuickGame");
    // Like the other room calls, this returns no outcome to the caller. The method is found by its
    // name as text, so a rename on the host side would not be caught by the C++ compiler.
    HostCalls::jniCommonVoidCall("MultiStartGame", kClassName);
}

void MultiPlayerHelpers::invitePlayers() {
    eng::log("cpp MultiPlayerHelpers::invitePlayers");
    HostCalls::jniCommonVoidCall("MultiInvitePlayers", kClassName);
}

void MultiPlayerHelpers::showInvitations() {
    eng::log("cpp MultiPlayerHelpers::showInvitations");
    HostCalls::jniCommonVoidCall("MultiShowInvitations", kClassName);
}

void MultiPlayerHelpers::sendMessagePvP(const std::string& message, bool flag) {
    eng::log("cpp MultiPlayerHelpers sendMessagePvP");
    HostCalls::jniCommonVoidCall("MultiSendMessage", kClassName, message, flag);
}

void MultiPlayerHelpers::leaveRoom() {
    eng::log("==========LEAVE ROOM==========");
    eng::log("cpp MultiPlayerHelpers::leaveRoom");
    HostCalls::jniCommonVoidCall("MultiCancelGame", kClassName);
}

void MultiPlayerHelpers::invitationAccepted(const std::string& invitationId) {
    eng::log("cpp MultiPlayerHelpers invitationAccepted");
    HostCalls::jniCommonVoidCall("MultiInvitationAccepted", kClassName, invitationId);
}

bool MultiPlayerHelpers::isInternetConnected() {
    // Unlike the room requests, this answer comes back as the return value and does not pass
    // through the listener.
    return HostCalls::jniCommonBoolCall("MultiIsInternetConnected", kClassName);
}

std::string MultiPlayerHelpers::getServerAddress() {
    return HostCalls::jniCommonVoidCallReturnString("MultiServerAddress", kClassName);
}

// ---- listener defaults ----

void MultiPlayerListener::onPvPLoadUserName(bool isThisPlayer, const std::string& name) {
    eng::log("cpp MultiPlayerListener onPvPLoadUserName");
    // The name is stored by this default body, so an override that doesn't call it leaves
    // PvpManager without the name.
    PvpManager* pvp = PvpManager::getInstance();
    if (isThisPlayer) {
        pvp->thisName = name;
        eng::log("cpp this player name : %s", name.c_str());
        // Posted after the name is stored, so an observer that reads PvpManager sees the new
        // value. The other player's name is stored without a notification.
        eng::NotificationCenter::getInstance()->postNotification("updateinfo");
    } else {
        pvp->otherName = name;
        eng::log("cpp other player name : %s", name.c_str());
    }
}

void MultiPlayerListener::onPvPLoadUserImage(bool isThisPlayer, const uint32_t* pixels, int64_t count,
                                             int width, int height) {
    eng::log("cpp MultiPlayerListener onPvPLoadUserImage %d   %d  %d", width, height, isThisPlayer ? 1 : 0);
    // Four bytes per pixel: a 96 x 96 picture has a count of 9216 and gives 36864 bytes. A
    // negative count becomes 0 here, because casting it to size_t would give a huge length.
    size_t bytes = count > 0 ? static_cast<size_t>(count) * 4u : 0u;
    auto texture =
        eng::Texture2D::createWithBGRA(reinterpret_cast<const uint8_t*>(pixels), bytes, width, height);
    if (!texture) {
        eng::log("cpp ##### cannot init image");
        // Leaving here keeps whatever picture PvpManager already held.
        return;
    }
    if (width > 0 && height > 0) {
        PvpManager* pvp = PvpManager::getInstance();
        if (isThisPlayer) {
            eng::log("cpp >>>>> load this image");
            pvp->thisImage = texture;
            eng::NotificationCenter::getInstance()->postNotification("updateinfo");
        } else {
            eng::log("cpp >>>>> load other image");
            pvp->otherImage = texture;
        }
    }
}
