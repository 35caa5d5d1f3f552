// Script parsing and playback.
#include "script.h"

#include <dlfcn.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/touch.h"
#include "engine/platform/text_input.h"
#include "tree_dump.h"

namespace desktop {
namespace {

using Kind = ScriptCommand::Kind;

// Parses a play script into commands and plays them in order against the host and the engine.
// Parsing checks names, argument counts and ranges before anything runs, so playback can convert
// and use the values without checking them again. Playback sends touches, keys and text straight
// to the engine and advances time through host.frame(). Two helpers look at side effects: LogWatch
// collects log lines for await, and AllocationWatch compares heap counters between two commands.
// The log watch has to exist before a script with an await is played.
constexpr double kFrame = 1.0 / 60.0;
// One day. At 60 frames a second that is 5,184,000 frames, which still fits an int.
constexpr double kMaxSeconds = 24 * 3600;
// Points far outside any screen; beyond this a coordinate would not even
// survive the conversion to a float.
constexpr double kMaxCoordinate = 1e6;
constexpr int kTouchId = 0;

// Accepts a number only if it takes up the whole word, so "1.5s" fails. from_chars doesn't take a
// leading plus, hence the skip, and it does read "inf" and "nan", which the last test turns away.
// It also ignores the locale, so the decimal sign is a point everywhere.
bool parseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b < e && *b == '+') ++b;
    auto r = std::from_chars(b, e, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// Frames for a duration: whole frames of 1/60 s, at least the duration.
int framesFor(double seconds) {
    if (seconds <= 0) return 0;
    // The small subtraction absorbs floating-point error, so a quotient a hair above 6 doesn't
    // become 7 frames. For example 0.5 s gives 30 frames, and 0.51 s gives 30.6, rounded up to 31.
    return static_cast<int>(std::ceil(seconds / kFrame - 1e-6));
}

// Script points count from the visible origin. It is read at the moment of each touch, so a resize
// earlier in the script is taken into account.
eng::Vec2 toScene(const eng::Vec2& p) { return eng::Director::getInstance()->getVisibleOrigin() + p; }

// Heap allocations counted by a counter preloaded into the process (the
// tests' allocation counter): all threads' in headless runs but the online
// rooms' NATS client's (its messages are not a frame's), the frame thread's
// in a window, where a graphics driver's threads are not ours.
class AllocationWatch {
public:
    // Starts a measurement and remembers the line and frame count for the later message. Returns
    // false when the process has no counter loaded, which fails the script instead of letting the
    // check pass unmeasured. The watch switch is optional: counting works without it.
    bool begin(int line, bool allThreads, uint64_t frames) {
        using Counts = void (*)(uint64_t*, uint64_t*, uint64_t*);
        // Looked up by name at run time, so the program links and runs without the counter; the
        // pointer is kept for later readings.
        if (!counts_) counts_ = reinterpret_cast<Counts>(dlsym(RTLD_DEFAULT, "tarvolin_allocation_counts"));
        if (!counts_) return false;
        auto watch = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "tarvolin_allocation_watch"));
        line_ = line;
        allThreads_ = allThreads;
        frames_ = frames;
        start_ = read();
        if (watch) watch(1);
        return true;
    }
    // False, with the error naming both lines, when anything was allocated
    // since begin (or no begin came first).
    bool none(int line, uint64_t frames, std::string& error) {
        // Script lines count from 1, so 0 means that no begin has run.
        if (!counts_ || line_ == 0) {
            error = "line " + std::to_string(line) + ": allocations none without allocations begin";
            return false;
        }
        // Read before the lookup and the message below, so that their own allocations don't count.
        const uint64_t made = read() - start_;
        if (auto watch = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "tarvolin_allocation_watch")))
            watch(0);
        if (made == 0) return true;
        error = "line " + std::to_string(line) + ": " + std::to_string(made) + " heap allocations in " +
                std::to_string(frames - frames_) + " frames since line " + std::to_string(line_) +
                (allThreads_ ? "" : " (on the frame thread)");
        return false;
    }

private:
    // The counter fills three totals in one call. The process-wide one is not used; the choice
    // between the other two was fixed at begin, so both readings of a measurement compare the same
    // total.
    uint64_t read() const {
        uint64_t process = 0, outsideRooms = 0, thread = 0;
        counts_(&process, &outsideRooms, &thread);
        return allThreads_ ? outsideRooms : thread;
    }
    void (*counts_)(uint64_t*, uint64_t*, uint64_t*) = nullptr;
    int line_ = 0;
    bool allThreads_ = true;
    uint64_t frames_ = 0, start_ = 0;
};

}  // namespace

