// Where typed text comes from. The desktop platform provides eng::TextInput
// (engine/platform/text_input.h); until that header is present this file
// carries a minimal stand-in with the same calls, so the text field and its
// tests work either way.
#pragma once

#if __has_include("engine/platform/text_input.h")
#include "engine/platform/text_input.h"

namespace eng::ui {
using TextInputHook = eng::TextInput;
}  // namespace eng::ui

#else
#include <functional>
#include <string>

namespace eng::ui {

class TextInputHook {
public:
    using TextSink = std::function<void(const std::string& utf8)>;
    using DeleteSink = std::function<void()>;

    static void setTextSink(TextSink sink) { state().text = std::move(sink); }
    static void setDeleteSink(DeleteSink sink) { state().del = std::move(sink); }
    static void deliverText(const std::string& utf8) {
        auto fn = state().text;
        if (fn) fn(utf8);
    }
    static void deliverDelete() {
        auto fn = state().del;
        if (fn) fn();
    }
    static bool hasSink() { return static_cast<bool>(state().text); }
    static void start() { setActive(true); }
    static void stop() { setActive(false); }
    static bool isActive() { return state().active; }
    static void setPlatformHandler(std::function<void(bool)> handler) { state().handler = std::move(handler); }
    static void reset() { state() = State(); }

private:
    struct State {
        TextSink text;
        DeleteSink del;
        std::function<void(bool)> handler;
        bool active = false;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void setActive(bool on) {
        if (state().active == on) return;
        state().active = on;
        auto h = state().handler;
        if (h) h(on);
    }
};

}  // namespace eng::ui
#endif
