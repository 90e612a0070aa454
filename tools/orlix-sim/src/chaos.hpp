#pragma once
// A misbehaving mouse: each exchange goes wrong in a way drawn from a generator seeded by the
// user's seed and the exchange number, so that a run can be repeated answer for answer.

#include <cstdint>

#include "orlix/hid/report.hpp"

namespace orlix::sim {

/// splitmix64: tiny, fast, and the same numbers on every platform and compiler (the standard
/// library's distributions are not).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    /// A number in 0..n-1; n > 0.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 56); }
    /// True with a probability of `per_mille` / 1000.
    bool chance(std::uint32_t per_mille) { return below(1000) < per_mille; }

  private:
    std::uint64_t state_;
};

/// What happens to the write of one exchange of a chaotic mouse.
struct ChaosWrite {
    int error = 0;      ///< errno of a failed write; 0 when the mouse takes the request
    long written = -1;  ///< what a partial write reports; -1 for a whole write
};

/// What happens to the read that follows an accepted write.
struct ChaosRead {
    int error = 0;  ///< errno of a failed read; 0 when an answer comes back
    long length =
        static_cast<long>(orlix::hid::WIRE_LEN);  ///< what the read reports; 90: no id byte
    bool bad_checksum = false;
};

/// One exchange of a chaotic mouse. The write's fate is drawn first: a mouse that refuses the
/// write never sees the request, so its settings must not change.
class ChaosExchange {
  public:
    ChaosExchange(std::uint64_t seed, unsigned exchange);

    const ChaosWrite& write() const { return write_; }

    /// Draws the read's fate and disturbs `answer`, the answer a healthy mouse gives to
    /// `request`: status, class, command id, sequence, transaction id, data size and argument
    /// bytes, or the whole report.
    ChaosRead disturb(const orlix::hid::Report& request, orlix::hid::Report& answer);

  private:
    Rng rng_;
    ChaosWrite write_;
};

}  // namespace orlix::sim
