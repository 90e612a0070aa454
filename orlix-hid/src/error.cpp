/*
 * Builds device errors and turns them into text. The factories set a kind plus just the fields
 * that kind uses, and display() and debug() switch on the kind to read them back, so a new kind
 * with data needs its factory, both switches and operator== kept in step. classify_hid_failure()
 * picks a kind by searching the display text of a hidapi failure, so rewording
 * HidFailure::display() can change which error comes out.
 */
#include "orlix/hid/error.hpp"

#include <fmt/format.h>

#include <cstring>

namespace orlix::hid {

std::string HidFailure::display() const {
    switch (form_) {
        case Form::Message:
            return "hidapi error: " + text_;
        case Form::NoMessage:
            return "hidapi error: (could not get error message)";
        case Form::PartialWrite:
            return fmt::format("Failed to send all data: only sent {} out of {} bytes", sent_, all_);
    }
    // Reached only for a form without a case above; with no default label, a compiler can warn
    // when an enumerator is left out.
    return {};
}

// display() and debug() dereference failure_ for Kind::Hid without testing it, so an error of this
// kind must carry its failure.
DeviceError DeviceError::hid(HidFailure failure) {
    DeviceError e(Kind::Hid);
    e.failure_ = std::move(failure);
    return e;
}

DeviceError DeviceError::device_not_found(std::uint16_t vid, std::uint16_t pid) {
    DeviceError e(Kind::DeviceNotFound);
    e.vid_ = vid;
    e.pid_ = pid;
    return e;
}

DeviceError DeviceError::unsupported_device(std::uint16_t vid, std::uint16_t pid) {
    DeviceError e(Kind::UnsupportedDevice);
    e.vid_ = vid;
    e.pid_ = pid;
    return e;
}

DeviceError DeviceError::short_read(std::size_t got, std::size_t want) {
    DeviceError e(Kind::ShortRead);
    e.got_ = got;
    e.want_ = want;
    return e;
}

DeviceError DeviceError::unknown_status(std::uint8_t status) {
    DeviceError e(Kind::UnknownStatus);
    e.status_ = status;
    return e;
}

DeviceError DeviceError::away(std::string_view model) {
    DeviceError e(Kind::Away);
    e.model_ = model;
    return e;
}

DeviceError DeviceError::invalid_argument(const char* message) {
    DeviceError e(Kind::InvalidArgument);
    e.message_ = message;
    return e;
}

std::string DeviceError::display() const {
    switch (kind_) {
        case Kind::Hid:
            return "HID I/O error: " + failure_->display();
        case Kind::PermissionDenied:
            return "permission denied opening Razer HID device. Run `orlix udev install` to grant "
                   "the local user access on Linux, or run with sudo";
        case Kind::Disconnected:
            return "Razer device disconnected";
        case Kind::DeviceNotFound:
            // Four hex digits with leading zeros, so 0x00a3 reads 00a3; debug() prints the same
            // ids in decimal, where 0x1532 becomes 5426.
            return fmt::format("no Razer device with VID:PID {:04x}:{:04x} found on this system",
                               vid_, pid_);
        case Kind::UnsupportedDevice:
            return fmt::format("device {:04x}:{:04x} is not yet supported by orlix-hid", vid_, pid_);
        case Kind::ShortRead:
            return fmt::format("short HID read: got {} bytes, expected {}", got_, want_);
        case Kind::ResponseMismatch:
            return "response did not match request (class/cmd/seq mismatch)";
        case Kind::CommandFailed:
            return "device reported the command failed";
        case Kind::CommandTimeout:
            return "device timed out responding to command";
        case Kind::Away:
            return fmt::format(
                "{} does not answer: it is switched off, asleep or out of range of its receiver",
                model_);
        case Kind::CommandNotSupported:
            return "device reports the command is not supported";
        case Kind::UnknownStatus:
            return fmt::format("device returned unknown status byte 0x{:02x}", status_);
        case Kind::InvalidArgument:
            return fmt::format("invalid argument: {}", message());
        case Kind::Busy:
            return "the mouse is busy: another orlix process is using it";
    }
    return {};
}

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast keeps bytes from 0x80 up out of this branch where char is signed: 0xc3
                // would otherwise be negative and count as below 0x20. Such bytes are copied
                // unchanged, which leaves UTF-8 text intact.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

namespace {

std::string failure_debug(const HidFailure& f) {
    std::string out;
    switch (f.form()) {
        case HidFailure::Form::Message:
            return "HidApiError { message: " + debug_quoted(f.text()) + " }";
        case HidFailure::Form::NoMessage:
            return "HidApiErrorEmpty";
        case HidFailure::Form::PartialWrite:
            return fmt::format("IncompleteSendError {{ sent: {}, all: {} }}", f.sent(), f.all());
    }
    return out;
}

}  // namespace

std::string DeviceError::debug() const {
    switch (kind_) {
        case Kind::Hid:
            return "Hid(" + failure_debug(*failure_) + ")";
        case Kind::PermissionDenied: return "PermissionDenied";
        case Kind::Disconnected: return "Disconnected";
        case Kind::DeviceNotFound: return fmt::format("DeviceNotFound({}, {})", vid_, pid_);
        case Kind::UnsupportedDevice: return fmt::format("UnsupportedDevice({}, {})", vid_, pid_);
        case Kind::ShortRead: return fmt::format("ShortRead {{ got: {}, want: {} }}", got_, want_);
        case Kind::ResponseMismatch: return "ResponseMismatch";
        case Kind::CommandFailed: return "CommandFailed";
        case Kind::CommandTimeout: return "CommandTimeout";
        case Kind::Away: return "Away(" + debug_quoted(model_) + ")";
        case Kind::CommandNotSupported: return "CommandNotSupported";
        case Kind::UnknownStatus: return fmt::format("UnknownStatus({})", status_);
        case Kind::InvalidArgument: {
            return "InvalidArgument(" + debug_quoted(message()) + ")";
        }
        case Kind::Busy: return "Busy";
    }
    return {};
}

// Compares the fields of every kind, not just those the kind at hand uses. The factories leave the
// unused ones untouched, so two short reads are equal when got and want agree.
bool operator==(const DeviceError& a, const DeviceError& b) {
    return a.kind_ == b.kind_ && a.status_ == b.status_ && a.vid_ == b.vid_ && a.pid_ == b.pid_ &&
           a.got_ == b.got_ && a.want_ == b.want_ && a.message() == b.message() &&
           a.model_ == b.model_ &&
           a.failure_ == b.failure_;
}

DeviceError classify_hid_failure(HidFailure failure, HidCall call) {
    // Taken before failure is moved from at the end. The fixed wording for a missing message or a
    // partial write holds none of the words searched for, so both end as Kind::Hid.
    std::string text = failure.display();
    for (char& c : text) {
        // Lowers ASCII letters only, whatever the locale; the words searched for below must be
        // lower case to match.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    auto has = [&](std::string_view needle) { return text.find(needle) != std::string::npos; };
    // Refused access is recognised only while opening; from another call the same words stay a
    // plain HID error unless a disconnect word matches too. Tested first, so an open failure that
    // mentions both is reported as denied.
    if (call == HidCall::Open &&
        (has("permission") || has("eacces") || has("access is denied"))) {
        return DeviceError::permission_denied();
    }
    // "No such file or directory": the node went away between enumeration and opening.
    if (has("no such device") || has("disconnect") || has("not connected") || has("enoent") ||
        has("no such file or directory")) {
        return DeviceError::disconnected();
    }
    return DeviceError::hid(std::move(failure));
}

}  // namespace orlix::hid
