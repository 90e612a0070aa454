/*
 * Carries either outcome of a call in one object that callers test before they take the value or
 * the error. Both constructors are implicit, so a function can return a plain value or a plain
 * error, and nodiscard makes the compiler warn when a result is dropped.
 */
#pragma once
// Result<T, E>: a value or an error, returned up the call chain (GCC 12 has no std::expected).

#include <optional>
#include <utility>
#include <variant>

#include "orlix/hid/error.hpp"

namespace orlix::hid {

template <class T, class E = DeviceError>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    // Tests success, not the value: a Result<std::uint8_t> holding 0 is still true.
    explicit operator bool() const { return ok(); }

    // Requires ok(); on an error std::get throws std::bad_variant_access.
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    // Moves the value out of an expiring result, which move-only types need.
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(v_); }
    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    // Success is the empty optional, so `return {};` reports it.
    Result() = default;
    Result(E error) : e_(std::move(error)) {}

    bool ok() const { return !e_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Call only after ok() returned false: unlike std::get above, dereferencing an empty optional
    // is undefined behaviour, not an exception.
    E& error() & { return *e_; }
    const E& error() const& { return *e_; }
    E&& error() && { return *std::move(e_); }

private:
    std::optional<E> e_;
};

using Status = Result<void>;

}  // namespace orlix::hid
