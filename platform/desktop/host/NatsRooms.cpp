// Online rooms on NATS. Everything below runs on the rooms' own thread except
// the libnats callbacks, which only copy what they got and hand it over.
//
// Quick match: a client that asks subscribes to the match subject in a queue
// group and publishes a seek; the server gives each seek to one member of the
// group. A member that is free offers; the asker confirms; both are in the
// room. A client keeps at most one hand-shake open (its own seek or one
// offer) and declines every other seek meanwhile, so nobody is paired twice;
// busy or unanswered, it asks again after a short random pause. Of two seeks
// that cross, the one from the lower id is answered.
//
// Invitations: the inviter repeats its invitation on the invited name's
// subject until it is accepted or withdrawn; the invited player accepts, the
// inviter welcomes the first accepter and withdraws the invitation for the
// rest. A relayed text carries a sequence number: one that skips, a message
// that does not parse or is too big, or a kind that has no place in a room
// ends that peer, never the connection.
#include "platform/desktop/host/NatsRooms.h"

#include <nats/nats.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "engine/base/log.h"
#include "platform/desktop/host/HostThread.h"
#include "platform/desktop/host/PlayerPicture.h"
#include "platform/desktop/host/RoomWire.h"
#include "services/host/HostCallbacks.h"

namespace desktop_host {

namespace wire = room_wire;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// ---- the program's sink ----

class HostCallbackEvents : public RoomEvents {
public:
    void joinedRoom(const std::string& r) override { HostCallbacks::nativeJoinedRoom(r); }
    void startGame(const std::string& r) override { HostCallbacks::nativeStartGame(r); }
    void cancelGame() override { HostCallbacks::nativeCancelGame(); }
    void peerLeft(const std::string& r) override { HostCallbacks::nativePeerLeft(r); }
    void leftRoom(const std::string& r) override { HostCallbacks::nativeLeftRoom(r); }
    void messageReceived(const std::string& t) override { HostCallbacks::nativeMessageReceived(t); }
    void loadUserName(bool me, const std::string& n) override { HostCallbacks::nativeLoadUserName(me, n); }
    void loadUserImage(bool me, const int32_t* px, int64_t n, int w, int h) override {
        HostCallbacks::nativeLoadUserImage(me, px, n, w, h);
    }
    void invitationReceived(const std::string& id, const std::string& n) override {
        HostCallbacks::nativeInvitationReceived(id, n);
    }
    void invitationRemoved(const std::string& id) override { HostCallbacks::nativeInvitationRemoved(id); }
    void roomDisconnected() override { HostCallbacks::nativeRoomDisconnected(); }
};

milliseconds jitter(int from, int to) {
    static thread_local std::mt19937 engine{std::random_device{}()};
    return milliseconds(std::uniform_int_distribution<int>(from, to)(engine));
}

bool olderThan(Clock::time_point t, milliseconds age, Clock::time_point now) {
    return now - t > age;
}

}  // namespace

std::shared_ptr<RoomEvents> hostCallbackRoomEvents() {
    return std::make_shared<HostCallbackEvents>();
}

struct NatsRooms::Core {
    enum class Mode { IDLE, SEEKING, INVITING, JOINING, ROOM };

    Core(RoomOptions o, std::string n, std::shared_ptr<RoomEvents> e)
        : opt(std::move(o)), name(wire::acceptableOwnName(n)), events(std::move(e)) {}

    RoomOptions opt;
    const std::string name;
    const std::string id = wire::newId();
    const wire::Subjects subjects{opt.lobby};
    const std::string controlSubject = subjects.control(id);
    const std::string inviteSubject = subjects.invite(name);
    const std::string matchSubject = subjects.match();
    std::shared_ptr<RoomEvents> events;
    std::atomic<bool> connected{false};

