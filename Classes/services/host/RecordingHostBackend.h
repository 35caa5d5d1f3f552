// A host back end for tests: records every call (class, method, signature,
// arguments) and answers from a table; methods not in the table are present
// with neutral answers unless marked missing. An optional hook lets a test act
// as the host, e.g. fire a callback from a thread of its own.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "services/host/HostCalls.h"

struct HostCallRecord {
    std::string className;
    std::string method;
    std::string signature;
    std::vector<HostArg> args;
};

class RecordingHostBackend : public HostBackend {
public:
    bool call(const std::string& className, const std::string& method, const std::string& signature,
              HostReturn ret, const std::vector<HostArg>& args, HostResult& result) override;

    // Answer of className.method (slash-form class name).
    void setAnswer(const std::string& className, const std::string& method, HostResult answer);
    // Makes className.method (or the whole class when method is empty) missing.
    void setMissing(const std::string& className, const std::string& method = "");
    std::function<void(const HostCallRecord&)> onCall;

    std::vector<HostCallRecord> calls() const;
    // Calls of one method, in order.
    std::vector<HostCallRecord> callsOf(const std::string& method) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<HostCallRecord> calls_;
    std::map<std::string, HostResult> answers_;
    std::set<std::string> missing_;
};
