#pragma once
// The TOML library as the profile uses it: header-only, in the profile's files alone, so that
// the other commands never load it. Every file that needs it includes it through this header,
// so that all of them see the same configuration.

#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
// Its writers go through iostreams, whose locale machinery every run would then load.
#define TOML_ENABLE_FORMATTERS 0
// Numbers are read with from_chars. The library's other way is a stringstream, which links the
// C++ runtime's whole std::locale, bound and relocated at every start of every command. (How
// the program links the float reader without needing libm: see orlix-cli/CMakeLists.txt.)
#define TOML_FLOAT_CHARCONV 1
#define TOML_INT_CHARCONV 1
// The library's internal checks: hostile text reaches some of them ("[[%ouse]]" and "[3200, }"
// in version 3.3), and the library's own error paths after them refuse such text. Stopping the
// program there (debug builds) or letting the optimiser take them for granted (clang's release
// builds) is not: they check nothing here. The sanitizers and the fuzz target still see any
// fault that would follow.
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSERT
#define TOML_ASSERT(expr) static_assert(true)
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) static_assert(true)
#include <toml++/toml.h>