    // ---- hand-over from libnats's threads ----
    //
    // libnats may call back after a connection is destroyed (its closed
    // callback comes last, on a thread of its own). Callbacks therefore carry
    // a number, not a pointer, and find the rooms' thread through a table; a
    // client that is gone has left it.
    struct Inbox {
        std::mutex mutex;
        HostThread* thread = nullptr;
        Core* core = nullptr;
        void run(std::function<void(Core*)> fn) {
            std::lock_guard<std::mutex> lock(mutex);
            if (thread) thread->post([core = core, fn = std::move(fn)] { fn(core); });
        }
        void close() {
            std::lock_guard<std::mutex> lock(mutex);
            thread = nullptr;
        }
    };
    static std::mutex& inboxesMutex() {
        static std::mutex m;
        return m;
    }
    static std::map<uintptr_t, std::shared_ptr<Inbox>>& inboxes() {
        static auto* table = new std::map<uintptr_t, std::shared_ptr<Inbox>>();
        return *table;
    }
    static std::shared_ptr<Inbox> inboxOf(void* closure) {
        std::lock_guard<std::mutex> lock(inboxesMutex());
        auto it = inboxes().find(reinterpret_cast<uintptr_t>(closure));
        return it == inboxes().end() ? nullptr : it->second;
    }
    uintptr_t inboxKey = 0;
    void* closure() const { return reinterpret_cast<void*>(inboxKey); }

    static void onMessageCb(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
        std::string subject = natsMsg_GetSubject(msg) ? natsMsg_GetSubject(msg) : "";
        const char* data = natsMsg_GetData(msg);
        int length = natsMsg_GetDataLength(msg);
        std::string bytes =
            data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
        natsMsg_Destroy(msg);
        if (auto in = inboxOf(closure))
            in->run([subject = std::move(subject), bytes = std::move(bytes)](Core* c) {
                c->receive(subject, bytes);
            });
    }
    static void onConnectedCb(natsConnection*, void* closure) {
        if (auto in = inboxOf(closure)) in->run([](Core* c) { c->onConnected(); });
    }
    static void onDisconnectedCb(natsConnection*, void* closure) {
        if (auto in = inboxOf(closure)) in->run([](Core* c) { c->onDisconnected(); });
    }
    static void onErrorCb(natsConnection*, natsSubscription*, natsStatus err, void*) {
        eng::log("cpp ##### DesktopHost rooms: NATS reports %s", natsStatus_GetText(err));
    }

    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::unique_ptr<HostThread> thread;

    // ---- rooms' thread only (and the destructor once that thread stopped) ----
    natsConnection* nc = nullptr;
    natsSubscription* inboxSub = nullptr;
    natsSubscription* inviteSub = nullptr;
    natsSubscription* matchSub = nullptr;

    Mode mode = Mode::IDLE;
    // The room the game was told it joined, until the game leaves it.
    std::string room;
    bool roomJoined = false;
    // The peer of the room that started.
    std::string peer;
    bool peerLive = false;
    uint64_t sentSeq = 0;
    uint64_t heardSeq = 0;
    Clock::time_point lastHeard{};
    Clock::time_point lastBeat{};
    // Quick match: this client's open seek (its room id) or the one offer it made.
    std::string askRoom;
    std::string offerRoom;
    std::string offerPeer;
    uint64_t handshake = 0;  // numbers the open hand-shake, for its timeout
    int selfBounces = 0;
    static constexpr int kSelfBounces = 4;
    // Inviting: the invited name's subject. Joining: the accepted invitation's inviter.
    std::string inviteTo;
    Clock::time_point lastInvite{};
    std::string joinInviter;
    // Invitations to this player, by room id.
    struct Invitation {
        std::string from;
        Clock::time_point lastSeen;
    };
    std::map<std::string, Invitation> invitations;
    static constexpr size_t kMaxInvitations = 16;
    bool staleLogged = false;

    mutable std::mutex shownMutex;
    std::string shownRoom;  // roomId() for other threads

