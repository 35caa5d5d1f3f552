/*
 * Keeps one process-wide configuration behind a mutex; it is copied in and out whole under the
 * lock, so readers never see a half-written one.
 */
#include "engine/base/engine_config.h"

#include <mutex>

namespace eng {
namespace {

std::mutex& configMutex() {
    static std::mutex m;
    return m;
}

EngineConfig& configSlot() {
    static EngineConfig c;
    return c;
}

}  // namespace

void setEngineConfig(const EngineConfig& config) {
    std::lock_guard<std::mutex> lock(configMutex());
    configSlot() = config;
}

EngineConfig engineConfig() {
    std::lock_guard<std::mutex> lock(configMutex());
    return configSlot();
}

}  // namespace eng
