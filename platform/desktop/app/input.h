// Desktop keys as engine key codes.
#pragma once

#include <SDL_keycode.h>

#include "engine/core/touch.h"

namespace desktop {

enum class KeyAction { NONE, KEY, DELETE_TEXT };

// Escape (and the Android-style AC Back) is the back key; Backspace is the
// back key too, except while a text field takes typing, when it deletes the
// character before the cursor. The keypad's Enter is Enter; the main
// keyboard's Return is Return (a text field takes either as the end of
// typing); letters and digits map to their codes.
KeyAction translateKey(SDL_Keycode key, bool textEntryActive, eng::KeyCode& out);

}  // namespace desktop
