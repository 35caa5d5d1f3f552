// The platform log: priority, tag and printf-style text. On the desktop it goes
// to stderr; tests install a sink to capture lines. Untrusted text must always
// be an argument, never the format.
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

using LogSink = std::function<void(LogPriority, const std::string& tag, const std::string& text)>;

// Replaces the sink (an empty function restores stderr). Thread-safe.
void setLogSink(LogSink sink);

// Writes one line to stderr as the engine does without a sink: "W/tag: text".
void writeLogLine(LogPriority prio, const std::string& tag, const std::string& text);

void logPrint(LogPriority prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The usual diagnostic line: info priority, tagged with the application's
// name (EngineConfig::appName).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