// Reads line by line and appends one command for each line that holds one; blank and comment-only
// lines still advance the line number. After a failure, out keeps the commands parsed before the
// bad line, so callers must go by the return value.
bool parseScript(const std::string& source, Script& out, std::string& error) {
    out.commands.clear();
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Scripts saved with Windows line ends would otherwise carry the '\r' into typed or
        // awaited text.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // "text" keeps the rest of its line verbatim (a '#' in it is typed).
        std::string trimmedLead = raw.substr(std::min(raw.find_first_not_of(" \t"), raw.size()));
        std::string line = raw;
        // Matches a whole first word: "text" and "text hi" match, "texture" does not.
        auto leads = [&](const std::string& word) {
            const size_t n = word.size();
            return trimmedLead.rfind(word, 0) == 0 &&
                   (trimmedLead.size() == n || trimmedLead[n] == ' ' || trimmedLead[n] == '\t');
        };
        // "await" keeps its text verbatim too: log lines hold '#'.
        bool isText = leads("text") || leads("await");
        // A '#' starts a comment even inside a word, so the file name of a shot or tree command
        // can't contain one.
        if (!isText) {
            auto hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
        }
        auto w = words(line);
        if (w.empty()) continue;
        const std::string& name = w[0];
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // Demands exactly count arguments, so extra words are an error too. v must have room for
        // count values; the largest use is the five of a drag.
        auto nums = [&](size_t count, double* v) {
            if (w.size() != count + 1) return false;
            for (size_t k = 0; k < count; ++k)
                if (!parseNumber(w[k + 1], v[k])) return false;
            return true;
        };
        auto onScreenScale = [](const double* v, size_t count) {
            for (size_t k = 0; k < count; ++k)
                if (std::fabs(v[k]) > kMaxCoordinate) return false;
            return true;
        };
        ScriptCommand c{};
        c.line = lineNo;
        double v[5] = {};
        if (name == "wait") {
            if (!nums(1, v) || v[0] < 0 || v[0] > kMaxSeconds) return fail("wait needs seconds: wait S");
            c.kind = Kind::WAIT;
            c.seconds = v[0];
        } else if (name == "frames") {
            // The range is tested before the cast to int below, since converting a double that
            // doesn't fit is undefined. The floor comparison rejects fractions such as 2.5.
            if (!nums(1, v) || v[0] < 0 || v[0] > kMaxSeconds * 60 || v[0] != std::floor(v[0]))
                return fail("frames needs a whole number: frames N");
            c.kind = Kind::FRAMES;
            c.frames = static_cast<int>(v[0]);
        } else if (name == "await") {
            if (w.size() < 3 || !parseNumber(w[1], v[0]) || v[0] <= 0 || v[0] > kMaxSeconds)
                return fail("await needs seconds and a text: await S TEXT");
            c.kind = Kind::AWAIT;
            c.seconds = v[0];
            // The text: the rest of the line after the seconds, ends trimmed.
            std::string rest = trimmedLead.substr(5);
            // Cuts from the raw line to keep the spacing inside the text. With "await 5 peer
            // joined #2", the rest after the command is " 5 peer  joined #2"; the leading blank
            // goes, then the seconds, then the blank after them, which leaves "peer  joined #2".
            // The word count above ensures that some text is left.
            rest.erase(0, rest.find_first_not_of(" \t"));
            rest.erase(0, rest.find_first_of(" \t"));
            rest.erase(0, rest.find_first_not_of(" \t"));
            rest.erase(rest.find_last_not_of(" \t") + 1);
            c.text = rest;
        } else if (name == "down" || name == "move" || name == "up" || name == "tap") {
            if (!nums(2, v) || !onScreenScale(v, 2)) return fail(name + " needs a point: " + name + " X Y");
            c.kind = name == "down" ? Kind::DOWN : name == "move" ? Kind::MOVE : name == "up" ? Kind::UP : Kind::TAP;
            c.a = eng::Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]));
        } else if (name == "drag") {
            if (!nums(5, v) || !onScreenScale(v, 4) || v[4] < 0 || v[4] > kMaxSeconds)
                return fail("drag needs two points and seconds: drag X1 Y1 X2 Y2 S");
            c.kind = Kind::DRAG;
            c.a = eng::Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]));
            c.b = eng::Vec2(static_cast<float>(v[2]), static_cast<float>(v[3]));
            c.seconds = v[4];
        } else if (name == "cancel" || name == "background" || name == "foreground" || name == "quit") {
            if (w.size() != 1) return fail(name + " takes no arguments");
            c.kind = name == "cancel"       ? Kind::CANCEL
                     : name == "background" ? Kind::BACKGROUND
                     : name == "foreground" ? Kind::FOREGROUND
                                            : Kind::QUIT;
        } else if (name == "key") {
            if (w.size() != 2) return fail("key needs a name: key back|enter|<letter>");
            const std::string& k = w[1];
            // Playback treats a name other than back and enter as a letter and looks at its first
            // character alone, so longer names have to be refused here.
            bool ok = k == "back" || k == "enter" ||
                      (k.size() == 1 && eng::letterKey(k[0]) != eng::KeyCode::KEY_NONE);
            if (!ok) return fail("unknown key '" + k + "'");
            c.kind = Kind::KEY;
            c.text = k;
        } else if (name == "text") {
            c.kind = Kind::TEXT;
            std::string rest = trimmedLead.substr(4);
            // Only the one separator is dropped: "text  hi" with two spaces types " hi", and
            // trailing spaces are typed as well. A bare "text" is valid and gives an empty string.
            if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.erase(0, 1);
            c.text = rest;
        } else if (name == "allocations") {
            if (w.size() != 2 || (w[1] != "begin" && w[1] != "none"))
                return fail("allocations needs begin or none: allocations begin|none");
            c.kind = w[1] == "begin" ? Kind::ALLOCATIONS_BEGIN : Kind::ALLOCATIONS_NONE;
        } else if (name == "resize") {
            if (!nums(2, v) || v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]) || v[0] < kMinWindowSide ||
                v[1] < kMinWindowSide || v[0] > kMaxWindowSide || v[1] > kMaxWindowSide)
                return fail("resize needs the window's width and height in pixels, whole numbers from " +
                            std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                            ": resize W H");
            c.kind = Kind::RESIZE;
            c.width = static_cast<int>(v[0]);
            c.height = static_cast<int>(v[1]);
        } else if (name == "seed") {
            // The upper limit is the largest uint32_t, and a double holds it exactly, so the cast
            // below loses nothing.
            if (!nums(1, v) || v[0] < 0 || v[0] > 4294967295.0 || v[0] != std::floor(v[0]))
                return fail("seed needs a whole number from 0 to 4294967295: seed N");
            c.kind = Kind::SEED;
            c.seed = static_cast<uint32_t>(v[0]);
        } else if (name == "shot" || name == "tree") {
            if (w.size() != 2) return fail(name + " needs a file name: " + name + " FILE");
            c.kind = name == "shot" ? Kind::SHOT : Kind::TREE;
            c.text = w[1];
        } else {
            return fail("unknown command '" + name + "'");
        }
        out.commands.push_back(std::move(c));
    }
    return true;
}