    void post(std::function<void()> task, milliseconds delay = milliseconds(0)) {
        if (thread) thread->post(std::move(task), delay);
    }
    void setRoom(const std::string& r) {
        room = r;
        std::lock_guard<std::mutex> lock(shownMutex);
        shownRoom = r;
    }
    milliseconds tickInterval() const {
        auto t = std::min(opt.beatInterval, opt.inviteRepeat) / 4;
        return std::clamp(t, milliseconds(10), milliseconds(250));
    }

    // ---- start and end ----

    void start() {
        {
            std::lock_guard<std::mutex> lock(inboxesMutex());
            static uintptr_t next = 1;
            inboxKey = next++;
            inboxes()[inboxKey] = inbox;
        }
        thread = std::make_unique<HostThread>();
        {
            std::lock_guard<std::mutex> lock(inbox->mutex);
            inbox->thread = thread.get();
            inbox->core = this;
        }
        post([this] { connect(); });
        post([this] { tick(); }, tickInterval());
    }

    void stop() {
        if (!thread) return;
        // A peer hears that this program goes, rather than waiting for its silence.
        std::promise<void> said;
        auto done = said.get_future();
        post([this, &said] {
            if (mode == Mode::ROOM && peerLive) publish(subjects.room(peer, room), wire::Kind::BYE, room);
            if (mode == Mode::INVITING) publish(inviteTo, wire::Kind::WITHDRAW, room);
            if (nc) natsConnection_FlushTimeout(nc, 500);
            said.set_value();
        });
        done.wait_for(std::chrono::seconds(2));
        inbox->close();
        thread.reset();
        for (natsSubscription** s : {&matchSub, &inviteSub, &inboxSub}) {
            if (*s) natsSubscription_Destroy(*s);
            *s = nullptr;
        }
        if (nc) {
            natsConnection_Close(nc);
            natsConnection_Destroy(nc);
            nc = nullptr;
        }
        std::lock_guard<std::mutex> lock(inboxesMutex());
        inboxes().erase(inboxKey);
    }

    void connect() {
        if (opt.url.empty()) {
            eng::log("cpp DesktopHost rooms: no NATS server set; no online play");
            return;
        }
        natsOptions* o = nullptr;
        natsStatus s = natsOptions_Create(&o);
        if (s == NATS_OK) s = natsOptions_SetURL(o, opt.url.c_str());
        if (s == NATS_OK && !opt.user.empty())
            s = natsOptions_SetUserInfo(o, opt.user.c_str(), opt.password.c_str());
        if (s == NATS_OK && !opt.token.empty()) s = natsOptions_SetToken(o, opt.token.c_str());
        if (s == NATS_OK) s = natsOptions_SetName(o, "tarvolin");
        if (s == NATS_OK) s = natsOptions_SetTimeout(o, opt.connectTimeout.count());
        if (s == NATS_OK) s = natsOptions_SetAllowReconnect(o, true);
        if (s == NATS_OK) s = natsOptions_SetMaxReconnect(o, -1);
        if (s == NATS_OK) s = natsOptions_SetReconnectWait(o, opt.reconnectWait.count());
        if (s == NATS_OK) s = natsOptions_SetReconnectBufSize(o, 64 * 1024);
        // A server that stops answering (a lost network) is noticed in seconds.
        if (s == NATS_OK) s = natsOptions_SetPingInterval(o, 2000);
        if (s == NATS_OK) s = natsOptions_SetMaxPingsOut(o, 2);
        if (s == NATS_OK) s = natsOptions_SetMaxPendingMsgs(o, 1024);
        // A move reaches the peer at once rather than with the next flush.
        if (s == NATS_OK) s = natsOptions_SetSendAsap(o, true);
        if (s == NATS_OK) s = natsOptions_SetDisconnectedCB(o, onDisconnectedCb, closure());
        if (s == NATS_OK) s = natsOptions_SetReconnectedCB(o, onConnectedCb, closure());
        if (s == NATS_OK) s = natsOptions_SetErrorHandler(o, onErrorCb, closure());
        if (s == NATS_OK) s = natsOptions_SetRetryOnFailedConnect(o, true, onConnectedCb, closure());
        if (s != NATS_OK) {
            eng::log("cpp ##### DesktopHost rooms: cannot use the server setting %s (%s); no online rooms",
                     wire::loggableUrl(opt.url).c_str(), natsStatus_GetText(s));
            if (o) natsOptions_Destroy(o);
            return;
        }
        s = natsConnection_Connect(&nc, o);
        natsOptions_Destroy(o);
        if (s == NATS_OK) {
            onConnected();
        } else if (s == NATS_NOT_YET_CONNECTED) {
            eng::log(
                "cpp ##### DesktopHost rooms: no connection to the NATS server at %s (none there, or it "
                "refused the credentials); online play waits for it",
                wire::loggableUrl(opt.url).c_str());
        } else {
            eng::log("cpp ##### DesktopHost rooms: cannot connect to %s (%s); no online rooms",
                     wire::loggableUrl(opt.url).c_str(), natsStatus_GetText(s));
            nc = nullptr;
            return;
        }
        // Subscriptions made before the first connection are sent once it comes.
        auto sub = [&](natsSubscription*& into, const std::string& subject) {
            natsStatus r = natsConnection_Subscribe(&into, nc, subject.c_str(), onMessageCb, closure());
            if (r == NATS_OK) natsSubscription_SetPendingLimits(into, 1024, 1024 * 1024);
            if (r != NATS_OK) {
                eng::log("cpp ##### DesktopHost rooms: cannot subscribe (%s)", natsStatus_GetText(r));
                into = nullptr;
            }
        };
        // All traffic addressed to this client on one subscription, so it
        // arrives in the order each sender sent it.
        sub(inboxSub, subjects.inbox(id));
        sub(inviteSub, inviteSubject);
    }

