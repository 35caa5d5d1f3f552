// Typed text for the focused text field. The platform delivers what the
// player types (SDL text input on the desktop, the script's "text" command)
// to the sink a text field installs while it has focus; start/stop tell the
// platform to open or close its text entry (on-screen keyboard, IME).
#pragma once

#include <functional>
#include <string>

namespace eng {

class TextInput {
public:
    using TextSink = std::function<void(const std::string& utf8)>;
    using DeleteSink = std::function<void()>;

    // The focused field's receivers; empty functions when none has focus.
    static void setTextSink(TextSink sink);
    static void setDeleteSink(DeleteSink sink);
    // Platform side: typed text / one character deleted backwards. Nothing
    // happens when no sink is set.
    static void deliverText(const std::string& utf8);
    static void deliverDelete();
    static bool hasSink();

    // Field side: asks the platform to start / stop text entry.
    static void start();
    static void stop();
    static bool isActive();
    // Platform side: told when entry starts (true) or stops (false).
    static void setPlatformHandler(std::function<void(bool active)> handler);

    // Forget sinks, handler and state (tests).
    static void reset();
};

}  // namespace eng