// Installs itself as the engine's log sink. Writing the line happens before the lock is taken, so
// threads wait for each other just while a line is stored. The sink holds this object's address,
// which is why the class can't be copied.
LogWatch::LogWatch() {
    eng::setLogSink([this](eng::LogPriority prio, const std::string& tag, const std::string& text) {
        eng::writeLogLine(prio, tag, text);
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text);
    });
}

// Detaches the sink, since it would otherwise write into a destroyed object.
LogWatch::~LogWatch() { eng::setLogSink(nullptr); }

// Counts the stored lines that hold the text and compares that with how many this same text has
// already taken. With two lines holding "ready", two calls succeed and a third returns false until
// another such line is logged. A line counts once however often the text occurs in it, and
// different texts keep separate counts, so one line can satisfy both "peer" and "peer joined".
bool LogWatch::take(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t seen = 0;
    for (const auto& l : lines_) seen += l.find(text) != std::string::npos;
    size_t& taken = taken_[text];
    if (seen <= taken) return false;
    ++taken;
    return true;
}

// Without an await the log sink is left alone and no lines pile up in memory.
std::unique_ptr<LogWatch> watchLogsFor(const Script& script) {
    for (const auto& c : script.commands)
        if (c.kind == ScriptCommand::Kind::AWAIT) return std::make_unique<LogWatch>();
    return nullptr;
}