    void onConnected() {
        if (!connected.exchange(true))
            eng::log("cpp DesktopHost rooms: connected to %s as %s", wire::loggableUrl(opt.url).c_str(),
                     name.c_str());
    }

    void onDisconnected() {
        if (!connected.exchange(false)) return;
        eng::log("cpp ##### DesktopHost rooms: lost the NATS server at %s",
                 wire::loggableUrl(opt.url).c_str());
        // Whatever was under way is lost with the server; the room record stays
        // until the game leaves it, so that its leave still comes.
        bool busy = mode != Mode::IDLE;
        stopSeeking();
        mode = Mode::IDLE;
        peerLive = false;
        askRoom.clear();
        offerRoom.clear();
        dropInvitations();
        if (busy) events->roomDisconnected();
    }

    bool publish(const std::string& subject, wire::Kind kind, const std::string& ref, uint64_t num = 0,
                 const std::string& body = std::string()) {
        if (!nc || !connected) return false;
        std::string data = wire::encode({kind, id, ref, num, body});
        natsStatus s =
            natsConnection_Publish(nc, subject.c_str(), data.data(), static_cast<int>(data.size()));
        if (s != NATS_OK) {
            eng::log("cpp ##### DesktopHost rooms: cannot send %s (%s)", wire::kindName(kind),
                     natsStatus_GetText(s));
            return false;
        }
        return true;
    }

    // ---- the game's calls ----

    bool refuseWithoutServer(const char* what) {
        if (connected) return false;
        eng::log("cpp ##### DesktopHost rooms %s: no connection to a NATS server at %s", what,
                 wire::loggableUrl(opt.url).c_str());
        events->roomDisconnected();
        return true;
    }

    // Ends what is under way before something new starts: the old room's
    // leave comes before the new room's join.
    void leaveAny() {
        if (mode != Mode::IDLE || roomJoined) leave();
    }

    void startQuickGame() {
        leaveAny();
        if (refuseWithoutServer("MultiStartGame")) return;
        natsStatus s = natsConnection_QueueSubscribe(&matchSub, nc, matchSubject.c_str(),
                                                     matchSubject.c_str(), onMessageCb, closure());
        if (s != NATS_OK) {
            eng::log("cpp ##### DesktopHost rooms MultiStartGame: cannot join the match (%s)",
                     natsStatus_GetText(s));
            matchSub = nullptr;
            events->roomDisconnected();
            return;
        }
        mode = Mode::SEEKING;
        ask(handshake);
    }

