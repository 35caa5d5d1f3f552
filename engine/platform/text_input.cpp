// TextInput: the process-wide slots between the platform and text fields.
#include "engine/platform/text_input.h"

namespace eng {
namespace {

// Holds the receivers that link a text field with the platform. Text and deletions flow from the
// deliver functions to the field's sinks; start and stop flow the other way, to the platform
// handler. Nothing here locks.
struct Slots {
    TextInput::TextSink text;
    TextInput::DeleteSink del;
    std::function<void(bool)> platform;
    bool active = false;
};

// Built on first use, so it also works when called during static initialisation.
Slots& slots() {
    static Slots s;
    return s;
}

}  // namespace

void TextInput::setTextSink(TextSink sink) { slots().text = std::move(sink); }
void TextInput::setDeleteSink(DeleteSink sink) { slots().del = std::move(sink); }

void TextInput::deliverText(const std::string& utf8) {
    // A copy: the sink may replace itself while it runs.
    TextSink sink = slots().text;
    if (sink) sink(utf8);
}

void TextInput::deliverDelete() {
    DeleteSink sink = slots().del;
    if (sink) sink();
}

bool TextInput::hasSink() { return static_cast<bool>(slots().text); }

void TextInput::start() {
    // Set before the handler runs, so isActive() already answers true inside it.
    slots().active = true;
    if (slots().platform) slots().platform(true);
}

void TextInput::stop() {
    slots().active = false;
    if (slots().platform) slots().platform(false);
}

bool TextInput::isActive() { return slots().active; }

void TextInput::setPlatformHandler(std::function<void(bool)> handler) { slots().platform = std::move(handler); }

void TextInput::reset() { slots() = Slots(); }

}  // namespace eng
