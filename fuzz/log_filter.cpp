// A log filter as ORLIX_LOG would hold it, then a few records through it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logging.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orlix::logging::Level;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto filter = orlix::logging::parse_filter(text);
    for (auto level : {Level::Error, Level::Debug, Level::Trace}) {
        for (std::string_view target : {"orlix_hid::transport", "orlix_cli", ""}) {
            if (orlix::logging::allows(filter, level, target)) {
                (void)orlix::logging::format_record(level, target, text, (size & 1) != 0);
            }
        }
    }
    if (const auto pattern = orlix::logging::compile_pattern(filter)) (void)pattern->found_in(text);
    return 0;
}