    void invite(const std::string& who) {
        leaveAny();
        if (refuseWithoutServer("MultiInvitePlayers")) return;
        if (!wire::isAcceptableName(who)) {
            eng::log("cpp ##### DesktopHost rooms MultiInvitePlayers: not a player name");
            events->cancelGame();
            return;
        }
        mode = Mode::INVITING;
        setRoom(wire::newId());
        roomJoined = true;
        inviteTo = subjects.invite(who);
        eng::log("cpp DesktopHost rooms: inviting %s", who.c_str());
        events->joinedRoom(room);
        publish(inviteTo, wire::Kind::INVITE, room, 0, name);
        lastInvite = Clock::now();
    }

    void accept(const std::string& roomId) {
        leaveAny();
        if (refuseWithoutServer("MultiInvitationAccepted")) return;
        auto it = invitations.find(roomId);
        if (it == invitations.end()) {
            eng::log("cpp ##### DesktopHost rooms MultiInvitationAccepted: the invitation is gone");
            events->cancelGame();
            return;
        }
        joinInviter = it->second.from;
        invitations.erase(it);
        mode = Mode::JOINING;
        askRoom = roomId;  // the room this client waits to be let into
        uint64_t gen = ++handshake;
        publish(subjects.control(joinInviter), wire::Kind::ACCEPT, roomId, 0, name);
        post(
            [this, gen] {
                if (mode != Mode::JOINING || handshake != gen) return;
                eng::log("cpp ##### DesktopHost rooms: the inviter did not answer");
                mode = Mode::IDLE;
                askRoom.clear();
                events->cancelGame();
            },
            opt.answerTimeout);
    }

    void send(const std::string& text) {
        if (mode != Mode::ROOM || !peerLive) {
            eng::log("cpp ##### DesktopHost rooms MultiSendMessage: no peer to send to");
            return;
        }
        if (text.size() > wire::kMaxText) {
            eng::log("cpp ##### DesktopHost rooms MultiSendMessage: refused %zu bytes (at most %zu)",
                     text.size(), wire::kMaxText);
            return;
        }
        publish(subjects.room(peer, room), wire::Kind::MSG, room, ++sentSeq, text);
        lastBeat = Clock::now();
    }

    void leave() {
        switch (mode) {
            case Mode::SEEKING:
                stopSeeking();
                break;
            case Mode::INVITING:
                publish(inviteTo, wire::Kind::WITHDRAW, room);
                break;
            case Mode::ROOM:
                if (peerLive) publish(subjects.room(peer, room), wire::Kind::BYE, room);
                break;
            case Mode::JOINING:
            case Mode::IDLE:
                break;
        }
        mode = Mode::IDLE;
        peerLive = false;
        askRoom.clear();
        offerRoom.clear();
        ++handshake;
        if (roomJoined) {
            roomJoined = false;
            events->leftRoom(room);
        }
        setRoom("");
    }

    // ---- quick match ----

    void ask(uint64_t gen) {
        if (mode != Mode::SEEKING || gen != handshake) return;
        if (!askRoom.empty() || !offerRoom.empty()) return;  // a hand-shake is open
        askRoom = wire::newId();
        selfBounces = 0;
        uint64_t mine = ++handshake;
        publish(matchSubject, wire::Kind::SEEK, askRoom);
        post(
            [this, mine] {
                if (mode != Mode::SEEKING || handshake != mine || askRoom.empty()) return;
                askRoom.clear();  // nobody answered: ask again
                askLater(jitter(20, 120));
            },
            // A seek now and then finds no one (its member just left the
            // group): asking again soon costs less than a long wait.
            opt.answerTimeout / 3);
    }

    void askLater(milliseconds delay) {
        uint64_t gen = ++handshake;
        post([this, gen] { ask(gen); }, delay);
    }

