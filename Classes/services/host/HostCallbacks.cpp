// Hand-over of the host's callbacks to the frame thread. Nothing here touches
// game state on the calling thread: the closures capture converted values only.
#include "services/host/HostCallbacks.h"

#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "services/host/AdmobHelper.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"

namespace {

// Moves host events from the calling thread to the frame thread. Each callback packs its arguments
// into a closure that owns them, and toFrame queues it with the director. When the closure runs,
// it looks up the bridge's current listener and calls the matching method, so a listener set or
// cleared between the event and its delivery is respected. Room and ad events share the two
// templates below, while the saved-game and share results do their own lookup.
void toFrame(std::function<void()> fn) {
    eng::Director::getInstance()->runOnFrameThread(std::move(fn));
}

// Takes a pointer to an AdmobListener method. The call through it is still virtual, so the
// override of the registered listener runs, or the empty base version when there is none.
template <class Method>
void toAdmob(Method method) {
    toFrame([method] {
        if (AdmobListener* l = AdmobHelper::getInstance()->getListener()) (l->*method)();
    });
}

// Takes a callable rather than a method pointer, because room events carry differing arguments.
// The closure is not mutable, so fn is const when called: the callables passed in must not be
// mutable lambdas.
template <class Fn>
void toRoom(Fn fn) {
    toFrame([fn = std::move(fn)] {
        if (MultiPlayerListener* l = MultiPlayerHelpers::getInstance()->getListener()) fn(l);
    });
}

}  // namespace

// ---- NativeUtils ----

void HostCallbacks::nativeLoadSavedGame(std::string data) {
    // The text is moved into the closure, which outlives this call; capturing a reference would
    // leave it dangling once the host's thread returns.
    toFrame([data = std::move(data)] {
        if (NativeUtilsListener* l = NativeUtils::getListener()) l->onLoadGameDataDoneCallback(data);
    });
}

void HostCallbacks::nativeFBShareDialog(bool success) {
    toFrame([success] {
        if (NativeUtilsListener* l = NativeUtils::getListener()) l->onShareFbResultCallback(success);
    });
}

// ---- AdmobRewardedVideoListener ----

void HostCallbacks::nativeRewarded() {
    toAdmob(&AdmobListener::onRewarded);
}
void HostCallbacks::nativeRewardedVideoAdClosed() {
    toAdmob(&AdmobListener::onRewardedVideoAdClosed);
}
void HostCallbacks::nativeRewardedVideoAdFailedToLoad() {
    toAdmob(&AdmobListener::onRewardedVideoAdFailedToLoad);
}
void HostCallbacks::nativeRewardedVideoAdLoaded() {
    toAdmob(&AdmobListener::onRewardedVideoAdLoaded);
}
void HostCallbacks::nativeRewardedVideoAdOpened() {
    toAdmob(&AdmobListener::onRewardedVideoAdOpened);
}
void HostCallbacks::nativeRewardedVideoStarted() {
    toAdmob(&AdmobListener::onRewardedVideoStarted);
}
void HostCallbacks::nativeRewardedVideoAdLeftApplication() {
    toAdmob(&AdmobListener::onRewardedVideoAdLeftApplication);
}

// ---- MultiGameListener ----

void HostCallbacks::nativeSignInResult(bool signedIn) {
    toRoom([signedIn](MultiPlayerListener* l) { l->onPvPSignInResult(signedIn); });
}
void HostCallbacks::nativeJoinedRoom(std::string roomId) {
    toRoom([roomId = std::move(roomId)](MultiPlayerListener* l) { l->onPvpJoinRoom(roomId); });
}
void HostCallbacks::nativeStartGame(std::string roomId) {
    toRoom([roomId = std::move(roomId)](MultiPlayerListener* l) { l->onPvPStartGame(roomId); });
}
void HostCallbacks::nativeCancelGame() {
    toRoom([](MultiPlayerListener* l) { l->onPvPCancelGame(); });
}
void HostCallbacks::nativePeerLeft(std::string text) {
    toRoom([text = std::move(text)](MultiPlayerListener* l) { l->onPvPPeerLeft(text); });
}
void HostCallbacks::nativeLeftRoom(std::string roomId) {
    toRoom([roomId = std::move(roomId)](MultiPlayerListener* l) { l->onPvPLeftRoom(roomId); });
}
void HostCallbacks::nativeStopGame() {
    toRoom([](MultiPlayerListener* l) { l->onPvPOutGame(); });
}
void HostCallbacks::nativeMessageReceived(std::string message) {
    toRoom([message = std::move(message)](MultiPlayerListener* l) { l->onPvPMessageReceived(message); });
}
void HostCallbacks::nativeLoadUserName(bool isThisPlayer, std::string name) {
    toRoom([isThisPlayer, name = std::move(name)](MultiPlayerListener* l) {
        l->onPvPLoadUserName(isThisPlayer, name);
    });
}

// Guards the copy in nativeLoadUserImage, which reads width x height pixels. A 3 x 2 picture needs
// a length of at least 6: 5 is refused, 10 is accepted.
bool HostCallbacks::acceptsPicture(int64_t length, int width, int height) {
    // The side checks come first, so the product is at most 1024 x 1024 = 1048576 when it is
    // computed.
    bool ok = width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
              length >= 0 && length >= static_cast<int64_t>(width) * static_cast<int64_t>(height);
    if (!ok) {
        eng::log("cpp ##### MultiGameListener nativeLoadUserImage refused: %d x %d from %lld pixels", width,
                 height, static_cast<long long>(length));
    }
    return ok;
}

void HostCallbacks::nativeLoadUserImage(bool isThisPlayer, const int32_t* pixels, int64_t length, int width,
                                        int height) {
    // Null is tested first and returns without a log line; a refused size is logged by
    // acceptsPicture.
    if (!pixels || !acceptsPicture(length, width, height)) return;
    // Counts the picture's pixels, not the array's: with length 10 and a 3 x 2 picture, 6 are
    // copied and the rest ignored.
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The copy belongs to the event; it goes when the closure goes, whether the
    // listener saw it or the event was dropped.
    auto copy = std::make_shared<std::vector<uint32_t>>(count);
    // The cast keeps the 32 bits of each pixel, so a negative int32_t, one with its top bit set,
    // becomes the same pattern unsigned.
    for (size_t k = 0; k < count; ++k) (*copy)[k] = static_cast<uint32_t>(pixels[k]);
    // Capturing the shared pointer lets the closure be copied, as std::function requires, without
    // copying the pixels. The listener gets a bare pointer, valid only while the closure lives, so
    // it must copy what it wants to keep.
    toRoom([isThisPlayer, copy, width, height](MultiPlayerListener* l) {
        l->onPvPLoadUserImage(isThisPlayer, copy->data(), static_cast<int64_t>(copy->size()), width, height);
    });
}

void HostCallbacks::nativeInvitationReceived(std::string invitationId, std::string inviterName) {
    toRoom([id = std::move(invitationId), name = std::move(inviterName)](MultiPlayerListener* l) {
        l->onPvPInvitationReceived(id, name);
    });
}
void HostCallbacks::nativeInvitationRemoved(std::string invitationId) {
    toRoom([id = std::move(invitationId)](MultiPlayerListener* l) { l->onPvPInvitationRemoved(id); });
}
void HostCallbacks::nativeRoomDisconnected() {
    toRoom([](MultiPlayerListener* l) { l->onRoomDisconnected(); });
}
