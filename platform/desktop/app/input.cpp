// Key translation for the desktop window.
#include "input.h"

namespace desktop {

// Maps an SDL key to an engine key code and an action for the caller, setting out to KEY_NONE
// first so that it is defined even when the answer is NONE or DELETE_TEXT.
KeyAction translateKey(SDL_Keycode key, bool textEntryActive, eng::KeyCode& out) {
    out = eng::KeyCode::KEY_NONE;
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out = eng::KeyCode::KEY_BACK; return KeyAction::KEY;
        case SDLK_BACKSPACE:
            if (textEntryActive) return KeyAction::DELETE_TEXT;
            out = eng::KeyCode::KEY_BACK;
            return KeyAction::KEY;
        case SDLK_RETURN:
        case SDLK_RETURN2: out = eng::KeyCode::KEY_RETURN; return KeyAction::KEY;
        case SDLK_KP_ENTER: out = eng::KeyCode::KEY_ENTER; return KeyAction::KEY;
        case SDLK_SPACE: out = eng::KeyCode::KEY_SPACE; return KeyAction::KEY;
        case SDLK_LEFT: out = eng::KeyCode::KEY_LEFT_ARROW; return KeyAction::KEY;
        case SDLK_RIGHT: out = eng::KeyCode::KEY_RIGHT_ARROW; return KeyAction::KEY;
        case SDLK_UP: out = eng::KeyCode::KEY_UP_ARROW; return KeyAction::KEY;
        case SDLK_DOWN: out = eng::KeyCode::KEY_DOWN_ARROW; return KeyAction::KEY;
        default: break;
    }
    // SDL gives letters and digits their lowercase ASCII values as key codes, so A arrives as 97
    // with or without Shift, and the cast to char loses nothing.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) {
        out = eng::letterKey(static_cast<char>(key));
        return out == eng::KeyCode::KEY_NONE ? KeyAction::NONE : KeyAction::KEY;
    }
    return KeyAction::NONE;
}

}  // namespace desktop