    void stopSeeking() {
        if (matchSub) {
            natsSubscription_Unsubscribe(matchSub);
            natsSubscription_Destroy(matchSub);
            matchSub = nullptr;
        }
    }

    void onSeek(const wire::Envelope& e) {
        if (e.kind != wire::Kind::SEEK) return;
        if (e.from == id) {
            // The server gave this client its own seek: ask again at once, a
            // few times, so that another member of the group gets it; alone
            // in the group, wait a little before the next round.
            if (mode == Mode::SEEKING && e.ref == askRoom && ++selfBounces <= kSelfBounces) {
                publish(matchSubject, wire::Kind::SEEK, askRoom);
            } else if (mode == Mode::SEEKING && e.ref == askRoom) {
                askRoom.clear();
                askLater(jitter(200, 600));
            }
            return;
        }
        // Two who ask at the same moment would only decline each other: the
        // one with the higher id gives up its own seek and answers instead
        // (an offer for the seek it gave up is then declined).
        if (mode == Mode::SEEKING && !askRoom.empty() && offerRoom.empty() && e.from < id) askRoom.clear();
        bool free = mode == Mode::SEEKING && askRoom.empty() && offerRoom.empty();
        if (!free) {
            publish(subjects.control(e.from), wire::Kind::DECLINE, e.ref);
            return;
        }
        offerRoom = e.ref;
        offerPeer = e.from;
        uint64_t mine = ++handshake;
        publish(subjects.control(e.from), wire::Kind::OFFER, e.ref, 0, name);
        post(
            [this, mine] {
                if (mode != Mode::SEEKING || handshake != mine || offerRoom.empty()) return;
                offerRoom.clear();  // never confirmed: wait for the next one
                askLater(jitter(20, 120));
            },
            opt.answerTimeout);
    }

    void startRoom(const std::string& roomId, const std::string& peerId, const std::string& peerName,
                   bool announceJoin) {
        stopSeeking();
        mode = Mode::ROOM;
        setRoom(roomId);
        roomJoined = true;
        peer = peerId;
        peerLive = true;
        sentSeq = heardSeq = 0;
        lastHeard = lastBeat = Clock::now();
        askRoom.clear();
        offerRoom.clear();
        ++handshake;
        staleLogged = false;
        eng::log("cpp DesktopHost rooms: in a room with %s", peerName.c_str());
        if (announceJoin) events->joinedRoom(roomId);
        events->startGame(roomId);
        events->loadUserName(false, peerName);
        std::vector<int32_t> picture = pictureOfName(peerName);
        events->loadUserImage(false, picture.data(), static_cast<int64_t>(picture.size()), kPictureSide,
                              kPictureSide);
    }

    // ---- traffic ----

    void receive(const std::string& subject, const std::string& bytes) {
        const std::string current = room.empty() ? std::string() : subjects.room(id, room);
        // Only the peer knows the room's subject: what comes on it is the peer's.
        bool fromPeer = mode == Mode::ROOM && peerLive && subject == current;
        wire::Envelope e;
        const char* why = nullptr;
        if (!wire::decode(bytes.data(), bytes.size(), e, why)) {
            if (fromPeer) {
                eng::log("cpp ##### DesktopHost rooms: refused a message of the peer (%s, %zu bytes)", why,
                         bytes.size());
                endPeer();
            } else {
                eng::log("cpp ##### DesktopHost rooms: dropped a message (%s, %zu bytes)", why, bytes.size());
            }
            return;
        }
        if (subject == matchSubject) {
            onSeek(e);
        } else if (subject == controlSubject) {
            onControl(e);
        } else if (subject == inviteSubject) {
            onInvitation(e);
        } else if (fromPeer) {
            onRoomTraffic(e);
        } else if (!staleLogged) {
            // Late traffic of a room left behind.
            staleLogged = true;
            eng::log("cpp DesktopHost rooms: dropped a message of another room");
        }
    }

