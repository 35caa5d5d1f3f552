// Online rooms on NATS. Everything below runs on the rooms' own thread except
// the libnats callbacks, which only copy what they got and hand it over.
//
// Subscriptions: the lobby's quick-match asks (while matching), hand-shakes
// addressed to this client, invitations addressed to it, and one for the
// room: the peer's relay to this client in that room alone, opened before
// the peer can send on it and with pending limits of its own, so that a
// flood of asks, hand-shakes or invitations from anyone never makes a move
// drop. What waits for the rooms' thread is capped per subscription; a flood
// beyond is dropped at once and counted.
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
// rest. Invitations that arrive during a match wait for its end (a few at
// most). A relayed text carries a sequence number: one that is not the next,
// a message that does not parse, is too big, names another sender than its
// subject or has no place in a room is dropped with a log line.
//
// A peer silent past the timeout is taken as gone only once the server has
// answered this client (a link that broke here is the loss of the server)
// and what the peer sent before that answer has been read. It then hears a
// goodbye that says so: alive after all, it loses the room instead of
// seeing this player leave, and the round counts for one side only.
#include "platform/desktop/host/NatsRooms.h"

#include <nats/nats.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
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
    // The subscriptions, each with its own cap on what waits for the rooms' thread.
    enum Channel : uintptr_t { LOBBY = 0, CONTROL = 1, INVITE = 2, ROOM = 3 };
    static constexpr std::array<const char*, 4> kChannelNames = {"lobby", "hand-shake", "invitation", "room"};
    static constexpr std::array<const char*, 4> kOneOf = {"a lobby", "a hand-shake", "an invitation", "a room"};
    static constexpr std::array<int, 4> kWaitingCaps = {256, 256, 64, 8192};

    Core(RoomOptions o, std::string n, std::shared_ptr<RoomEvents> e)
        : opt(std::move(o)), name(wire::acceptableOwnName(n)), events(std::move(e)) {}

    RoomOptions opt;
    const std::string name;
    // With a user the server vouches for, this client's id is the user name.
    const bool withUser = !opt.user.empty();
    const std::string id = withUser ? opt.user : wire::newId();
    const wire::Subjects subjects{opt.lobby};
    const std::string controlSubject = subjects.toFromAny(id, wire::kControl);
    const std::string inviteAddress = withUser ? id : wire::nameAddress(name);
    const std::string inviteSubject = subjects.toFromAny(inviteAddress, wire::kInvite);
    const std::string matchSubject = subjects.anyMatch();
    const std::string matchGroup = "tarvolin.v1." + subjects.lobby() + ".match";
    std::shared_ptr<RoomEvents> events;
    std::atomic<bool> connected{false};

    // ---- hand-over from libnats's threads ----
    //
    // libnats may call back after a connection is destroyed (its closed
    // callback comes last, on a thread of its own). Callbacks therefore carry
    // a number, not a pointer, and find the rooms' thread through a table; a
    // client that is gone has left it. The number's two low bits name the
    // subscription.
    struct Inbox {
        std::mutex mutex;
        HostThread* thread = nullptr;
        Core* core = nullptr;
        std::array<std::atomic<int>, 4> waiting{};
        std::array<std::atomic<uint64_t>, 4> dropped{};
        void run(std::function<void(Core*)> fn) {
            std::lock_guard<std::mutex> lock(mutex);
            if (thread) thread->post([core = core, fn = std::move(fn)] { fn(core); });
        }
        // A message may wait for the rooms' thread while its channel is under its cap.
        bool admit(Channel ch) {
            if (waiting[ch].fetch_add(1) < kWaitingCaps[ch]) return true;
            waiting[ch].fetch_sub(1);
            dropped[ch].fetch_add(1);
            return false;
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
        auto it = inboxes().find(reinterpret_cast<uintptr_t>(closure) >> 2);
        return it == inboxes().end() ? nullptr : it->second;
    }
    uintptr_t inboxKey = 0;
    void* closure(Channel ch = LOBBY) const { return reinterpret_cast<void*>((inboxKey << 2) | ch); }

    static void onMessageCb(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
        const auto ch = static_cast<Channel>(reinterpret_cast<uintptr_t>(closure) & 3);
        auto in = inboxOf(closure);
        if (!in || !in->admit(ch)) {
            natsMsg_Destroy(msg);
            return;
        }
        std::string subject = natsMsg_GetSubject(msg) ? natsMsg_GetSubject(msg) : "";
        const char* data = natsMsg_GetData(msg);
        int length = natsMsg_GetDataLength(msg);
        std::string bytes =
            data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
        natsMsg_Destroy(msg);
        in->run([ch, subject = std::move(subject), bytes = std::move(bytes)](Core* c) {
            c->inbox->waiting[ch].fetch_sub(1);
            c->receive(ch, subject, bytes);
        });
    }
    static void onConnectedCb(natsConnection*, void* closure) {
        if (auto in = inboxOf(closure)) in->run([](Core* c) { c->onConnected(); });
    }
    static void onDisconnectedCb(natsConnection*, void* closure) {
        if (auto in = inboxOf(closure)) in->run([](Core* c) { c->onDisconnected(); });
    }
    static void onErrorCb(natsConnection* nc, natsSubscription*, natsStatus err, void*) {
        // A few a second: a flood makes libnats report each slow moment.
        static std::atomic<int64_t> second{0};
        static std::atomic<int> inSecond{0};
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
        if (second.exchange(now) != now) inSecond = 0;
        if (++inSecond > 5) return;
        // The server's own words say what it refused (a permission, say).
        const char* text = nullptr;
        if (nc && natsConnection_GetLastError(nc, &text) == err && text && *text)
            eng::log("cpp ##### DesktopHost rooms: NATS reports %s", text);
        else
            eng::log("cpp ##### DesktopHost rooms: NATS reports %s", natsStatus_GetText(err));
    }

    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::unique_ptr<HostThread> thread;
    // The rooms' thread did not answer the close in time and was left to end
    // by itself; this object then stays until the process ends.
    bool abandoned = false;

    // ---- rooms' thread only (and the destructor once that thread stopped) ----
    natsConnection* nc = nullptr;
    natsSubscription* controlSub = nullptr;
    natsSubscription* inviteSub = nullptr;
    natsSubscription* matchSub = nullptr;
    // The relay of one peer in one room (also while the room is being set up).
    natsSubscription* roomSub = nullptr;
    // Subscriptions already unsubscribed, kept until the connection is
    // closed: the client library's reader thread may still hold one it
    // found a moment before, so it is freed only once that thread is gone.
    std::vector<natsSubscription*> retired;
    std::string roomSubPeer;
    std::string roomSubRoom;
    // Texts of that peer that came before its hand-shake answer made the room.
    std::vector<wire::Envelope> early;
    static constexpr size_t kMaxEarly = 64;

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
    bool silenceCheck = false;
    // Quick match: this client's open seek (its room id) or the one offer it made.
    std::string askRoom;
    std::string offerRoom;
    std::string offerPeer;
    // Askers who left an offer of this client unanswered; their asks are not
    // answered for a while, so that a flood of asks cannot keep this client
    // busy offering.
    std::map<std::string, Clock::time_point> unanswered;
    static constexpr size_t kMaxUnanswered = 256;
    static constexpr std::chrono::seconds kUnansweredFor{10};
    uint64_t handshake = 0;  // numbers the open hand-shake, for its timeout
    int selfBounces = 0;
    static constexpr int kSelfBounces = 4;
    // Inviting: the invited client's invitation subject. Joining: the accepted invitation's inviter.
    std::string inviteTo;
    Clock::time_point lastInvite{};
    std::string joinInviter;
    // Invitations to this player, by room id: the ones the game was shown,
    // and the ones that wait for the end of a match.
    struct Invitation {
        std::string from;
        std::string name;
        Clock::time_point lastSeen;
    };
    std::map<std::string, Invitation> invitations;
    std::map<std::string, Invitation> waitingInvitations;
    static constexpr size_t kMaxInvitations = 16;
    static constexpr size_t kMaxWaitingInvitations = 4;
    bool staleLogged = false;
    // Refusals are logged one by one up to a few a second; a flood is summed up.
    Clock::time_point logWindow{};
    int logsInWindow = 0;
    uint64_t unlogged = 0;
    static constexpr int kLogsPerSecond = 20;

    mutable std::mutex shownMutex;
    std::string shownRoom;  // roomId() for other threads

    // At the program's end: the longest wait for the goodbye's flush, and
    // for the rooms' thread as a whole.
    static constexpr milliseconds kExitFlush{8};
    static constexpr milliseconds kExitWait{15};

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

    bool mayLog() {
        auto now = Clock::now();
        if (now - logWindow > std::chrono::seconds(1)) {
            logWindow = now;
            logsInWindow = 0;
        }
        if (++logsInWindow <= kLogsPerSecond) return true;
        ++unlogged;
        return false;
    }
    // A message that changes nothing, with what it was and why.
    void refused(Channel ch, const std::string& from, const char* why) {
        if (mayLog())
            eng::log("cpp ##### DesktopHost rooms: dropped %s message from %.64s (%s)", kOneOf[ch], from.c_str(),
                     why);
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
        // A peer hears that this program goes, rather than waiting for its
        // silence; only a live connection is flushed, and only briefly.
        auto said = std::make_shared<std::promise<const char*>>();
        auto done = said->get_future();
        thread->postFirst([this, said] {
            const char* how = "no connection: nothing to flush";
            if (nc && connected) {
                if (mode == Mode::ROOM && peerLive) publish(subjects.to(id, peer, room), wire::Kind::BYE, room);
                if (mode == Mode::INVITING) publish(inviteTo, wire::Kind::WITHDRAW, room);
                natsConnection_FlushTimeout(nc, kExitFlush.count());
                how = "goodbye flushed";
            }
            said->set_value(how);
        });
        const bool answered = done.wait_for(kExitWait) == std::future_status::ready;
        inbox->close();
        {
            std::lock_guard<std::mutex> lock(inboxesMutex());
            inboxes().erase(inboxKey);
        }
        if (!answered) {
            eng::log("cpp ##### DesktopHost rooms: closed without waiting for the rooms' thread (it is busy)");
            thread->abandon();
            (void)thread.release();
            abandoned = true;
            return;
        }
        eng::log("cpp DesktopHost rooms: closed (%s)", done.get());
        thread.reset();
        // Closing joins the client library's threads; only then can no
        // message be on its way to a subscription that is freed.
        if (nc) natsConnection_Close(nc);
        for (natsSubscription** s : {&matchSub, &inviteSub, &controlSub, &roomSub}) {
            if (*s) natsSubscription_Destroy(*s);
            *s = nullptr;
        }
        for (natsSubscription* s : retired) natsSubscription_Destroy(s);
        retired.clear();
        if (nc) {
            natsConnection_Destroy(nc);
            nc = nullptr;
        }
    }

    void connect() {
        if (opt.url.empty()) {
            eng::log("cpp DesktopHost rooms: no NATS server set; no online play");
            return;
        }
        if (withUser && !wire::isClientId(opt.user)) {
            eng::log(
                "cpp ##### DesktopHost rooms: a NATS user name of 1 to 64 lower-case letters, digits, '-' or '_' "
                "names a player on the wire, and this one does not; no online rooms");
            return;
        }
        const bool tls = !opt.caFile.empty() || opt.url.rfind("tls://", 0) == 0;
        natsOptions* o = nullptr;
        natsStatus s = natsOptions_Create(&o);
        if (s == NATS_OK) s = natsOptions_SetURL(o, opt.url.c_str());
        if (s == NATS_OK && withUser) s = natsOptions_SetUserInfo(o, opt.user.c_str(), opt.password.c_str());
        if (s == NATS_OK && !opt.token.empty()) s = natsOptions_SetToken(o, opt.token.c_str());
        // Replies, if ever asked for, come to an inbox the server lets only this user read.
        if (s == NATS_OK && withUser) s = natsOptions_SetCustomInboxPrefix(o, ("_INBOX." + opt.user).c_str());
        if (s == NATS_OK && tls) s = natsOptions_SetSecure(o, true);
        if (s == NATS_OK && tls) {
            // The server's certificate is checked, its name included; without a
            // file of our own, against the system's authorities.
            static const char* kSystemAuthorities = "/etc/ssl/certs/ca-certificates.crt";
            struct stat st{};
            std::string file = opt.caFile.empty() && stat(kSystemAuthorities, &st) == 0 ? kSystemAuthorities
                                                                                          : opt.caFile;
            if (!file.empty()) s = natsOptions_LoadCATrustedCertificates(o, file.c_str());
            if (s != NATS_OK) {
                eng::log("cpp ##### DesktopHost rooms: cannot use the certificate file %s (%s); no online rooms",
                         file.c_str(), natsStatus_GetText(s));
                natsOptions_Destroy(o);
                return;
            }
        }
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
        subscribe(controlSub, controlSubject, CONTROL);
        subscribe(inviteSub, inviteSubject, INVITE);
    }

    bool subscribe(natsSubscription*& into, const std::string& subject, Channel ch) {
        natsStatus r = natsConnection_Subscribe(&into, nc, subject.c_str(), onMessageCb, closure(ch));
        if (r == NATS_OK) {
            // The room's own subscription holds far more than any honest peer sends.
            if (ch == ROOM)
                natsSubscription_SetPendingLimits(into, 65536, 64 * 1024 * 1024);
            else
                natsSubscription_SetPendingLimits(into, 1024, 1024 * 1024);
            return true;
        }
        eng::log("cpp ##### DesktopHost rooms: cannot subscribe (%s)", natsStatus_GetText(r));
        into = nullptr;
        return false;
    }
    void unsubscribe(natsSubscription*& sub) {
        if (!sub) return;
        natsSubscription_Unsubscribe(sub);
        retired.push_back(sub);
        sub = nullptr;
    }

    // The relay of one peer to this client in one room, opened before that
    // peer can send on it.
    void openRoomSub(const std::string& peerId, const std::string& roomId) {
        if (roomSub && roomSubPeer == peerId && roomSubRoom == roomId) return;
        closeRoomSub();
        if (!nc || !subscribe(roomSub, subjects.to(peerId, id, roomId), ROOM)) return;
        roomSubPeer = peerId;
        roomSubRoom = roomId;
    }
    void closeRoomSub() {
        unsubscribe(roomSub);
        roomSubPeer.clear();
        roomSubRoom.clear();
        early.clear();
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
        closeRoomSub();
        mode = Mode::IDLE;
        peerLive = false;
        askRoom.clear();
        offerRoom.clear();
        waitingInvitations.clear();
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
    // To one client: a hand-shake, or a room's relay.
    bool publishTo(const std::string& to, const std::string& tail, wire::Kind kind, const std::string& ref,
                   uint64_t num = 0, const std::string& body = std::string()) {
        return publish(subjects.to(id, to, tail), kind, ref, num, body);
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
        natsStatus s = natsConnection_QueueSubscribe(&matchSub, nc, matchSubject.c_str(), matchGroup.c_str(),
                                                     onMessageCb, closure(LOBBY));
        if (s == NATS_OK) natsSubscription_SetPendingLimits(matchSub, 1024, 1024 * 1024);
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

    void invite(const std::string& typed) {
        leaveAny();
        if (refuseWithoutServer("MultiInvitePlayers")) return;
        // With users the invitation goes to the friend's user name (lower
        // case, whatever was typed), which only that user can read; without,
        // to the player name.
        std::string who = typed;
        if (withUser)
            for (char& c : who)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (withUser ? !wire::isClientId(who) : !wire::isAcceptableName(who)) {
            eng::log(withUser ? "cpp ##### DesktopHost rooms MultiInvitePlayers: not a user name"
                              : "cpp ##### DesktopHost rooms MultiInvitePlayers: not a player name");
            events->cancelGame();
            return;
        }
        mode = Mode::INVITING;
        setRoom(wire::newId());
        roomJoined = true;
        inviteTo = subjects.to(id, withUser ? who : wire::nameAddress(who), wire::kInvite);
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
        openRoomSub(joinInviter, roomId);
        publishTo(joinInviter, wire::kControl, wire::Kind::ACCEPT, roomId, 0, name);
        post(
            [this, gen] {
                if (mode != Mode::JOINING || handshake != gen) return;
                eng::log("cpp ##### DesktopHost rooms: the inviter did not answer");
                mode = Mode::IDLE;
                askRoom.clear();
                closeRoomSub();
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
        publishTo(peer, room, wire::Kind::MSG, room, ++sentSeq, text);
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
                if (peerLive) publishTo(peer, room, wire::Kind::BYE, room);
                break;
            case Mode::JOINING:
            case Mode::IDLE:
                break;
        }
        const bool wasInRoom = mode == Mode::ROOM;
        mode = Mode::IDLE;
        peerLive = false;
        askRoom.clear();
        offerRoom.clear();
        closeRoomSub();
        ++handshake;
        if (roomJoined) {
            roomJoined = false;
            events->leftRoom(room);
        }
        setRoom("");
        if (wasInRoom) showWaitingInvitations();
    }

    // ---- quick match ----

    void ask(uint64_t gen) {
        if (mode != Mode::SEEKING || gen != handshake) return;
        if (!askRoom.empty() || !offerRoom.empty()) return;  // a hand-shake is open
        askRoom = wire::newId();
        selfBounces = 0;
        uint64_t mine = ++handshake;
        publish(subjects.match(id), wire::Kind::SEEK, askRoom);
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
        unsubscribe(matchSub);
    }

    // The offer this client made is over: its room's subscription goes with it.
    void dropOffer() {
        offerRoom.clear();
        if (mode != Mode::ROOM) closeRoomSub();
    }

    void onSeek(const wire::Envelope& e) {
        if (e.kind != wire::Kind::SEEK) {
            refused(LOBBY, e.from, "not an ask");
            return;
        }
        if (e.from == id) {
            // The server gave this client its own seek: ask again at once, a
            // few times, so that another member of the group gets it; alone
            // in the group, wait a little before the next round.
            if (mode == Mode::SEEKING && e.ref == askRoom && ++selfBounces <= kSelfBounces) {
                publish(subjects.match(id), wire::Kind::SEEK, askRoom);
            } else if (mode == Mode::SEEKING && e.ref == askRoom) {
                askRoom.clear();
                askLater(jitter(200, 600));
            }
            return;
        }
        // Two who ask at the same moment would only decline each other: the
        // one with the higher id gives up its own seek and answers instead
        // (an offer for the seek it gave up is then declined).
        if (auto it = unanswered.find(e.from); it != unanswered.end()) {
            if (!olderThan(it->second, kUnansweredFor, Clock::now())) return;
            unanswered.erase(it);
        }
        if (mode == Mode::SEEKING && !askRoom.empty() && offerRoom.empty() && e.from < id) askRoom.clear();
        bool free = mode == Mode::SEEKING && askRoom.empty() && offerRoom.empty();
        if (!free) {
            publishTo(e.from, wire::kControl, wire::Kind::DECLINE, e.ref);
            return;
        }
        offerRoom = e.ref;
        offerPeer = e.from;
        uint64_t mine = ++handshake;
        openRoomSub(e.from, e.ref);
        publishTo(e.from, wire::kControl, wire::Kind::OFFER, e.ref, 0, name);
        post(
            [this, mine] {
                if (mode != Mode::SEEKING || handshake != mine || offerRoom.empty()) return;
                if (unanswered.size() < kMaxUnanswered) unanswered[offerPeer] = Clock::now();
                dropOffer();  // never confirmed: wait for the next one
                askLater(jitter(20, 120));
            },
            opt.answerTimeout);
    }

    void startRoom(const std::string& roomId, const std::string& peerId, const std::string& peerName,
                   bool announceJoin) {
        stopSeeking();
        openRoomSub(peerId, roomId);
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
        silenceCheck = false;
        eng::log("cpp DesktopHost rooms: in a room with %s", peerName.c_str());
        if (announceJoin) events->joinedRoom(roomId);
        events->startGame(roomId);
        events->loadUserName(false, peerName);
        std::vector<int32_t> picture = pictureOfName(peerName);
        events->loadUserImage(false, picture.data(), static_cast<int64_t>(picture.size()), kPictureSide,
                              kPictureSide);
        // The peer's first texts may have come before its answer did.
        auto first = std::move(early);
        early.clear();
        for (const wire::Envelope& e : first)
            if (mode == Mode::ROOM && peerLive && room == roomId) onRoomTraffic(e);
    }

    // ---- traffic ----

    void receive(Channel ch, const std::string& subject, const std::string& bytes) {
        wire::Route route;
        if (!subjects.parse(subject, route)) {
            refused(ch, "?", "not a subject of this lobby");
            return;
        }
        wire::Envelope e;
        const char* why = nullptr;
        if (!wire::decode(bytes.data(), bytes.size(), e, why)) {
            refused(ch, route.from, why);
            return;
        }
        if (e.from != route.from) {
            refused(ch, route.from, "another sender than its subject's");
            return;
        }
        switch (ch) {
            case LOBBY:
                onSeek(e);
                break;
            case CONTROL:
                onControl(e);
                break;
            case INVITE:
                onInvitation(e);
                break;
            case ROOM:
                if (mode == Mode::ROOM && peerLive && route.from == peer && route.tail == room) {
                    onRoomTraffic(e);
                } else if (mode != Mode::ROOM && roomSub && route.from == roomSubPeer &&
                           route.tail == roomSubRoom) {
                    if (early.size() < kMaxEarly) early.push_back(std::move(e));
                } else if (!staleLogged) {
                    // Late traffic of a room left behind.
                    staleLogged = true;
                    eng::log("cpp DesktopHost rooms: dropped a message of another room");
                }
                break;
        }
    }

    void onRoomTraffic(const wire::Envelope& e) {
        const char* bad = nullptr;
        if (e.ref != room) {
            bad = "it names another room";
        } else if (e.kind == wire::Kind::MSG) {
            if (e.num != heardSeq + 1) {
                if (mayLog())
                    eng::log("cpp ##### DesktopHost rooms: dropped a room message of the peer (number %llu, "
                             "expected %llu)",
                             static_cast<unsigned long long>(e.num),
                             static_cast<unsigned long long>(heardSeq + 1));
                return;
            }
            if (e.body.size() > wire::kMaxText) bad = "text too long";
        } else if (e.kind != wire::Kind::BEAT && e.kind != wire::Kind::BYE) {
            bad = "no place in a room";
        }
        if (bad) {
            refused(ROOM, e.from, bad);
            return;
        }
        lastHeard = Clock::now();
        if (e.kind == wire::Kind::MSG) {
            heardSeq = e.num;
            events->messageReceived(e.body);
        } else if (e.kind == wire::Kind::BYE) {
            peerLive = false;
            closeRoomSub();
            if (e.body == wire::kSilentBye) {
                // The peer stopped hearing this program and took it as gone.
                eng::log("cpp ##### DesktopHost rooms: the peer stopped hearing this program; the room is lost");
                events->roomDisconnected();
            } else {
                eng::log("cpp DesktopHost rooms: the peer left");
                events->peerLeft(room);
            }
        }
    }

    // The peer has been silent past the timeout. It is gone only if this
    // client's own link holds and nothing it sent is still on the way.
    void checkSilence() {
        const auto wait = std::min(milliseconds(500), opt.peerTimeout / 2);
        natsStatus s = nc ? natsConnection_FlushTimeout(nc, wait.count()) : NATS_CONNECTION_CLOSED;
        if (s != NATS_OK) {
            eng::log("cpp ##### DesktopHost rooms: the peer went silent and the server does not answer; the room "
                     "is lost");
            peerLive = false;
            closeRoomSub();
            events->roomDisconnected();
            return;
        }
        silenceCheck = true;
        const std::string r = room;
        post(
            [this, r] {
                if (!silenceCheck || mode != Mode::ROOM || !peerLive || room != r) return;
                silenceCheck = false;
                if (!olderThan(lastHeard, opt.peerTimeout, Clock::now())) return;  // it spoke after all
                eng::log("cpp ##### DesktopHost rooms: the peer went silent");
                publishTo(peer, room, wire::Kind::BYE, room, 0, wire::kSilentBye);
                peerLive = false;
                closeRoomSub();
                events->peerLeft(room);
            },
            milliseconds(100));
    }

    void onControl(const wire::Envelope& e) {
        using K = wire::Kind;
        auto answer = [&](K kind) { publishTo(e.from, wire::kControl, kind, e.ref); };
        // A hand-shake that started a room on the other side only: that side
        // hears the peer leave. Never the room this client plays in.
        auto byeToSender = [&] {
            if (mode == Mode::ROOM && e.ref == room) {
                refused(CONTROL, e.from, "a hand-shake of the running room");
                return;
            }
            publishTo(e.from, e.ref, K::BYE, e.ref);
        };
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
                    openRoomSub(e.from, e.ref);
                    publishTo(e.from, wire::kControl, K::CONFIRM, e.ref, 0, name);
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
                    dropOffer();
                    askLater(jitter(10, 80));
                }
                break;
            case K::ACCEPT:
                if (mode == Mode::INVITING && e.ref == room && wire::isAcceptableName(e.body)) {
                    openRoomSub(e.from, e.ref);
                    publishTo(e.from, wire::kControl, K::WELCOME, e.ref, 0, name);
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
                    closeRoomSub();
                    ++handshake;
                    events->cancelGame();
                }
                break;
            default:
                refused(CONTROL, e.from, "out of place");
                break;
        }
    }

    void onInvitation(const wire::Envelope& e) {
        if (e.from == id) return;  // an invitation of this client to a namesake
        if (e.kind == wire::Kind::INVITE) {
            for (auto* known : {&invitations, &waitingInvitations}) {
                auto it = known->find(e.ref);
                if (it == known->end()) continue;
                if (it->second.from == e.from) it->second.lastSeen = Clock::now();
                return;
            }
            if (!wire::isAcceptableName(e.body)) {
                refused(INVITE, e.from, "not a player name");
                return;
            }
            if (mode == Mode::ROOM) {
                // Nothing covers a running match: the invitation waits for its end.
                if (waitingInvitations.size() >= kMaxWaitingInvitations) {
                    refused(INVITE, e.from, "too many wait for the end of the match");
                    return;
                }
                waitingInvitations[e.ref] = {e.from, e.body, Clock::now()};
                return;
            }
            if (invitations.size() >= kMaxInvitations) {
                refused(INVITE, e.from, "too many open");
                return;
            }
            invitations[e.ref] = {e.from, e.body, Clock::now()};
            events->invitationReceived(e.ref, e.body);
        } else if (e.kind == wire::Kind::WITHDRAW) {
            auto waiting = waitingInvitations.find(e.ref);
            if (waiting != waitingInvitations.end() && waiting->second.from == e.from) {
                waitingInvitations.erase(waiting);
                return;
            }
            auto it = invitations.find(e.ref);
            if (it == invitations.end() || it->second.from != e.from) return;
            invitations.erase(it);
            events->invitationRemoved(e.ref);
        } else {
            refused(INVITE, e.from, "not an invitation");
        }
    }

    // The match is over: the invitations that waited for it, and still stand, are shown.
    void showWaitingInvitations() {
        auto waiting = std::move(waitingInvitations);
        waitingInvitations.clear();
        for (auto& [roomId, inv] : waiting) {
            if (invitations.size() >= kMaxInvitations || invitations.count(roomId)) continue;
            invitations[roomId] = inv;
            events->invitationReceived(roomId, inv.name);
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
                if (!silenceCheck) checkSilence();
            } else if (now - lastBeat >= opt.beatInterval) {
                publishTo(peer, room, wire::Kind::BEAT, room);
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
        std::erase_if(unanswered, [&](const auto& u) { return olderThan(u.second, kUnansweredFor, now); });
        std::erase_if(waitingInvitations,
                      [&](const auto& w) { return olderThan(w.second.lastSeen, opt.inviteTimeout, now); });
        for (Channel ch : {LOBBY, CONTROL, INVITE, ROOM})
            if (uint64_t n = inbox->dropped[ch].exchange(0))
                eng::log("cpp ##### DesktopHost rooms: dropped %llu %s messages at once (more came than the "
                         "rooms read)",
                         static_cast<unsigned long long>(n), kChannelNames[ch]);
        if (unlogged && now - logWindow > std::chrono::seconds(1)) {
            eng::log("cpp ##### DesktopHost rooms: dropped %llu more messages, not logged one by one",
                     static_cast<unsigned long long>(unlogged));
            unlogged = 0;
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
    // A rooms' thread left to end by itself still uses its core.
    if (core_->abandoned) (void)core_.release();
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
