// The steady-frame tests' fixture: the scripted game (played here first,
// noted as a script the program then plays), the fixture's nats-server for
// the program's rooms, and the script lines that bracket counted frames.
#pragma once

#include <string>

#include "desktop/scripted_game_fixture.h"
#include "support/nats_server.h"

namespace steady_frames {

class SteadyFramesTest : public scripted_game::ScriptedGame {
protected:
    void SetUp() override {
        ScriptedGame::SetUp();
        if (IsSkipped()) return;
        url = test_support::fixtureServerUrl(TARVOLIN_NATS_FIXTURE_DIR);
        ASSERT_FALSE(url.empty()) << "no nats-server: run through ctest, which starts one";
    }
    void countFrom() { script << "allocations begin\n"; }
    void countTo() { script << "allocations none\n"; }
    std::string url;
};

}  // namespace steady_frames
