/*
 * Carries out single operations on an open mouse, from dpi and polling rate to battery and serial.
 * A call builds its request from the handle's spec, runs it through transact, and for a read hands
 * the answer to the matching decoding function. Errors from any of these steps go back to the
 * caller, and a request that could not be built is never sent. No values are cached, so repeated
 * reads go to the device again.
 */
#include "orlix/hid/settings.hpp"

#include <optional>

#include "orlix/hid/protocol.hpp"

namespace orlix::hid {

namespace {

// Sends a request that passed its checks; a refused request is its own answer.
Result<Report> exchange(const DeviceHandle& handle, const Result<Report>& request) {
    if (!request) return request.error();
    return transact(handle, *request);
}

// Takes the result as an rvalue so that the error can be moved out; the answer to a successful
// write is discarded.
Status outcome(Result<Report>&& answer) {
    if (!answer) return std::move(answer).error();
    return {};
}

}  // namespace

Result<Dpi> get_dpi(const DeviceHandle& handle) {
    auto answer = exchange(handle, get_dpi_request(handle.spec()));
    if (!answer) return std::move(answer).error();
    // Dereferencing dpi relies on get_dpi_request having failed for a spec without one, so the
    // early return above must stay first.
    return read_dpi(*handle.spec().dpi, *answer);
}

Status set_dpi(const DeviceHandle& handle, std::uint16_t dpi) {
    return outcome(exchange(handle, set_dpi_request(handle.spec(), dpi)));
}

Result<DpiStages> get_dpi_stages(const DeviceHandle& handle) {
    auto answer = exchange(handle, get_dpi_stages_request(handle.spec()));
    if (!answer) return std::move(answer).error();
    return read_dpi_stages(*handle.spec().dpi, *answer);
}

Status set_dpi_stages(const DeviceHandle& handle, std::uint8_t active,
                      std::span<const DpiStage> stages) {
    return outcome(exchange(handle, set_dpi_stages_request(handle.spec(), active, stages)));
}

Result<std::uint16_t> get_polling_rate(const DeviceHandle& handle) {
    auto answer = exchange(handle, get_polling_rate_request(handle.spec()));
    if (!answer) return std::move(answer).error();
    // The same answer bytes are decoded according to the model's polling command set, so the
    // spec's commands go along with the answer.
    return read_polling_rate(handle.spec().polling->commands, *answer);
}

Status set_polling_rate(const DeviceHandle& handle, std::uint16_t hz) {
    const auto requests = set_polling_rate_requests(handle.spec(), hz);
    if (!requests) return requests.error();
    // A rate may take more than one request. They go out in order and the first failure stops the
    // rest, with the earlier ones already sent.
    return transact_each(handle, {requests->begin(), requests->end()});
}

Result<std::uint16_t> get_idle_timeout(const DeviceHandle& handle) {
    auto answer = exchange(handle, get_idle_timeout_request(handle.spec()));
    if (!answer) return std::move(answer).error();
    return read_idle_timeout(*answer);
}

Status set_idle_timeout(const DeviceHandle& handle, std::uint16_t seconds) {
    return outcome(exchange(handle, set_idle_timeout_request(handle.spec(), seconds)));
}

// Combines two or three exchanges into one status; an error in any of them fails the whole call,
// so no partly filled status is returned.
Result<BatteryStatus> get_battery(const DeviceHandle& handle) {
    const auto requests = get_battery_requests(handle.spec());
    if (!requests) return requests.error();
    auto level = transact(handle, requests->level);
    if (!level) return std::move(level).error();
    // Stays empty when the spec yields no charging request. Declared at function level because
    // read_battery receives a pointer to it below, with null standing for "not asked".
    std::optional<Report> charging;
    if (requests->charging) {
        auto answer = transact(handle, *requests->charging);
        if (!answer) return std::move(answer).error();
        charging = *answer;
    }
    auto threshold = transact(handle, requests->threshold);
    if (!threshold) return std::move(threshold).error();
    return read_battery(*level, charging ? &*charging : nullptr, *threshold);
}

Result<std::uint8_t> get_low_battery_threshold(const DeviceHandle& handle) {
    // Builds the same set of requests as get_battery but sends just the threshold one.
    const auto requests = get_battery_requests(handle.spec());
    if (!requests) return requests.error();
    auto answer = transact(handle, requests->threshold);
    if (!answer) return std::move(answer).error();
    return read_low_battery_threshold(*answer);
}

Result<std::uint8_t> set_low_battery_threshold(const DeviceHandle& handle, std::uint8_t percent) {
    auto answer = exchange(handle, set_low_battery_threshold_request(handle.spec(), percent));
    if (!answer) return std::move(answer).error();
    // The returned value is worked out from the requested percent, not from the answer, which only
    // shows that the write succeeded.
    return threshold_sent(percent);
}

Result<FirmwareVersion> get_firmware(const DeviceHandle& handle) {
    auto answer = exchange(handle, get_firmware_request(handle.spec()));
    if (!answer) return std::move(answer).error();
    // Decoding gets no spec here, so firmware answers are read the same way for all models.
    return read_firmware(*answer);
}

Result<std::string> get_serial(const DeviceHandle& handle) {
    auto answer = exchange(handle, get_serial_request(handle.spec()));
    if (!answer) return std::move(answer).error();
    return read_serial(*answer);
}

}  // namespace orlix::hid
