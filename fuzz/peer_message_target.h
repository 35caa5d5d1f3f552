// Body of the peer message fuzz target, shared by the libFuzzer executable and
// the test that replays its seed corpus. The first two bytes choose the match
// state a text meets (role, both player states, room started, layer ready,
// round decided); the rest is the received text. Answers false when an
// invariant breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/PvpManager.h"
#include "online/PvpMessage.h"

namespace fuzzing {

inline bool peerMessage(const uint8_t* data, std::size_t size) {
    if (size < 2) return true;
    const unsigned setup = data[0], flags = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    std::vector<std::string> sent;
    int counted = 0;
    PvpManager::Links links;
    links.sendToPeer = [&](const std::string& t) { sent.push_back(t); };
    links.countWin = [&] { ++counted; };
    links.countLose = [&] { ++counted; };
    links.drawRandom = [] { return int32_t{12345}; };
    PvpManager m(links);
    if (flags & 2) m.startMatch();
    m.role = static_cast<int32_t>(setup % 3);
    m.thisState = static_cast<eGameState>((setup / 3) % 6);
    m.otherState = static_cast<eGameState>((setup / 18) % 6);
    if (flags & 4) m.winState = PvpManager::WIN_STATE_SERVER;
    const bool layerReady = flags & 1;

    // Twice: the second copy meets whatever the first one left.
    m.deserializeDataIn(text, layerReady);
    m.deserializeDataIn(text, layerReady);

    if (m.role < PvpManager::ROLE_NONE || m.role > PvpManager::ROLE_CLIENT) return false;
    for (int state : {int(m.thisState), int(m.otherState)})
        if (state < GAME_STATE_NONE || state > GAME_STATE_LEFT) return false;
    if (m.winState < PvpManager::WIN_STATE_DRAW || m.winState > PvpManager::WIN_STATE_UNDECIDED) return false;
    // A round is counted at most once, however often its result arrives.
    if (counted > 1) return false;
    // Whatever this side answers is a well-formed message.
    for (const auto& t : sent) {
        PvpMessage::Received back = PvpMessage::readText(t);
        if (back.status != PvpMessage::Received::Status::Accepted || !back.error.empty()) return false;
    }
    // A record that was read writes back to a text that reads to the same bytes.
    PvpMessage::Received got = PvpMessage::readText(text);
    if (got.status == PvpMessage::Received::Status::Accepted && got.error.empty()) {
        PvpMessage::Received again = PvpMessage::readText(PvpMessage::writeText(got.kind, got.recordBytes));
        if (again.status != PvpMessage::Received::Status::Accepted || again.kind != got.kind ||
            again.recordBytes != got.recordBytes)
            return false;
    }
    return true;
}

}  // namespace fuzzing