    void onRoomTraffic(const wire::Envelope& e) {
        const char* bad = nullptr;
        if (e.from != peer || e.ref != room) {
            bad = "not from the peer";
        } else if (e.kind == wire::Kind::MSG) {
            if (e.num != heardSeq + 1)
                bad = "out of order";
            else if (e.body.size() > wire::kMaxText)
                bad = "text too long";
        } else if (e.kind != wire::Kind::BEAT && e.kind != wire::Kind::BYE) {
            bad = "no place in a room";
        }
        if (bad) {
            eng::log("cpp ##### DesktopHost rooms: refused a %s message of the peer (%s)",
                     wire::kindName(e.kind), bad);
            endPeer();
            return;
        }
        lastHeard = Clock::now();
        if (e.kind == wire::Kind::MSG) {
            heardSeq = e.num;
            events->messageReceived(e.body);
        } else if (e.kind == wire::Kind::BYE) {
            eng::log("cpp DesktopHost rooms: the peer left");
            peerLive = false;
            events->peerLeft(room);
        }
    }

    // The peer is gone for this client: it hears so, and the game sees it leave.
    void endPeer() {
        if (mode != Mode::ROOM || !peerLive) return;
        publish(subjects.room(peer, room), wire::Kind::BYE, room);
        peerLive = false;
        events->peerLeft(room);
    }

    void onControl(const wire::Envelope& e) {
        using K = wire::Kind;
        auto answer = [&](K kind) { publish(subjects.control(e.from), kind, e.ref); };
        // A hand-shake that started a room on the other side only: that side hears the peer leave.
        auto byeToSender = [&] { publish(subjects.room(e.from, e.ref), K::BYE, e.ref); };
        switch (e.kind) {
            case K::OFFER:
                if (mode == Mode::SEEKING && !askRoom.empty() && e.ref == askRoom) {
                    if (!wire::isAcceptableName(e.body)) {
                        eng::log("cpp ##### DesktopHost rooms: refused an offer (not a player name)");
                        answer(K::DECLINE);
                        askRoom.clear();
                        askLater(jitter(20, 120));
                        return;
                    }
                    publish(subjects.control(e.from), K::CONFIRM, e.ref, 0, name);
                    startRoom(e.ref, e.from, e.body, true);
                } else {
                    answer(K::DECLINE);
                }
                break;
            case K::CONFIRM:
                if (mode == Mode::SEEKING && !offerRoom.empty() && e.ref == offerRoom &&
                    e.from == offerPeer && wire::isAcceptableName(e.body)) {
                    startRoom(e.ref, e.from, e.body, true);
                } else {
                    byeToSender();
                }
                break;
            case K::DECLINE:
                if (mode != Mode::SEEKING) break;
                if (!askRoom.empty() && e.ref == askRoom) {
                    askRoom.clear();
                    askLater(jitter(10, 80));
                } else if (!offerRoom.empty() && e.ref == offerRoom && e.from == offerPeer) {
                    offerRoom.clear();
                    askLater(jitter(10, 80));
                }
                break;
            case K::ACCEPT:
                if (mode == Mode::INVITING && e.ref == room && wire::isAcceptableName(e.body)) {
                    publish(subjects.control(e.from), K::WELCOME, e.ref, 0, name);
                    publish(inviteTo, K::WITHDRAW, room);
                    startRoom(e.ref, e.from, e.body, false);
                } else {
                    answer(K::REFUSE);
                }
                break;
            case K::WELCOME:
                if (mode == Mode::JOINING && e.ref == askRoom && e.from == joinInviter &&
                    wire::isAcceptableName(e.body)) {
                    startRoom(e.ref, e.from, e.body, true);
                } else {
                    byeToSender();
                }
                break;
            case K::REFUSE:
                if (mode == Mode::JOINING && e.ref == askRoom && e.from == joinInviter) {
                    eng::log("cpp ##### DesktopHost rooms: the invitation was no longer open");
                    mode = Mode::IDLE;
                    askRoom.clear();
                    ++handshake;
                    events->cancelGame();
                }
                break;
            default:
                eng::log("cpp ##### DesktopHost rooms: dropped a %s message out of place",
                         wire::kindName(e.kind));
                break;
        }
    }

