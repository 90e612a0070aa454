// The escaping of device text into JSON strings, on random bytes: the result must be a JSON
// string that a real parser accepts, it must give back valid UTF-8 text unchanged, and writing
// what it decodes to must give the same string again.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json.hpp"
#include "text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string written;
    orlix::json::append_string(written, input);
    for (char c : written) {
        if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
    }

    const auto parsed = nlohmann::json::parse(written, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_string()) __builtin_trap();
    const auto& text = parsed.get_ref<const std::string&>();
    if (orlix::is_utf8(input) && text != input) __builtin_trap();

    std::string again;
    orlix::json::append_string(again, text);
    if (again != written) __builtin_trap();
    return 0;
}
