/*
 * Checks the wording of device errors and the rule that turns a failed hidapi call into one of
 * them. Each error is compared in two renderings, a display sentence for the user and a debug form
 * that names the kind and its values. An error built from a hidapi failure keeps that failure as
 * its cause, while the other kinds tried here have none. The classifier reads only the failure's
 * text and the call that failed, so the same message can end as different kinds for an open and
 * for an exchange.
 */
#include <gtest/gtest.h>

#include "orlix/hid/error.hpp"

using namespace orlix::hid;

namespace {

// One error with both of its expected renderings, compared as whole strings, so a changed word,
// quote or space fails the row.
struct TextCase {
    DeviceError error;
    std::string display;
    std::string debug;
};

}  // namespace

// The two renderings format numbers differently. Product 0x00A3 shows as 00a3 in the display text,
// with four lower-case hex digits, and as 163 in the debug text. Status 7 shows as 0x07 and as 7.
// A string inside a debug text is put in quotes, as the Away and InvalidArgument rows show.
TEST(DeviceError, DisplayAndDebugTexts) {
    const TextCase cases[] = {
        {DeviceError::hid(HidFailure::message("ioctl (GFEATURE): Broken pipe")),
         "HID I/O error: hidapi error: ioctl (GFEATURE): Broken pipe",
         "Hid(HidApiError { message: \"ioctl (GFEATURE): Broken pipe\" })"},
        {DeviceError::hid(HidFailure::no_message()),
         "HID I/O error: hidapi error: (could not get error message)", "Hid(HidApiErrorEmpty)"},
        {DeviceError::hid(HidFailure::partial_write(90, 91)),
         "HID I/O error: Failed to send all data: only sent 90 out of 91 bytes",
         "Hid(IncompleteSendError { sent: 90, all: 91 })"},
        {DeviceError::permission_denied(),
         "permission denied opening Razer HID device. Run `orlix udev install` to grant the local "
         "user access on Linux, or run with sudo",
         "PermissionDenied"},
        {DeviceError::disconnected(), "Razer device disconnected", "Disconnected"},
        {DeviceError::device_not_found(0x1532, 0x0000),
         "no Razer device with VID:PID 1532:0000 found on this system", "DeviceNotFound(5426, 0)"},
        {DeviceError::device_not_found(0x1532, 0x00A3),
         "no Razer device with VID:PID 1532:00a3 found on this system",
         "DeviceNotFound(5426, 163)"},
        {DeviceError::unsupported_device(0x1532, 0xffff),
         "device 1532:ffff is not yet supported by orlix-hid", "UnsupportedDevice(5426, 65535)"},
        {DeviceError::short_read(64, 90), "short HID read: got 64 bytes, expected 90",
         "ShortRead { got: 64, want: 90 }"},
        {DeviceError::response_mismatch(),
         "response did not match request (class/cmd/seq mismatch)", "ResponseMismatch"},
        {DeviceError::command_failed(), "device reported the command failed", "CommandFailed"},
        {DeviceError::command_timeout(), "device timed out responding to command",
         "CommandTimeout"},
        {DeviceError::away("Razer Naga Pro (Wireless)"),
         "Razer Naga Pro (Wireless) does not answer: it is switched off, asleep or out of range "
         "of its receiver",
         "Away(\"Razer Naga Pro (Wireless)\")"},
        {DeviceError::command_not_supported(), "device reports the command is not supported",
         "CommandNotSupported"},
        {DeviceError::unknown_status(0x0a), "device returned unknown status byte 0x0a",
         "UnknownStatus(10)"},
        {DeviceError::unknown_status(7), "device returned unknown status byte 0x07",
         "UnknownStatus(7)"},
        {DeviceError::invalid_argument("expected VID:PID"), "invalid argument: expected VID:PID",
         "InvalidArgument(\"expected VID:PID\")"},
        {DeviceError::busy(), "the mouse is busy: another orlix process is using it", "Busy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
}

// cause() returns a pointer that is null when no hidapi failure lies behind the error. The cause's
// own text lacks the "HID I/O error: " prefix that the outer display puts in front of it.
TEST(DeviceError, OnlyHidHasACause) {
    const auto hid = DeviceError::hid(HidFailure::message("x"));
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(hid.cause(), nullptr);
    EXPECT_EQ(hid.cause()->display(), "hidapi error: x");
    EXPECT_EQ(DeviceError::permission_denied().cause(), nullptr);
    EXPECT_EQ(DeviceError::disconnected().cause(), nullptr);
    EXPECT_EQ(DeviceError::short_read(0, 90).cause(), nullptr);
}

// A permission text counts only when opening. On an open node the same words stay a plain Hid
// failure, whereas the texts for a missing device mean Disconnected for both calls.
TEST(ClassifyHidFailure, SortsByTheLowerCasedText) {
    using K = DeviceError::Kind;
    struct Case {
        std::string text;
        K open;      ///< the failure of opening the node
        K exchange;  ///< the same failure on a read or write of an open node
    };
    // The second row holds both kinds of wording, which fixes the order of the tests. On open the
    // permission words win over "no such device"; on an exchange they are not considered, so the
    // row ends as Disconnected.
    const Case cases[] = {
        {"Failed to open a device with path '/dev/hidraw0': Permission denied",
         K::PermissionDenied, K::Hid},
        {"PERMISSION and No Such Device", K::PermissionDenied, K::Disconnected},
        {"EACCES", K::PermissionDenied, K::Hid},
        {"Access is denied.", K::PermissionDenied, K::Hid},
        {"ioctl (SFEATURE): Permission denied", K::PermissionDenied, K::Hid},
        {"ioctl (SFEATURE): No such device", K::Disconnected, K::Disconnected},
        {"device DISCONNECTED", K::Disconnected, K::Disconnected},
        {"not connected", K::Disconnected, K::Disconnected},
        {"errno EnoEnt", K::Disconnected, K::Disconnected},
        // The node went away between enumeration and opening.
        {"Failed to open a device with path '/dev/hidraw0': No such file or directory",
         K::Disconnected, K::Disconnected},
        {"ioctl (GFEATURE): Broken pipe", K::Hid, K::Hid},
        {"Perm\xc4\xb0ssion", K::Hid, K::Hid},  // only ASCII letters are folded
    };
    for (const Case& c : cases) {
        // Runs each text through both calls, pairing the call with the kind expected for it.
        for (const auto& [call, kind] : {std::pair{HidCall::Open, c.open},
                                        std::pair{HidCall::Exchange, c.exchange}}) {
            // Names the call in a failure message, since both passes share the same text and the
            // same lines.
            SCOPED_TRACE(call == HidCall::Open ? "open" : "exchange");
            const DeviceError e = classify_hid_failure(HidFailure::message(c.text), call);
            EXPECT_EQ(e.kind(), kind) << c.text;
            // Only the Hid kind carries the original failure on. The other kinds replace it, so
            // its text can no longer be reached through the error.
            if (kind == K::Hid) {
                ASSERT_NE(e.cause(), nullptr);
                EXPECT_EQ(e.cause()->text(), c.text) << "the failure is kept unchanged";
            } else {
                EXPECT_EQ(e.cause(), nullptr) << "the failure is dropped";
            }
        }
    }
    // Failures without a free-form message have no words to match, so they stay Hid for either
    // call.
    for (const HidCall call : {HidCall::Open, HidCall::Exchange}) {
        EXPECT_EQ(classify_hid_failure(HidFailure::partial_write(90, 91), call).kind(), K::Hid);
        EXPECT_EQ(classify_hid_failure(HidFailure::no_message(), call).kind(), K::Hid);
    }
}
