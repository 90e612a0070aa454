// A program outside the project that uses the installed orlix-hid: one catalogue look-up, and an
// open through an empty snapshot, whose error text pulls in the transport (hidapi) and the error
// texts ({fmt}) so that the link proves the package names all the library needs.
#include <cstdio>
#include <string>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/transport.hpp"

int main() {
    const orlix::hid::DeviceSpec* spec = orlix::hid::find_spec(0x1532, 0x00a3);
    if (spec == nullptr) return 1;
    std::printf("%.*s\n", static_cast<int>(spec->name.size()), spec->name.data());

    const auto context = orlix::hid::HidContext::from_records({});
    auto handle = orlix::hid::open_target(context, orlix::hid::VidPid{spec->vid, spec->pid});
    if (handle) return 1;
    std::printf("%s\n", handle.error().display().c_str());
    return 0;
}
