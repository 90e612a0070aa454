/*
 * Plays one mouse at the feature-report level: a write is decoded and answered at once, and a read
 * hands that answer out, altered by the configured faults and the chaos draw. write_feature
 * numbers the exchange, drops any unread answer, lets respond change the live settings and parks
 * the result in pending_. read_feature then either gives a not-yet reply and keeps pending_, or
 * takes the answer out and alters it field by field, then as wire bytes, then in length. Settings
 * therefore change when the request is written, even if the read that follows fails.
 */
#include "mouse.hpp"

#include <algorithm>
#include <cstring>

#include "scroll.hpp"

namespace orlix::sim {

using orlix::hid::Report;
using orlix::hid::WireBuffer;

namespace {

constexpr std::uint8_t STATUS_UNREADY = 0x00;
constexpr std::uint8_t STATUS_BUSY = 0x01;
constexpr std::uint8_t STATUS_OK = 0x02;
constexpr std::uint8_t STATUS_FAILED = 0x03;
constexpr std::uint8_t STATUS_NOT_SUPPORTED = 0x05;
constexpr std::size_t MAX_STAGE_RECORDS = 11;  // 3 head bytes + 11 x 7 fit in 80 arguments
constexpr std::size_t CHECKSUM_AT = 89;        // wire offset: report id, then 88 report bytes

// Joins class and id into one constant usable as a case label: key(0x04, 0x85) is 0x0485.
constexpr unsigned key(std::uint8_t cls, std::uint8_t cmd) { return (unsigned{cls} << 8) | cmd; }

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

void put_be16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v & 0xff);
}

/// The rate that has `code` in one command set (a code member of PollRate), or nullptr.
const PollRate* rate_of(std::uint8_t PollRate::*set, std::uint8_t code) {
    for (const PollRate& r : POLL_RATES) {
        // Code 0 marks a rate the set lacks, so it must not match; otherwise a request carrying 0
        // would select the first such rate.
        if (code != 0 && r.*set == code) return &r;
    }
    return nullptr;
}

/// The code of a rate in one command set; 0 when the set cannot express it.
std::uint8_t code_of(std::uint8_t PollRate::*set, std::uint16_t hz) {
    for (const PollRate& r : POLL_RATES) {
        if (r.hz == hz) return r.*set;
    }
    return 0;
}

}  // namespace

// busy_answers_ runs parallel to options_.faults, one counter per index, so the fault list must
// keep its size and order after construction.
Mouse::Mouse(const MouseOptions& options)
    : options_(options), state_(options.state), busy_answers_(options.faults.size(), 0) {}

const Fault* Mouse::fault(Fault::Kind kind, unsigned exchange, const Report& request) const {
    const Fault* found = nullptr;
    for (const Fault& f : options_.faults) {
        if (f.kind == kind && f.when.matches(exchange, request.command_class, request.command_id)) {
            // No early exit, so a later fault replaces an earlier one: with
            // status=03@1-5,status=05@2 exchange 2 gets 05 and exchanges 1, 3, 4 and 5 get 03.
            found = &f;
        }
    }
    return found;
}

bool Mouse::answer_busy(unsigned exchange, const Report& request) {
    // Same search as fault(), but it keeps the index, which is needed to find the counter.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < options_.faults.size(); ++i) {
        const Fault& f = options_.faults[i];
        if (f.kind == Fault::Kind::Busy &&
            f.when.matches(exchange, request.command_class, request.command_id)) {
            found = i;
        }
    }
    if (!found) return false;
    const auto most = static_cast<unsigned long>(options_.faults[*found].value);
    // The count belongs to the fault, not to the exchange: busy=2 holds off two reads in all, and
    // later matching exchanges are answered straight away. A used-up fault still hides earlier
    // busy faults that match.
    if (busy_answers_[*found] >= most) return false;
    ++busy_answers_[*found];
    return true;
}

