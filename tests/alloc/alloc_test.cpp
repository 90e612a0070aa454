// The exchange path allocates nothing: framing a report, reading one back, and a whole exchange
// with a mouse while tracing is off. Allocations are counted by replacing the global operator
// new of this test binary; every C++ allocation of the library goes through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/log.hpp"
#include "orlix/hid/protocol.hpp"
#include "orlix/hid/report.hpp"
#include "orlix/hid/transport.hpp"

namespace {

bool g_counting = false;
std::size_t g_allocations = 0;

void* allocate(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t align) {
    if (g_counting) ++g_allocations;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

/// Counts the C++ allocations made while it is alive.
class AllocationCount {
public:
    AllocationCount() {
        g_allocations = 0;
        g_counting = true;
    }
    ~AllocationCount() { g_counting = false; }
    std::size_t value() const { return g_allocations; }
};

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_aligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_aligned(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
    return operator new(size, t);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace orlix::hid {
namespace {

TEST(ExchangeAllocations, CounterSeesAllocations) {
    // Guards the tests below: a counter that saw nothing would pass them all.
    AllocationCount count;
    std::string text(100, 'x');
    EXPECT_GE(count.value(), 1u);
}

TEST(ExchangeAllocations, EncodeAndDecodeAllocateNothing) {
    Report request = Report::request(0x1f, 0x04, 0x05, 7);
    for (std::size_t i = 0; i < ARGS_LEN; ++i) request.arguments[i] = static_cast<std::uint8_t>(i);

    AllocationCount count;
    const WireBuffer wire = encode(request);
    const Report with_id = decode(wire.data(), WIRE_LEN);
    const Report without_id = decode(wire.data() + 1, REPORT_LEN);
    EXPECT_EQ(count.value(), 0u);
    EXPECT_EQ(with_id, request);
    EXPECT_EQ(without_id, request);
}

TEST(ExchangeAllocations, PollingBuildersAndReadersAllocateNothing) {
    // One model of each polling command set: two requests to build for HyperPolling.
    for (const std::uint16_t pid : {std::uint16_t{0x007c}, std::uint16_t{0x00c1}}) {
        const DeviceSpec* spec = find_spec(RAZER_VID, pid);
        ASSERT_NE(spec, nullptr);
        ASSERT_TRUE(spec->polling.has_value());
        AllocationCount count;
        const auto read = get_polling_rate_request(*spec);
        const auto write = set_polling_rate_requests(*spec, 1000);
        const auto refused = set_polling_rate_requests(*spec, 250);
        const auto rate = read_polling_rate(spec->polling->commands, Report{});
        EXPECT_EQ(count.value(), 0u) << spec->name;
        EXPECT_TRUE(read.ok() && write.ok());
        EXPECT_FALSE(refused.ok() || rate.ok()) << "250 Hz is refused; code 0 is unknown";
    }
}

/// A mouse of the virtual-mouse runner this test runs under: the first record of a catalogued
/// Razer model in the snapshot.
class TransactAllocations : public ::testing::Test {
protected:
    void SetUp() override {
        auto context = HidContext::create();
        ASSERT_TRUE(context) << context.error().text;
        context_.emplace(std::move(*context));
        for (const HidRecord& r : context_->records()) {
            if (r.vendor_id == RAZER_VID && find_spec(r.vendor_id, r.product_id) != nullptr) {
                auto opened = open_target(*context_, VidPid{r.vendor_id, r.product_id});
                ASSERT_TRUE(opened) << opened.error().display();
                device_.emplace(std::move(*opened));
                return;
            }
        }
        FAIL() << "no Razer mouse in the HID snapshot; run this test under orlix-sim";
    }

    void TearDown() override { log::install({nullptr, nullptr}); }

    /// Exchanges every request `rounds` times and returns how many allocations that made.
    std::size_t allocations_of(std::span<const Report> requests, int rounds) {
        AllocationCount count;
        for (int i = 0; i < rounds; ++i) {
            for (const Report& request : requests) {
                const Result<Report> answer = transact(*device_, request);
                if (!answer) {
                    ADD_FAILURE() << answer.error().display();
                    return count.value();
                }
            }
        }
        return count.value();
    }

    std::optional<HidContext> context_;
    std::optional<DeviceHandle> device_;
};

TEST_F(TransactAllocations, NoLoggerInstalled) {
    const DeviceSpec& spec = device_->spec();
    const Report requests[] = {*get_firmware_request(spec), *get_serial_request(spec)};
    EXPECT_EQ(allocations_of(requests, 20), 0u);
}

TEST_F(TransactAllocations, TraceFilteredOut) {
    // As the program runs by default: a logger is installed and lets warnings through.
    log::install({[](log::Level level, std::string_view) { return level <= log::Level::Warn; },
                  [](log::Level, std::string_view, std::string_view) {}});
    const DeviceSpec& spec = device_->spec();
    auto dpi = get_dpi_request(spec);
    ASSERT_TRUE(dpi);
    const Report requests[] = {*get_firmware_request(spec), *dpi};
    EXPECT_EQ(allocations_of(requests, 20), 0u);
}

}  // namespace
}  // namespace orlix::hid
