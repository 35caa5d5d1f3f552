// Recording host back end for tests.
#include "services/host/RecordingHostBackend.h"

bool RecordingHostBackend::call(const std::string& className, const std::string& method,
                                const std::string& signature, HostReturn, const std::vector<HostArg>& args,
                                HostResult& result) {
    HostCallRecord record{className, method, signature, args};
    std::function<void(const HostCallRecord&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A missing method fails before it is recorded, so calls() does not show it and result
        // stays untouched.
        if (missing_.count(className) || missing_.count(className + "." + method)) return false;
        calls_.push_back(record);
        auto it = answers_.find(className + "." + method);
        // Without a table entry, result keeps whatever the caller put in it.
        if (it != answers_.end()) result = it->second;
        // Copied under the lock and run after it: the mutex is not recursive, so a hook that calls
        // setAnswer() or calls() would otherwise deadlock. An answer set by the hook counts from
        // the next call.
        hook = onCall;
    }
    if (hook) hook(record);
    return true;
}

void RecordingHostBackend::setAnswer(const std::string& className, const std::string& method,
                                     HostResult answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[className + "." + method] = std::move(answer);
}

void RecordingHostBackend::setMissing(const std::string& className, const std::string& method) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The bare class name is the key for a whole class; call() tests both forms.
    missing_.insert(method.empty() ? className : className + "." + method);
}

std::vector<HostCallRecord> RecordingHostBackend::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so a test can walk it while other threads go on recording.
    return calls_;
}

std::vector<HostCallRecord> RecordingHostBackend::callsOf(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCallRecord> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

void RecordingHostBackend::clear() {
    // Empties the records and both tables but leaves onCall set.
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    answers_.clear();
    missing_.clear();
}