IoctlResult Mouse::write_feature(const std::uint8_t* bytes, std::size_t len) {
    // Counted before any fault is looked up, so the first write is exchange 1 and a write that
    // fails uses up a number too.
    const unsigned exchange = ++exchanges_;
    WireBuffer wire{};
    // A short write leaves the rest of the buffer zero, and bytes beyond the wire size are
    // dropped.
    std::memcpy(wire.data(), bytes, std::min(len, wire.size()));
    const Report request = orlix::hid::decode(wire.data(), wire.size());
    // Done before the error returns below: after a failed write there is nothing pending, and the
    // next read gets zeros rather than the previous answer.
    pending_.reset();
    if (const Fault* f = fault(Fault::Kind::WriteErrno, exchange, request)) {
        return {-1, static_cast<int>(f->value)};
    }
    std::optional<ChaosExchange> chaos;
    if (options_.chaos) {
        chaos.emplace(*options_.chaos, exchange);
        if (chaos->write().error != 0) return {-1, chaos->write().error};
    }
    auto ready = std::chrono::steady_clock::now();
    if (const Fault* f = fault(Fault::Kind::AnswerTime, exchange, request)) {
        ready += std::chrono::microseconds(f->value);
    }
    // respond runs here, after the error returns, so a failed write leaves the settings untouched.
    // A later ready time delays only the reading, not the change.
    Pending p{exchange, request, respond(request), {}, ready};
    if (chaos) p.chaos = chaos->disturb(request, p.answer);
    pending_ = p;
    // Only the reported count is short: the request has been carried out and its answer is
    // pending. A configured count wins over the one chaos drew.
    if (const Fault* f = fault(Fault::Kind::PartialWrite, exchange, request)) return {f->value};
    if (chaos && chaos->write().written >= 0) return {chaos->write().written};
    return {static_cast<long>(len)};
}

IoctlResult Mouse::read_feature(WireBuffer& out) {
    out.fill(0);
    if (!pending_) return {static_cast<long>(out.size())};
    // A copy, because pending_ is reset below while p is still in use.
    const Pending p = *pending_;
    using K = Fault::Kind;
    auto applies = [&](K kind) { return fault(kind, p.exchange, p.request); };

    // Comes before the unready and busy checks, so the error wins over both, and it uses up the
    // answer.
    if (const Fault* f = applies(K::ReadErrno)) {
        pending_.reset();
        return {-1, static_cast<int>(f->value)};
    }
    if (applies(K::Unready) || std::chrono::steady_clock::now() < p.ready) {
        // Not processed yet: the mouse hands back the request it holds.
        Report unprocessed = p.request;
        unprocessed.status = STATUS_UNREADY;
        out = orlix::hid::encode(unprocessed);
        return {static_cast<long>(out.size())};
    }
    // Checked after readiness, so reads that come too early do not use up the busy count.
    if (answer_busy(p.exchange, p.request)) {
        // "Retry again": the request's head with nothing in it; the answer is still to come.
        Report busy = p.request;
        busy.status = STATUS_BUSY;
        busy.arguments.fill(0);
        out = orlix::hid::encode(busy);
        return {static_cast<long>(out.size())};
    }
    // From here on the answer is spent, whatever the read returns; a second read finds nothing
    // pending.
    pending_.reset();
    if (p.chaos.error != 0) return {-1, p.chaos.error};
    Report answer = p.answer;
    if (applies(K::Stale)) ++answer.sequence;  // still the answer to another request
    if (const Fault* f = applies(K::Answer)) {
        // Overwrites only as many leading arguments as the fault has bytes; the rest of the real
        // answer stays. parse_fault caps the bytes at 80, so the copy stays inside the arguments.
        std::copy(f->bytes.begin(), f->bytes.end(), answer.arguments.begin());
    }
    if (const Fault* f = applies(K::Status)) answer.status = static_cast<std::uint8_t>(f->value);
    if (const Fault* f = applies(K::Class)) answer.command_class = static_cast<std::uint8_t>(f->value);
    if (const Fault* f = applies(K::Cmd)) answer.command_id = static_cast<std::uint8_t>(f->value);
    // Applied after the stale step, so an explicit sequence number replaces the shifted one.
    if (const Fault* f = applies(K::Seq)) answer.sequence = static_cast<std::uint16_t>(f->value);
    out = orlix::hid::encode(answer);
    // Must follow encode, since it alters the encoded byte itself; XOR with 0xff flips all its
    // bits, so the result always differs.
    if (p.chaos.bad_checksum) out[CHECKSUM_AT] ^= 0xff;
    if (const Fault* f = applies(K::Raw)) {
        // Discards all that was built above. Byte 0 stays 0 as the report id, and the at most 90
        // bytes that parse_fault accepts fill the rest.
        out.fill(0);
        std::copy(f->bytes.begin(), f->bytes.end(), out.begin() + 1);
    }
    // The length is only what the call reports; the buffer is not cut to it.
    long len = p.chaos.length;
    if (const Fault* f = applies(K::AnswerLen)) len = f->value;
    // A 90-byte answer is the report without its id byte, as some devices deliver it.
    if (len == static_cast<long>(orlix::hid::REPORT_LEN)) {
        // Source and target overlap by all but one byte, which memmove allows and memcpy does not.
        std::memmove(out.data(), out.data() + 1, orlix::hid::REPORT_LEN);
        out.back() = 0;
    }
    return {len};
}

