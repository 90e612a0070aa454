#pragma once
// The TOML library as the profile uses it: header-only, in the profile's files alone, so that
// the other commands never load it. Every file that needs it includes it through this header,
// so that all of them see the same configuration.

#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
// Its writers go through iostreams, whose locale machinery every run would then load.
#define TOML_ENABLE_FORMATTERS 0
// Whole numbers are read with from_chars. Floats (never a valid value here) keep the library's
// stringstream: its from_chars for floats would make the program need libm, which the portable
// build must not.
#define TOML_FLOAT_CHARCONV 0
#define TOML_INT_CHARCONV 1
#include <toml++/toml.h>
