// Where typed text comes from: the platform's text-input slots
// (engine/platform/text_input.h). The focused text field installs its sinks
// there; the desktop program and scripted runs deliver typed text to them.
#pragma once

#include "engine/platform/text_input.h"

namespace eng::ui {
using TextInputHook = eng::TextInput;
}  // namespace eng::ui