// Plays the commands in order on the calling thread. watch may be null only if the script has no
// await, because that command uses it unchecked. A host that finishes early is not an error:
// playing stops with 0 and quitRequested stays false.
int runScript(const Script& script, ScriptHost& host, LogWatch* watch, bool& quitRequested, std::string& error) {
    quitRequested = false;
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    AllocationWatch allocations;
    auto frames = [&](int n) {
        // Checked before each frame, so a window closed during a long wait ends it at once.
        for (int k = 0; k < n && !host.finished(); ++k) host.frame();
    };
    for (const auto& c : script.commands) {
        if (host.finished()) break;
        switch (c.kind) {
            case Kind::WAIT: frames(framesFor(c.seconds)); break;
            case Kind::FRAMES: frames(c.frames); break;
            case Kind::AWAIT: {
                // Frames at the wall clock's pace, so that other programs
                // (a peer, a server) have time to answer.
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::duration<double>(c.seconds);
                // Looks before running a frame, so a line logged earlier, even during startup, is
                // accepted without delay. The deadline is tested only after a failed look, so a
                // line that arrived during the last frame still counts.
                while (!watch->take(c.text)) {
                    if (host.finished()) return 0;
                    if (std::chrono::steady_clock::now() > until) {
                        error = "line " + std::to_string(c.line) + ": no log line with '" + c.text +
                                "' within " + std::to_string(static_cast<int>(std::ceil(c.seconds))) + " s";
                        return 1;
                    }
                    host.frame();
                    // A headless host runs frames as fast as it can; about 1/60 s of sleep for
                    // each keeps it near real time.
                    if (!host.pacedInRealTime())
                        std::this_thread::sleep_for(std::chrono::microseconds(16667));
                }
                break;
            }
            case Kind::DOWN: dispatcher->touchBegan(kTouchId, toScene(c.a)); break;
            case Kind::MOVE: dispatcher->touchMoved(kTouchId, toScene(c.a)); break;
            case Kind::UP: dispatcher->touchEnded(kTouchId, toScene(c.a)); break;
            case Kind::CANCEL: dispatcher->cancelAllTouches(); break;
            case Kind::TAP:
                dispatcher->touchBegan(kTouchId, toScene(c.a));
                // One frame between press and release, so the game's logic sees the touch held.
                frames(1);
                dispatcher->touchEnded(kTouchId, toScene(c.a));
                break;
            case Kind::DRAG: {
                dispatcher->touchBegan(kTouchId, toScene(c.a));
                // At least one step, so a drag of 0 s still moves to its end point. From (0, 0) to
                // (90, 0) in 0.05 s takes 3 frames, with moves to x = 30, 60 and 90. Each move
                // follows its frame, so the touch rests at the start for the first one.
                int n = std::max(1, framesFor(c.seconds));
                for (int k = 1; k <= n && !host.finished(); ++k) {
                    host.frame();
                    float t = static_cast<float>(k) / static_cast<float>(n);
                    dispatcher->touchMoved(kTouchId, toScene(c.a + (c.b - c.a) * t));
                }
                // Sent even if the host finished midway, so the touch isn't left open.
                dispatcher->touchEnded(kTouchId, toScene(c.b));
                break;
            }
            case Kind::KEY: {
                eng::KeyCode code = c.text == "back"    ? eng::KeyCode::KEY_BACK
                                    : c.text == "enter" ? eng::KeyCode::KEY_ENTER
                                                        : eng::letterKey(c.text[0]);
                dispatcher->keyPressed(code);
                // Press and release come with no frame between them, so code that samples held
                // keys once a frame won't notice this key; handlers of the events do.
                dispatcher->keyReleased(code);
                break;
            }
            case Kind::TEXT: eng::TextInput::deliverText(c.text); break;
            case Kind::BACKGROUND: host.enterBackground(); break;
            case Kind::FOREGROUND: host.enterForeground(); break;
            case Kind::RESIZE:
                if (!host.resize(c.width, c.height)) {
                    error = "line " + std::to_string(c.line) + ": the window could not take " +
                            std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels";
                    return 1;
                }
                break;
            case Kind::SHOT:
                if (!host.saveScreenshot(c.text)) {
                    error = "line " + std::to_string(c.line) + ": screenshot " + c.text + " could not be saved";
                    return 1;
                }
                break;
            case Kind::TREE:
                if (!writeTreeDump(c.text)) {
                    error = "line " + std::to_string(c.line) + ": tree dump " + c.text + " could not be saved";
                    return 1;
                }
                break;
            case Kind::ALLOCATIONS_BEGIN:
                // A host paced in real time has a window, so there only the frame thread is
                // counted; elsewhere the wider total is used.
                if (!allocations.begin(c.line, !host.pacedInRealTime(), host.framesRun())) {
                    error = "line " + std::to_string(c.line) +
                            ": no allocation counter in this program (see docs/scripts.md)";
                    return 1;
                }
                break;
            case Kind::ALLOCATIONS_NONE:
                if (!allocations.none(c.line, host.framesRun(), error)) return 1;
                break;
            case Kind::SEED: eng::setRandomSeed(c.seed); break;
            // Leaves the rest of the script unplayed; the flag lets the caller tell this from a
            // script that ran out of commands.
            case Kind::QUIT: quitRequested = true; return 0;
        }
    }
    return 0;
}

}  // namespace desktop
