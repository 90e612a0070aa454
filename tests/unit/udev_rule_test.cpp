// The generated access rule: it must name exactly the catalogued mice, hidraw nodes only, in a
// form udev reads, whatever rows the catalogue holds.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orlix/hid/catalogue.hpp"
#include "udev_rule.hpp"

namespace {

// getline drops the newline and yields no empty last element for text ending in one, so an empty
// string here means a blank line inside the body.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(UdevRule, TagsTheHidrawNodeOfEveryCataloguedProductAndNothingElse) {
    const std::string body = orlix::rule_body();
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.back(), '\n');
    EXPECT_EQ(body.find('\r'), std::string::npos);

    // regex_match needs the whole line to fit, so an extra key or trailing space fails. The
    // product id must be four lower-case hex digits, the form sysfs shows and udev compares as
    // text.
    const std::regex rule(
        R"re(SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="1532", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess", TAG\+="systemd", ENV\{SYSTEMD_USER_WANTS\}\+="orlix-apply@%k\.service")re");
    std::set<unsigned> in_rule;
    std::size_t header = 0;
    for (const std::string& line : lines_of(body)) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(line.empty()) << "no blank lines";
        if (line.starts_with("#")) {
            // Once a rule has been read the set is no longer empty, so a comment between or after
            // rules fails.
            EXPECT_EQ(in_rule.size(), 0u) << "the comment is a header";
            ++header;
            continue;
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, rule));
        const unsigned pid = std::stoul(m[1].str(), nullptr, 16);
        EXPECT_TRUE(in_rule.insert(pid).second) << "each product id once";
    }
    EXPECT_GE(header, 2u);
    EXPECT_LE(header, 4u);

    std::set<unsigned> catalogued;
    for (const auto& spec : orlix::hid::catalogue()) {
        ASSERT_EQ(spec.vid, orlix::hid::RAZER_VID);
        catalogued.insert(spec.pid);
    }
    // Equality works both ways: a catalogued mouse without a rule fails, and so does a rule for an
    // id outside the catalogue.
    EXPECT_EQ(in_rule, catalogued);
}

TEST(UdevRule, HeaderSaysWhatItGrantsAndHowToRemoveIt) {
    const std::string body = orlix::rule_body();
    // Cut before the first rule, because the rules themselves contain "hidraw", "uaccess" and
    // "orlix-apply@" and would satisfy the searches below without any header text.
    const std::string header = body.substr(0, body.find("\nSUBSYSTEM"));
    EXPECT_NE(header.find("hidraw"), std::string::npos);
    EXPECT_NE(header.find("uaccess"), std::string::npos);
    EXPECT_NE(header.find("orlix udev uninstall"), std::string::npos);
    EXPECT_NE(header.find("orlix-apply@"), std::string::npos);
}

TEST(UdevRule, SortsBeforeTheSeatRulesThatApplyTheTag) {
    // 73-seat-late.rules turns the uaccess tag into access; a rule read after it grants nothing.
    for (std::string_view path : {orlix::RULES_PATH, orlix::PACKAGED_RULES_PATH}) {
        // Only the file name is compared, since udev orders rules files by name whatever directory
        // they are in.
        const std::string_view name = path.substr(path.rfind('/') + 1);
        EXPECT_LT(name, "73-seat-late.rules") << path;
        EXPECT_TRUE(name.ends_with(".rules")) << path;
    }
}

}  // namespace
