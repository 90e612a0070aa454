#pragma once

namespace orlix {

/// The whole run: parse, configure logging, dispatch, report. Returns the exit status.
int run(int argc, const char* const* argv);

}  // namespace orlix
