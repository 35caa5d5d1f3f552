/*
 * Formats printf-style messages and hands each one to the installed sink, or to stderr when there
 * is none. Both public logging calls format first, outside the lock, and then meet in emit(),
 * which shares one mutex with setLogSink().
 */
#include "engine/base/log.h"

#include "engine/base/engine_config.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {
namespace {

// A function-local static is built on first use, so logging also works from static initialisers.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& sinkSlot() {
    static LogSink s;
    return s;
}

std::string formatV(const char* fmt, va_list ap) {
    va_list copy;
    // The first vsnprintf consumes its argument list, so it works on a copy and leaves ap for the
    // second pass.
    va_copy(copy, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    return std::string(big.data(), static_cast<size_t>(n));
}

void emit(LogPriority prio, const char* tag, const std::string& text) {
    // The lock stays held while the sink runs, so a sink must not call log(), logPrint() or
    // setLogSink(): the mutex is not recursive. writeLogLine() takes no lock and may be called.
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sinkSlot()) {
        sinkSlot()(prio, tag ? tag : "", text);
        return;
    }
    writeLogLine(prio, tag ? tag : "", text);
}

}  // namespace

void writeLogLine(LogPriority prio, const std::string& tag, const std::string& text) {
    // Indexed by the priority's number: Verbose is 2 and gives V, Error is 6 and gives E.
    static const char* names = "??VDIWE";
    int p = static_cast<int>(prio);
    std::fprintf(stderr, "%c/%s: %s\n", (p >= 0 && p <= 6) ? names[p] : '?', tag.c_str(), text.c_str());
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

void logPrint(LogPriority prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = formatV(fmt, ap);
    va_end(ap);
    emit(prio, tag, text);
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = formatV(fmt, ap);
    va_end(ap);
    emit(LogPriority::Info, engineConfig().appName.c_str(), text);
}

}  // namespace eng