Report Mouse::respond(const Report& request) {
    Report a = request;
    a.status = STATUS_OK;
    // Points into the answer itself, so read_answer wipes what it shows; reads must take selector
    // bytes from req instead.
    std::uint8_t* in = a.arguments.data();  // writes echo the request's arguments
    auto read_answer = [&] {
        // Reads keep the selector bytes the request carried and fill in the rest.
        a.arguments.fill(0);
        return a.arguments.data();
    };
    const std::uint8_t* req = request.arguments.data();
    // Per-LED reads keep the storage byte and LED id and answer from byte 2 on.
    auto led_read = [&] {
        std::uint8_t* out = read_answer();
        out[0] = req[0];
        out[1] = req[1];
        return out;
    };
    MouseState& s = state_;
    // Both polling command sets keep the one rate; a code the mouse does not know fails.
    auto write_poll = [&](std::uint8_t PollRate::*set, std::uint8_t code) {
        if (const PollRate* r = rate_of(set, code)) {
            s.poll_hz = r->hz;
        } else {
            a.status = STATUS_FAILED;
        }
    };
    switch (key(request.command_class, request.command_id)) {
        case key(0x04, 0x05):  // DPI
            s.dpi = {be16(in + 1), be16(in + 3)};
            break;
        case key(0x04, 0x85): {
            std::uint8_t* out = read_answer();
            out[0] = req[0];
            put_be16(out + 1, s.dpi.x);
            put_be16(out + 3, s.dpi.y);
            break;
        }
        case key(0x04, 0x06): {  // DPI stages
            s.active_stage = in[1];
            s.stages.clear();
            // Record k starts at byte 3 + 7k with its index, then x and y: for k = 1, x is at 11
            // and y at 13. The cap of 11 keeps the last record within bytes 73 to 79 however large
            // the count byte is.
            for (std::size_t k = 0; k < std::min<std::size_t>(in[2], MAX_STAGE_RECORDS); ++k) {
                s.stages.push_back({be16(in + 4 + 7 * k), be16(in + 6 + 7 * k)});
            }
            break;
        }
        case key(0x04, 0x86): {
            std::uint8_t* out = read_answer();
            out[0] = req[0];
            out[1] = s.active_stage;
            out[2] = static_cast<std::uint8_t>(s.stages.size());
            for (std::size_t k = 0; k < s.stages.size() && k < MAX_STAGE_RECORDS; ++k) {
                // Only five of the seven bytes are written; the last two stay zero from
                // read_answer.
                std::uint8_t* rec = out + 3 + 7 * k;
                rec[0] = static_cast<std::uint8_t>(k);
                put_be16(rec + 1, s.stages[k].x);
                put_be16(rec + 3, s.stages[k].y);
            }
            break;
        }
        case key(0x00, 0x05): write_poll(&PollRate::standard, in[0]); break;  // polling rate
        case key(0x00, 0x40): write_poll(&PollRate::hyper, in[1]); break;  // byte 0 counts writes
        // Yields 0 when the current rate, perhaps set through the other command set, has no code
        // in this one.
        case key(0x00, 0x85): read_answer()[0] = code_of(&PollRate::standard, s.poll_hz); break;
        case key(0x00, 0xc0): read_answer()[1] = code_of(&PollRate::hyper, s.poll_hz); break;
        case key(0x00, 0x81): {  // firmware
            std::uint8_t* out = read_answer();
            out[0] = s.firmware_major;
            out[1] = s.firmware_minor;
            break;
        }
        case key(0x00, 0x82): {  // serial
            std::uint8_t* out = read_answer();
            std::copy(s.device_serial.begin(), s.device_serial.end(), out);
            break;
        }
        case key(0x07, 0x03): s.idle_seconds = be16(in); break;  // idle timeout
        case key(0x07, 0x83): put_be16(read_answer(), s.idle_seconds); break;
        case key(0x07, 0x80): read_answer()[1] = s.battery_level; break;
        case key(0x07, 0x84): read_answer()[1] = s.charging; break;
        case key(0x07, 0x01): s.low_threshold = in[0]; break;  // low-battery threshold
        case key(0x07, 0x81): read_answer()[0] = s.low_threshold; break;
        case key(0x0f, 0x04): s.brightness[in[1]] = in[2]; break;  // zone brightness
        case key(0x0f, 0x84): led_read()[2] = s.brightness[req[1]]; break;
        case key(0x0f, 0x02):  // lighting effect: accepted, nothing to read back
        case key(0x0f, 0x03):  // custom frame row
            break;
        // Class 0x03 per-LED lighting: byte 1 is the LED id, byte 2 the value.
        case key(0x03, 0x00): s.led_state[in[1]] = in[2]; break;
        case key(0x03, 0x01): std::copy(in + 2, in + 5, s.led_color[in[1]].begin()); break;
        case key(0x03, 0x02): s.led_effect[in[1]] = in[2]; break;
        // Same array as zone brightness of class 0x0f, so a value written through either class is
        // read back through both.
        case key(0x03, 0x03): s.brightness[in[1]] = in[2]; break;
        case key(0x03, 0x80): led_read()[2] = s.led_state[req[1]]; break;
        case key(0x03, 0x81): {
            const auto& c = s.led_color[req[1]];
            std::copy(c.begin(), c.end(), led_read() + 2);
            break;
        }
        case key(0x03, 0x82): led_read()[2] = s.led_effect[req[1]]; break;
        case key(0x03, 0x83): led_read()[2] = s.brightness[req[1]]; break;
        case key(0x03, 0x0a):  // whole-mouse effect
        case key(0x03, 0x0b):  // frame row
        case key(0x03, 0x0c):  // one-row frame
        case key(0x03, 0x0d):  // per-LED effect of the newer class 0x03 models
            break;
        case key(0x07, 0x02): s.dock_brightness = in[0]; break;  // dock brightness
        case key(0x07, 0x82): read_answer()[0] = s.dock_brightness; break;
        default:
            // Scroll commands are tried last; when answer_scroll declines, the reply still echoes
            // the request's arguments.
            if (!answer_scroll(request, a, s.scroll)) a.status = STATUS_NOT_SUPPORTED;
            break;
    }
    return a;
}

}  // namespace orlix::sim
