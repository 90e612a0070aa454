#pragma once

#include <string_view>

#include "orlix/hid/result.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix {

/// "1532:00a3" into its two ids: hex halves split at the first colon, blanks and one "0x"
/// prefix allowed on either half.
hid::Result<hid::VidPid> parse_vid_pid(std::string_view text);

}  // namespace orlix
