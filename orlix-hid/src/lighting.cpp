/*
 * Carries out lighting reads and writes on an open device. Each function has a request builder
 * turn the handle's spec and its arguments into requests, and returns the builder's error before
 * anything is sent. The requests then go through transact() or transact_each(), and the getters
 * decode the answers, while set_brightness() needs only the exchange to succeed.
 */
#include "orlix/hid/lighting.hpp"

#include "orlix/hid/protocol.hpp"

namespace orlix::hid {

Status set_brightness(const DeviceHandle& handle, const Zone& zone, std::uint8_t brightness) {
    const auto request = set_brightness_request(handle.spec(), zone, brightness);
    if (!request) return request.error();
    auto answer = transact(handle, *request);
    if (!answer) return std::move(answer).error();
    return {};
}

Result<std::uint8_t> get_brightness(const DeviceHandle& handle, const Zone& zone) {
    const auto request = get_brightness_request(handle.spec(), zone);
    if (!request) return request.error();
    auto answer = transact(handle, *request);
    if (!answer) return std::move(answer).error();
    // Needs a zone with a brightness spec, which some catalogue zones lack, so the request builder
    // has to refuse those before this dereference.
    return read_brightness(zone.brightness->commands, *answer);
}

Result<LedStatus> get_led_status(const DeviceHandle& handle, const Zone& zone) {
    const auto requests = get_led_status_requests(handle.spec(), zone);
    if (!requests) return requests.error();
    // Three separate exchanges; the first failure ends the call, so a partly filled status is
    // never returned.
    auto state = transact(handle, requests->state);
    if (!state) return std::move(state).error();
    auto color = transact(handle, requests->color);
    if (!color) return std::move(color).error();
    auto effect = transact(handle, requests->effect);
    if (!effect) return std::move(effect).error();
    return read_led_status(*state, *color, *effect);
}

Status set_effect(const DeviceHandle& handle, const Zone& zone, const Effect& effect) {
    const auto requests = set_effect_requests(handle.spec(), zone, effect);
    if (!requests) return requests.error();
    return transact_each(handle, {requests->begin(), requests->end()});
}

Status set_custom_frame(const DeviceHandle& handle, std::span<const Rgb> colors) {
    const auto requests = custom_frame_requests(handle.spec(), colors);
    if (!requests) return requests.error();
    return transact_each(handle, {requests->begin(), requests->end()});
}

}  // namespace orlix::hid
