#pragma once
// One virtual mouse: its settings, the answers it gives to feature reports, and the faults
// the user asked it to show. No I/O here; the ioctl glue feeds it bytes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "chaos.hpp"
#include "options.hpp"
#include "orlix/hid/report.hpp"

namespace orlix::sim {

/// What an ioctl completes with: its return value and, when that is -1, the errno.
struct IoctlResult {
    long value;
    int error = 0;
};

class Mouse {
public:
    explicit Mouse(const MouseOptions& options);

    /// HIDIOCSFEATURE with these bytes (report id first). Starts the next exchange.
    IoctlResult write_feature(const std::uint8_t* bytes, std::size_t len);

    /// HIDIOCGFEATURE: fills `out` with the answer to the pending request.
    /// Without a pending request the answer is all zero bytes (status 0x00) and 91 is returned.
    /// Before the answer is ready, or when the mouse is unready, the request comes back as it
    /// was written, status 0x00, and stays pending; while busy, it comes back with status 0x01
    /// and empty arguments, and stays pending too.
    IoctlResult read_feature(orlix::hid::WireBuffer& out);

    const MouseOptions& options() const { return options_; }
    /// How many exchanges have begun (requests written).
    unsigned exchanges() const { return exchanges_; }

private:
    struct Pending {
        unsigned exchange;
        orlix::hid::Report request;
        orlix::hid::Report answer;
        ChaosRead chaos;  ///< a healthy read unless the mouse is chaotic
        std::chrono::steady_clock::time_point ready;  ///< when the answer can be read
    };

    /// The answer a healthy mouse gives; applies writes to the state.
    orlix::hid::Report respond(const orlix::hid::Report& request);
    /// The last fault of this kind that applies to the exchange, or nullptr.
    const Fault* fault(Fault::Kind kind, unsigned exchange, const orlix::hid::Report& request) const;
    /// Whether this read is answered "retry again" by the busy fault that applies, counting it.
    bool answer_busy(unsigned exchange, const orlix::hid::Report& request);

    MouseOptions options_;
    MouseState state_;  // the live settings; options_.state holds the initial ones
    unsigned exchanges_ = 0;
    std::vector<unsigned> busy_answers_;  ///< per fault of options_: busy answers given so far
    std::optional<Pending> pending_;
};

}  // namespace orlix::sim
