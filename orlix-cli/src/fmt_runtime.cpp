// The compiled part of {fmt}, built into the program instead of loaded from libfmt.so.
//
// Debian ships {fmt} only as a shared library, and libfmt.so in turn needs the shared C++
// runtime: loading and relocating both costs the dynamic loader more than the whole of `list`.
// This unit defines what libfmt.so would: the non-template functions of format-inl.h, and
// the templates that the headers declare without a definition.
// No std::locale: the program formats in the C locale only (no "L" specifier), and the
// locale machinery of the static C++ runtime would be relocated and bound at every start.
// A separator of 0 keeps "L" as the C locale has it, without grouping.
#define FMT_STATIC_THOUSANDS_SEPARATOR 0
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {

template FMT_API auto dragonbox::to_decimal(float x) noexcept -> dragonbox::decimal_fp<float>;
template FMT_API auto dragonbox::to_decimal(double x) noexcept -> dragonbox::decimal_fp<double>;

template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
template FMT_API void buffer<char>::append(const char*, const char*);
template FMT_API void vformat_to(buffer<char>&, string_view,
                                 basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);

}  // namespace detail
FMT_END_NAMESPACE
