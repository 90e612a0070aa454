/*
 * Feeds arbitrary bytes to the colour parser as one text, ignoring the result.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orlix::parse_color({reinterpret_cast<const char*>(data), size});
    return 0;
}