    void onInvitation(const wire::Envelope& e) {
        if (e.from == id) return;  // an invitation of this client to a namesake
        auto it = invitations.find(e.ref);
        if (e.kind == wire::Kind::INVITE) {
            if (it != invitations.end()) {
                if (it->second.from == e.from) it->second.lastSeen = Clock::now();
                return;
            }
            if (!wire::isAcceptableName(e.body)) {
                eng::log("cpp ##### DesktopHost rooms: refused an invitation (not a player name)");
                return;
            }
            if (invitations.size() >= kMaxInvitations) {
                eng::log("cpp ##### DesktopHost rooms: refused an invitation (%zu open)", invitations.size());
                return;
            }
            invitations[e.ref] = {e.from, Clock::now()};
            events->invitationReceived(e.ref, e.body);
        } else if (e.kind == wire::Kind::WITHDRAW) {
            if (it == invitations.end() || it->second.from != e.from) return;
            invitations.erase(it);
            events->invitationRemoved(e.ref);
        }
    }

    void dropInvitations() {
        auto gone = std::move(invitations);
        invitations.clear();
        for (auto& [roomId, inv] : gone) events->invitationRemoved(roomId);
    }

    void tick() {
        auto now = Clock::now();
        if (mode == Mode::ROOM && peerLive) {
            if (olderThan(lastHeard, opt.peerTimeout, now)) {
                eng::log("cpp ##### DesktopHost rooms: the peer went silent");
                endPeer();
            } else if (now - lastBeat >= opt.beatInterval) {
                publish(subjects.room(peer, room), wire::Kind::BEAT, room);
                lastBeat = now;
            }
        }
        if (mode == Mode::INVITING && now - lastInvite >= opt.inviteRepeat) {
            publish(inviteTo, wire::Kind::INVITE, room, 0, name);
            lastInvite = now;
        }
        for (auto it = invitations.begin(); it != invitations.end();) {
            if (olderThan(it->second.lastSeen, opt.inviteTimeout, now)) {
                std::string gone = it->first;
                it = invitations.erase(it);
                events->invitationRemoved(gone);
            } else {
                ++it;
            }
        }
        post([this] { tick(); }, tickInterval());
    }
};

// ---- NatsRooms ----

NatsRooms::NatsRooms(RoomOptions options, std::string playerName, std::shared_ptr<RoomEvents> events)
    : core_(std::make_unique<Core>(std::move(options), std::move(playerName),
                                   events ? std::move(events) : hostCallbackRoomEvents())) {
    core_->start();
}

NatsRooms::~NatsRooms() {
    core_->stop();
}

void NatsRooms::close() {
    core_->stop();
    core_->connected = false;
}

void NatsRooms::startQuickGame() {
    core_->post([c = core_.get()] { c->startQuickGame(); });
}
void NatsRooms::invite(const std::string& name) {
    core_->post([c = core_.get(), name] { c->invite(name); });
}
void NatsRooms::acceptInvitation(const std::string& invitationId) {
    core_->post([c = core_.get(), invitationId] { c->accept(invitationId); });
}
void NatsRooms::sendMessage(const std::string& text) {
    core_->post([c = core_.get(), text] { c->send(text); });
}
void NatsRooms::leaveRoom() {
    core_->post([c = core_.get()] { c->leave(); });
}
void NatsRooms::cancelInvite() {
    core_->post([c = core_.get()] { c->events->cancelGame(); });
}
bool NatsRooms::isConnected() const {
    return core_->connected;
}
const std::string& NatsRooms::playerName() const {
    return core_->name;
}
std::string NatsRooms::clientId() const {
    return core_->id;
}
std::string NatsRooms::roomId() const {
    std::lock_guard<std::mutex> lock(core_->shownMutex);
    return core_->shownRoom;
}

}  // namespace desktop_host
