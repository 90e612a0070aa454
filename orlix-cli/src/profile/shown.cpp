// Text of the profile as messages show it.

#include "shown.hpp"

#include "text.hpp"

namespace orlix::profile {

namespace {

std::string cut(std::string_view text, std::size_t characters) {
    // Before the lead byte of the first character too many, so that no sequence is split.
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (count++ == characters) return escape_controls(text.substr(0, at)) + "…";
    }
    return escape_controls(text);
}

}  // namespace

std::string shown(std::string_view text) {
    return cut(text, 40);
}

std::string shown_message(std::string_view text) {
    return cut(text, 200);
}

}  // namespace orlix::profile
