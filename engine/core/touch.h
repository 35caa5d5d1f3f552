// Touches and keys as the game sees them. Locations are design points with y
// up, the space of the running scene.
#pragma once

#include "engine/base/geometry.h"

namespace eng {

struct Touch {
    int id = 0;
    Vec2 location, previousLocation, startLocation;
    const Vec2& getLocation() const { return location; }
    const Vec2& getPreviousLocation() const { return previousLocation; }
    const Vec2& getStartLocation() const { return startLocation; }
    Vec2 getDelta() const { return location - previousLocation; }
    int getId() const { return id; }
};

// Key codes delivered to keyboard listeners. The back key (Escape and
// Backspace on the desktop, the Android back button) is 6. Enter is the
// Android Enter key and, on the desktop, only the keypad's Enter; the main
// keyboard's Return is a key of its own, so game shortcuts bound to Enter
// are not set off by a player confirming something with Return.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_ESCAPE = 6,
    KEY_BACKSPACE = 7,
    KEY_TAB = 8,
    KEY_ENTER = 35,
    KEY_SPACE = 59,
    KEY_LEFT_ARROW = 26,
    KEY_RIGHT_ARROW = 27,
    KEY_UP_ARROW = 28,
    KEY_DOWN_ARROW = 29,
    KEY_0 = 76,
    KEY_A = 124,  // KEY_A + n is the n-th letter
    KEY_Z = 149,
    KEY_RETURN = 164,
};

inline KeyCode letterKey(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (c - '0'));
    return KeyCode::KEY_NONE;
}

}  // namespace eng
