/*
 * Passes log calls to one process-wide sink; until install() supplies callbacks, enabled() answers
 * false and write() drops the message.
 */
#include "orlix/hid/log.hpp"

namespace orlix::hid::log {

namespace {
Sink g_sink{nullptr, nullptr};
}

void install(Sink sink) { g_sink = sink; }

bool enabled(Level level, std::string_view target) {
    return g_sink.enabled != nullptr && g_sink.enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
    if (g_sink.write != nullptr) g_sink.write(level, target, message);
}

}  // namespace orlix::hid::log
