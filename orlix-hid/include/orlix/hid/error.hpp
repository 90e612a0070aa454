#pragma once
// The one error type of the device-access library, and the rule that sorts hidapi failures.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orlix::hid {

/// Description of one failed hidapi call.
class HidFailure {
public:
    enum class Form : std::uint8_t { Message, NoMessage, PartialWrite };

    /// hidapi supplied an error string (already converted from its wide characters).
    static HidFailure message(std::string text) { return {Form::Message, std::move(text), 0, 0}; }
    /// hidapi supplied no error string, or one that could not be converted to text.
    static HidFailure no_message() { return {Form::NoMessage, {}, 0, 0}; }
    /// A feature-report write that hidapi accepted only in part.
    static HidFailure partial_write(std::size_t sent, std::size_t all) {
        return {Form::PartialWrite, {}, sent, all};
    }

    Form form() const { return form_; }
    const std::string& text() const { return text_; }
    std::size_t sent() const { return sent_; }
    std::size_t all() const { return all_; }

    /// The text shown after "HID I/O error: ".
    std::string display() const;

    friend bool operator==(const HidFailure&, const HidFailure&) = default;

private:
    HidFailure(Form form, std::string text, std::size_t sent, std::size_t all)
        : form_(form), text_(std::move(text)), sent_(sent), all_(all) {}

    Form form_;
    std::string text_;
    std::size_t sent_;
    std::size_t all_;
};

/// Failure of any operation of the library. Owns its payload; refers to no device.
class DeviceError {
public:
    enum class Kind : std::uint8_t {
        Hid,
        PermissionDenied,
        Disconnected,
        DeviceNotFound,
        UnsupportedDevice,
        ShortRead,
        ResponseMismatch,
        CommandFailed,
        CommandTimeout,
        Away,
        CommandNotSupported,
        UnknownStatus,
        InvalidArgument,
        Busy,
    };

    static DeviceError hid(HidFailure failure);
    static DeviceError permission_denied() { return DeviceError(Kind::PermissionDenied); }
    static DeviceError disconnected() { return DeviceError(Kind::Disconnected); }
    static DeviceError device_not_found(std::uint16_t vid, std::uint16_t pid);
    static DeviceError unsupported_device(std::uint16_t vid, std::uint16_t pid);
    static DeviceError short_read(std::size_t got, std::size_t want);
    static DeviceError response_mismatch() { return DeviceError(Kind::ResponseMismatch); }
    static DeviceError command_failed() { return DeviceError(Kind::CommandFailed); }
    static DeviceError command_timeout() { return DeviceError(Kind::CommandTimeout); }
    /// A wireless mouse behind its receiver that does not answer (status 0x04): switched off,
    /// asleep or out of range. `model` must outlive the error (a catalogue name does).
    static DeviceError away(std::string_view model);
    static DeviceError command_not_supported() { return DeviceError(Kind::CommandNotSupported); }
    static DeviceError unknown_status(std::uint8_t status);
    /// `message` must be a static text: the error keeps the pointer.
    static DeviceError invalid_argument(const char* message);
    /// Another process held the mouse for longer than the open waits.
    static DeviceError busy() { return DeviceError(Kind::Busy); }

    Kind kind() const { return kind_; }
    std::uint16_t vid() const { return vid_; }
    std::uint16_t pid() const { return pid_; }
    std::size_t got() const { return got_; }
    std::size_t want() const { return want_; }
    std::uint8_t status() const { return status_; }
    std::string_view message() const { return message_ ? message_ : ""; }
    /// The model that is away (Away only).
    std::string_view model() const { return model_; }
    /// The underlying cause: the hidapi failure of `Hid`, nothing for every other variant.
    const HidFailure* cause() const { return failure_ ? &*failure_ : nullptr; }

    /// The one-line text shown to the user.
    std::string display() const;
    /// Diagnostic rendering: variant name and payload, as `ShortRead { got: 64, want: 90 }`.
    std::string debug() const;

    friend bool operator==(const DeviceError&, const DeviceError&);

private:
    explicit DeviceError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::uint8_t status_ = 0;
    std::uint16_t vid_ = 0;
    std::uint16_t pid_ = 0;
    std::size_t got_ = 0;
    std::size_t want_ = 0;
    const char* message_ = nullptr;
    std::string_view model_;
    std::optional<HidFailure> failure_;
};

/// `text` in double quotes, with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text);

/// The hidapi call that failed. Only opening can be refused for want of access rights: once
/// the node is open, a refused read or write is an I/O failure like any other, and telling the
/// user to install the access rule would send them the wrong way.
enum class HidCall : std::uint8_t { Open, Exchange };

/// Sorts a hidapi failure by its text: PermissionDenied (opening only), Disconnected (the
/// device or its node is gone) or Hid.
DeviceError classify_hid_failure(HidFailure failure, HidCall call);

}  // namespace orlix::hid
