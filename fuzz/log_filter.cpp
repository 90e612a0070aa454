// A log filter as ORLIX_LOG would hold it, then a few records through it. The input is the
// filter, optionally followed by a NUL byte and a message for its pattern to search.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logging.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orlix::logging::Level;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);
    const std::string_view message = nul == std::string_view::npos ? text : input.substr(nul + 1);
    const auto filter = orlix::logging::parse_filter(text);
    for (auto level : {Level::Error, Level::Debug, Level::Trace}) {
        for (std::string_view target : {"orlix_hid::transport", "orlix_cli", ""}) {
            if (orlix::logging::allows(filter, level, target)) {
                (void)orlix::logging::format_record(level, target, message, (size & 1) != 0);
            }
        }
    }
    if (const auto pattern = orlix::logging::compile_pattern(filter)) {
        (void)pattern->found_in(message);
        (void)pattern->found_in(text);
    }
    return 0;
}
