#pragma once
// The library's only door to logging. The program installs a sink once; until then nothing is
// enabled and nothing is written. Callers test `enabled` before they build any text.

#include <cstdint>
#include <string_view>

namespace orlix::hid::log {

enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

/// Target of every record the device library writes.
inline constexpr std::string_view TRANSPORT = "orlix_hid::transport";

struct Sink {
    bool (*enabled)(Level level, std::string_view target);
    void (*write)(Level level, std::string_view target, std::string_view message);
};

void install(Sink sink);
bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

}  // namespace orlix::hid::log
