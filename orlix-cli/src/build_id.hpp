#pragma once

namespace orlix {
/// "<short rev> (<12-digit rev>, built <time>)": the revision of the checkout and the time the
/// program was built. Defined in a file that the build writes (cmake/WriteBuildId.cmake).
extern const char BUILD_ID[];
}  // namespace orlix
