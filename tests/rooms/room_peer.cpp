// A second program for the room tests: asks for a quick match in a lobby
// and stays in the room until it is killed.
//   room_peer URL LOBBY NAME
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/desktop/host/NatsRooms.h"

namespace {

// Events are only printed: this program plays no game.
struct Printer : desktop_host::RoomEvents {
    void say(const char* what, const std::string& text) {
        std::printf("%s %s\n", what, text.c_str());
        std::fflush(stdout);
    }
    void joinedRoom(const std::string& r) override { say("joined", r); }
    void startGame(const std::string& r) override { say("start", r); }
    void cancelGame() override { say("cancel", ""); }
    void peerLeft(const std::string& r) override { say("peerleft", r); }
    void leftRoom(const std::string& r) override { say("leftroom", r); }
    void messageReceived(const std::string& t) override { say("message", t); }
    void loadUserName(bool, const std::string& n) override { say("name", n); }
    void loadUserImage(bool, const int32_t*, int64_t, int, int) override {}
    void invitationReceived(const std::string& id, const std::string&) override { say("invited", id); }
    void invitationRemoved(const std::string& id) override { say("uninvited", id); }
    void roomDisconnected() override { say("disconnected", ""); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: room_peer URL LOBBY NAME\n");
        return 2;
    }
    desktop_host::RoomOptions options;
    options.url = argv[1];
    options.lobby = argv[2];
    options.beatInterval = std::chrono::milliseconds(250);
    desktop_host::NatsRooms rooms(options, argv[3], std::make_shared<Printer>());
    while (!rooms.isConnected()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rooms.startQuickGame();
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
