#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "command_error.hpp"
#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/lighting.hpp"
#include "orlix/hid/result.hpp"

namespace orlix {

/// The model's zone with this name, compared byte for byte with ASCII letters case-folded.
/// A default name (`typed` false) that the model lacks falls back to the model's first zone;
/// a typed name is never replaced.
hid::Result<const hid::Zone*, CommandError> resolve_zone(const hid::DeviceSpec& spec,
                                                         std::string_view name, bool typed = true);

/// The effect of one zone that `args` describe, with its colours parsed: the one place where
/// effect parameters become an Effect, for the command line and for anything else that names
/// effects by their subcommand names. Custom colours are no effect of a zone (parse_colors).
hid::Result<hid::Effect, CommandError> build_effect(const EffectArgs& args);

/// Each colour text parsed in order; the first error ends the parse.
hid::Result<std::vector<hid::Rgb>, CommandError> parse_colors(
    const std::vector<std::string>& texts);

}  // namespace orlix
