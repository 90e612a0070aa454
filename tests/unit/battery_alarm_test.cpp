// When apply --watch tells a low battery: once per discharge, never while powered, and again
// only after power came and the level rose above the threshold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch.hpp"

namespace {

/// One step: "+" power connected, "-" power gone, a number: a level report (threshold 20).
/// The result: "W" for each level that is told, "." for one that is not, "x" for one that
/// is not even worth reading the threshold for.
std::string run(const std::vector<std::string>& steps) {
    orlix::BatteryAlarm alarm;
    std::string out;
    for (const auto& s : steps) {
        if (s == "+" || s == "-") {
            alarm.power(s == "+");
        } else if (!alarm.listening()) {
            out += 'x';
        } else {
            out += alarm.level(static_cast<unsigned>(std::stoul(s)), 20) ? 'W' : '.';
        }
    }
    return out;
}

TEST(BatteryAlarm, OncePerDischarge) {
    EXPECT_EQ(run({"50", "25", "19", "15", "10"}), "..Wxx");
    EXPECT_EQ(run({"20", "19"}), ".W") << "at the threshold is not below it";
}

TEST(BatteryAlarm, NoneWhilePowered) {
    EXPECT_EQ(run({"+", "10", "5"}), "xx");
    EXPECT_EQ(run({"+", "10", "-", "10"}), "xW");
}

TEST(BatteryAlarm, AgainAfterPowerAndAboveTheThreshold) {
    // Power alone or a level above alone does not count; a jitter around the threshold stays
    // one warning.
    EXPECT_EQ(run({"15", "22", "18", "+", "18", "-", "15"}), "Wxx..");
    EXPECT_EQ(run({"15", "+", "30", "-", "15"}), "W.W");
    EXPECT_EQ(run({"15", "+", "-", "30", "15"}), "W.W") << "charged, then above on battery";
}

}  // namespace
