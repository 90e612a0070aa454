#pragma once
// What each model can light, from the catalogue: the LIGHTING section of orlix(1) and the
// per-model table of the README.

#include <string>

namespace orlix::docgen {

/// The ".SH LIGHTING" section of the manual page.
std::string lighting_man_section();
/// The Markdown table of the README, one row per model that has lighting.
std::string lighting_markdown();

}  // namespace orlix::docgen
