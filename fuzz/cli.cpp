// The whole command-line parse, with an argument vector cut from the input at NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser.hpp"
#include "vid_pid.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args{"orlix"};
    // The limit of 64 counts the program name, so at most 63 pieces are cut and the rest of a
    // longer input is dropped.
    while (!input.empty() && args.size() < 64) {
        const auto nul = input.find('\0');
        // Two NULs in a row give an empty argument, but a NUL at the very end adds none.
        args.push_back(input.substr(0, nul));
        input = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
    }
    auto outcome = orlix::parse_command_line(args);
    if (auto* cli = std::get_if<orlix::Cli>(&outcome); cli != nullptr && cli->device) {
        (void)orlix::parse_vid_pid(*cli->device);
    }
    return 0;
}
