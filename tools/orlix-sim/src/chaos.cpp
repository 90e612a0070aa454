#include "chaos.hpp"

#include <cerrno>
#include <iterator>

namespace orlix::sim {

using orlix::hid::Report;

namespace {

// The ways a real mouse, its cable or its driver fail a feature-report ioctl.
constexpr int ERRNOS[] = {ENODEV, EPIPE, EIO, EACCES, ETIMEDOUT, EPROTO};

// Read lengths other than the two valid ones: nothing, one byte, a full-speed USB packet, one
// byte short or long, two reports, a page.
constexpr long ODD_LENGTHS[] = {0, 1, 64, 89, 92, 182, 4096};

constexpr unsigned key(std::uint8_t cls, std::uint8_t cmd) {
    return (unsigned{cls} << 8) | cmd;
}

int pick_errno(Rng& rng) {
    return ERRNOS[rng.below(std::size(ERRNOS))];
}

/// A value that differs from `v` in at least one bit.
std::uint8_t other_than(Rng& rng, std::uint8_t v) {
    return static_cast<std::uint8_t>(v ^ (1 + rng.below(255)));
}

}  // namespace

std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

ChaosExchange::ChaosExchange(std::uint64_t seed, unsigned exchange)
    // Neighbouring seeds and exchange numbers must not give related streams.
    : rng_(Rng(Rng(seed).next() + exchange).next()) {
    if (rng_.chance(20)) {
        write_.error = pick_errno(rng_);
    } else if (rng_.chance(20)) {
        write_.written = rng_.below(91);
    }
}

ChaosRead ChaosExchange::disturb(const Report& request, Report& answer) {
    ChaosRead read;
    if (rng_.chance(20)) {
        read.error = pick_errno(rng_);
        return read;
    }
    const std::uint32_t length = rng_.below(1000);
    if (length >= 940) {
        read.length =
            rng_.chance(500) ? ODD_LENGTHS[rng_.below(std::size(ODD_LENGTHS))] : rng_.below(4097);
    } else if (length >= 880) {
        read.length = 90;
    }
    read.bad_checksum = rng_.chance(30);

    if (rng_.chance(20)) {  // line noise: every field made up
        answer.status = rng_.byte();
        answer.transaction_id = rng_.byte();
        answer.sequence = static_cast<std::uint16_t>(rng_.next());
        answer.protocol_type = rng_.byte();
        answer.data_size = rng_.byte();
        answer.command_class = rng_.byte();
        answer.command_id = rng_.byte();
        for (auto& b : answer.arguments) b = rng_.byte();
        return read;
    }

    const std::uint32_t status = rng_.below(1000);
    if (status >= 920) {
        answer.status = rng_.byte();
    } else if (status >= 880) {
        answer.status = static_cast<std::uint8_t>(rng_.below(2));  // not ready, or "retry again"
    }
    if (rng_.chance(15)) answer.command_class = other_than(rng_, answer.command_class);
    if (rng_.chance(15)) answer.command_id = other_than(rng_, answer.command_id);
    if (rng_.chance(15)) {
        answer.sequence = static_cast<std::uint16_t>(answer.sequence ^ (1 + rng_.below(0xffff)));
    }
    if (rng_.chance(100)) answer.transaction_id = rng_.byte();
    if (rng_.chance(50)) answer.protocol_type = rng_.byte();
    if (rng_.chance(100)) answer.data_size = rng_.byte();  // also past the 80 argument bytes

    if (rng_.chance(50)) {
        for (auto& b : answer.arguments) b = rng_.byte();
    } else if (rng_.chance(150)) {
        for (std::uint32_t n = 1 + rng_.below(8); n > 0; --n) {
            answer.arguments[rng_.below(orlix::hid::ARGS_LEN)] = rng_.byte();
        }
    }

    // The fields that settings are read from, more often than blind noise would reach them.
    auto& args = answer.arguments;
    switch (key(request.command_class, request.command_id)) {
        case key(0x04, 0x86):  // DPI stages: active number and count up to 255
            if (rng_.chance(300)) args[2] = rng_.byte();
            if (rng_.chance(200)) args[1] = rng_.byte();
            break;
        case key(0x00, 0x85):  // polling rate code
            if (rng_.chance(200)) args[0] = rng_.byte();
            break;
        case key(0x00, 0xc0):  // HyperPolling rate code
            if (rng_.chance(200)) args[1] = rng_.byte();
            break;
        case key(0x00, 0x82):  // serial: mostly bytes that are not UTF-8 on their own
            if (rng_.chance(300)) {
                for (std::size_t i = 0; i < 22; ++i) {
                    const std::uint8_t b = rng_.byte();
                    args[i] = rng_.chance(500) ? static_cast<std::uint8_t>(b | 0x80) : b;
                }
            }
            break;
        default:
            break;
    }
    return read;
}

}  // namespace orlix::sim
