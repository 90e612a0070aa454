#pragma once
// Names close to a mistyped one, for the "similar ... exists" tips of usage errors.

#include <string_view>
#include <vector>

namespace orlix {

/// The Jaro similarity of `a` and `b`: 1 for equal texts, 0 for texts with nothing in common.
double jaro(std::string_view a, std::string_view b);

/// Names of `names` close to `typed`, least similar first.
std::vector<std::string_view> similar(std::string_view typed,
                                      const std::vector<std::string_view>& names);

}  // namespace orlix
