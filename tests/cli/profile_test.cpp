// The profile through the real binary against virtual mice: apply's requests and their order,
// what a bad file stops, which entry a mouse gets, save and --save, and where the file is.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_case.hpp"

using orlix::test::CliCase;
using orlix::test::frame;

namespace {

// Lancehead (Wired) 1532:0059 and (Wireless) 005a: every setting, zones logo, scroll, left and
// right; dpi, polling, battery and lighting under 0x3f, idle under 0xff; 800 us answers.
const std::string LANCEHEAD = "1532:0059";
// The low dpi ceiling matters to two kinds of row. An entry naming this id and 1532:0059 with dpi
// = 12000 is skipped here and kept for the other model. An entry naming this id alone with dpi =
// 9000 is refused before anything is sent. Its polling requests go out under 0xff, so the POLL
// constants below, built for the Lancehead with 0x3f, do not fit it and rows build their own
// frames.
const std::string COBRA = "1532:00a3";  // dpi up to 8500, polling under 0xff, zone logo only

// Reads the whole file through its stream buffer, so blank lines, trailing spaces and the last
// line feed all reach the comparison. A file that cannot be opened gives an empty string rather
// than an error. A profile that is missing when text was expected therefore shows up as an
// ordinary mismatch in the caller's EXPECT_EQ, and a missing file looks the same as an empty one.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    // Inserting an empty buffer sets failbit on ss, but str() still returns the empty text, so a
    // file of no bytes needs no case of its own.
    ss << in.rdbuf();
    return ss.str();
}

// Writes text as the whole content of path, replacing what was there. Rows put the profile at
// places such as cfg/orlix/profile.toml inside a fresh scratch directory, so the parent
// directories have to be made first: an ofstream creates a file but not the directories above it.
void spit(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file. The program started next therefore finds the complete text. A named stream kept
    // open across the run could leave part of it in the buffer.
    std::ofstream(path) << text;
}

/// "{P}" in any text of a row stands for the profile's path, "{D}" for its scratch directory.
std::string fill(std::string text, const std::string& dir, const std::string& path) {
    // The first pair is spelled out so that the list has a type to deduce. The second can then be
    // a plain braced pair converted to the same type.
    for (const auto& [key, value] : {std::pair{std::string("{P}"), path}, {"{D}", dir}}) {
        // Each search starts again at the beginning of the text, so a value that contained its own
        // key would keep this loop going for ever. The scratch path must therefore hold neither
        // {P} nor {D}. With the directory /tmp/x, the text "XDG_CONFIG_HOME={D}/cfg" becomes
        // "XDG_CONFIG_HOME=/tmp/x/cfg" after one pass, and the second search finds nothing and
        // ends the loop.
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// One row of the tables below. The rows fill run by member name and the other members by position,
// so the order file, where, after, mode is part of the format: a member put between them would
// shift the values of existing rows. A row that needs after must also spell out where, even when
// it is the default p.toml.
struct ProfileCase {
    // The command line, environment, mice and shell script of the run, with the output, status and
    // requests expected of it. Its texts may hold placeholders, which check_profile_case replaces
    // before the run, because the scratch directory is not known when the tables are written.
    CliCase run;
    std::string file = {};                  ///< the profile before the run; empty: there is none
    // A relative path, joined to the scratch directory to give {P}. It may have directories in it,
    // and it counts even when file is empty: {P} then names a place where nothing was written,
    // which a row's shell script may fill with a FIFO or which the program may create.
    std::string where = "p.toml";           ///< its place in the scratch directory
    // When this is unset and file is not empty, the profile must equal file after the run, so a
    // row for a refused or failed command need not say that nothing was written. When both are
    // left out, the profile's text is not compared.
    std::optional<std::string> after = {};  ///< the profile after the run
    // Unset in rows that do not care about the mode. It is written in octal, as 0600, to match
    // what the row's chmod asked for.
    std::optional<unsigned> mode = {};      ///< its permission bits after the run
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as ProfileCase. Without it, a failing row would be printed as a dump of the struct's
// bytes instead of its name.
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.run.name;
}

// Runs one row: write the profile, replace the placeholders, run the program, then look at what
// became of the file. The row is taken by value because the placeholders are replaced in place,
// and the parameter that GoogleTest hands out is const. The order matters: the file has to exist
// before the run, since shell scripts change its mode or link to it, and it is compared only once
// the run is over.
void check_profile_case(ProfileCase c) {
    const std::string dir = orlix::test::temp_dir("profile");
    const std::string path = dir + "/" + c.where;
    // An empty file member means that no profile is written, not that an empty one is. Rows for a
    // missing profile, a FIFO or a dangling link depend on the place being free. The text goes out
    // as it stands, without replacing placeholders, and the comparison with c.file further down
    // relies on that.
    if (!c.file.empty()) spit(path, c.file);
    // Messages of the program name the profile by its full path, so the expected output and errors
    // need the real path put in. The requests are left alone, because the bytes sent to a mouse do
    // not mention the file.
    for (auto* text : {&c.run.out, &c.run.err}) *text = fill(*text, dir, path);
    // Arguments are filled one by one, each staying a single argument whatever characters the path
    // has.
    for (auto& a : c.run.args) a = fill(a, dir, path);
    // These are NAME=value texts, so the placeholder is replaced within the value: "HOME={D}"
    // points the default place of the profile into the scratch directory rather than at the home
    // of whoever runs the tests.
    for (auto& e : c.run.env) e = fill(e, dir, path);
    // The path is pasted into shell source here. The scripts therefore put the placeholder in
    // single quotes, as in chmod 600 '{P}', which keeps a path with a space in it one word.
    c.run.shell = fill(c.run.shell, dir, path);
    orlix::test::check_case(c.run);
    if (c.mode) {
        // status() follows links, so for a linked profile this would be the mode of the file
        // behind the link, not of the link itself.
        const auto perms = std::filesystem::status(path).permissions();
        // Both sides are turned into octal text first, so that a failure reads 644 against 600,
        // the way chmod writes modes, and not 420 against 384.
        EXPECT_EQ(fmt::format("{:o}", static_cast<unsigned>(perms)), fmt::format("{:o}", *c.mode))
            << "the profile's mode afterwards";
    }
    // The comparison covers the whole text, byte for byte. That is what makes the save rows prove
    // that comments, blank lines, the order of keys and the entries of other mice came through,
    // besides the value that was changed.
    if (c.after) {
        EXPECT_EQ(slurp(path), fill(*c.after, dir, path)) << "the profile afterwards";
    } else if (!c.file.empty()) {
        // Reached by rows that give a profile but no text for afterwards, among them the apply
        // rows: apply reads the profile and must not write to it, whether it succeeds or stops at
        // an error.
        EXPECT_EQ(slurp(path), c.file) << "the profile must stay as it was";
    }
}

// The requests of each setting on the Lancehead (Wired).
const std::string POLL_1000 = frame(0x3f, 0x00, 0x05, 0x01, "01");
// The value sent is 1000 divided by the rate: 1000 Hz goes out as 01, 500 Hz as 02 and, in the
// rows that build their own frame, 125 Hz as 08.
const std::string POLL_500 = frame(0x3f, 0x00, 0x05, 0x01, "02");
// The axes are sent one after the other, high byte first: 1600 is 0x0640 and 1800 is 0x0708. The
// two differ so that swapped axes would show. One byte, two axes of two bytes and two zero bytes
// make up the 0x07 of the fourth argument.
const std::string DPI_1600_1800 = frame(0x3f, 0x04, 0x05, 0x07, "01 0640 0708 0000");
// One number in the profile is sent as both axes, so 0640 stands twice. The second and third
// arguments of frame, 0x04 and 0x05, are also what a virtual mouse's status=03@04:05 refers to:
// that option makes this request fail while the others succeed.
const std::string DPI_1600 = frame(0x3f, 0x04, 0x05, 0x07, "01 0640 0640 0000");
// Two stages of seven bytes follow the first three. They are numbered from 0, so the records begin
// with 00 and 01, while the active stage counts from 1, as in the profile. 800 is 0x0320 and 1600
// is 0x0640, each sent for both axes. The 17 bytes written out are fewer than the 0x26, or 38, of
// the fourth argument, which has room for five stages: 3 + 5 * 7.
const std::string STAGES_2 =
    frame(0x3f, 0x04, 0x06, 0x26, "01 02 02 00 0320 0320 0000 01 0640 0640 0000");
// 300 seconds is 0x012c, high byte first. Unlike the other Lancehead settings here, this one goes
// under 0xff, so a request built with the wrong first byte would not match.
const std::string IDLE_300 = frame(0xff, 0x07, 0x03, 0x02, "01 2c");
// The percentage is scaled to 255: 20 * 255 / 100 is 51, or 0x33. Fractions are dropped, as the
// limits in the rows show: 25 % gives 63.75 and is sent as 0x3f (63), and 5 % gives 12.75 and is
// sent as 0x0c (12).
const std::string THRESHOLD_20 = frame(0x3f, 0x07, 0x01, 0x01, "33");
// The second byte names the zone, 04 for the logo and 01 for the scroll wheel in the next
// constant, and the third is the brightness itself, without scaling: 255 is ff.
const std::string LOGO_255 = frame(0x3f, 0x0f, 0x04, 0x03, "01 04 ff");
// 128 is 0x80. It differs from the logo's 255 so that a value sent to the wrong zone cannot go
// unnoticed.
const std::string SCROLL_128 = frame(0x3f, 0x0f, 0x04, 0x03, "01 01 80");
// The zone stands in the second byte as it does for brightness, the effect in the third, and the
// last three bytes are the colour as red, green and blue: ff0000 is ff 00 00.
const std::string LOGO_STATIC = frame(0x3f, 0x0f, 0x02, 0x09, "01 04 01 00 00 01 ff 00 00");
// The fifth byte is the speed, here 02, which a static effect sends as 00. The row that asks for
// speed 99 expects 04 in this place, since the value is moved into the range 1 to 4 before it is
// sent. The colour is green, so that it cannot be mistaken for the logo's red.
const std::string SCROLL_REACTIVE = frame(0x3f, 0x0f, 0x02, 0x09, "01 01 05 00 02 01 00 ff 00");

// Keys in another order than apply's, so that the order of the requests is apply's own.
const std::string FULL = R"(# everything
[[mouse]]
ids = ["1532:0059", "1532:005a"]
effect.logo = { kind = "static", colors = ["#FF0000"] }
effect.Scroll = { kind = "reactive", colors = ["0,255,0"], speed = 2 }
brightness = { logo = 255, SCROLL = 128 }
threshold = 20
idle = 300
stages = { active = 2, list = [800, "1600x1600"] }
dpi = [1600, 1800]
poll = 1000
)";
// The exact sequence that apply must send for FULL, whose keys stand in nearly the reverse order:
// effects first and poll last. The comparison is on the joined text, so a swapped, missing or
// extra request fails it. Constants at namespace scope in one source file are initialised from top
// to bottom, so this one must stay below the frames it joins. Moved above them, it would read
// strings not yet constructed.
const std::string FULL_REQUESTS = POLL_1000 + DPI_1600_1800 + STAGES_2 + IDLE_300 + THRESHOLD_20 +
                                  LOGO_255 + SCROLL_128 + LOGO_STATIC + SCROLL_REACTIVE;
const std::string FULL_OUT =
    "Razer Lancehead (Wired) on /dev/hidraw0\n"
    "  poll: 1000 Hz\n"
    "  dpi: 1600x1800\n"
    "  stages: 800x800 1600x1600, active 2\n"
    "  idle: 300 s\n"
    "  threshold: 20%\n"
    "  brightness.logo: 255\n"
    "  brightness.scroll: 128\n"
    "  effect.logo: static ff0000\n"
    "  effect.scroll: reactive 00ff00 speed 2\n";

std::string entry(const std::string& keys) {
    return "[[mouse]]\nids = [\"1532:0059\"]\n" + keys;
}

// The suites share check_profile_case and need no state of their own. They are separate classes so
// that each group of rows has its own name in the results and can be run alone with a filter.
class ApplyCases : public ::testing::TestWithParam<ProfileCase> {};
TEST_P(ApplyCases, Run) {
    check_profile_case(GetParam());
}

// The position of a mouse in .mice decides its node: the first is /dev/hidraw0, the second
// /dev/hidraw1. An option after the id changes how that mouse answers: status=03@04:05 fails the
// dpi request alone, and status=04 without a command makes the mouse away from its first answer.
// The frame 0x00, 0x82 in some rows is the read of the serial number, expected where an entry for
// that model names a serial. Row names become test names through case_name, and GoogleTest needs
// them unique within a suite, so a copied row needs a new name.
INSTANTIATE_TEST_SUITE_P(
    Apply, ApplyCases,
    ::testing::Values(
        ProfileCase{{.name = "full entry in a fixed order",
                     .args = {"--profile", "{P}", "apply"},
                     .out = FULL_OUT,
                     .mice = {LANCEHEAD},
                     .reports = FULL_REQUESTS},
                    FULL},
        // The mouse keeps 5 to 25 %: the line tells the percent sent.
        ProfileCase{{.name = "threshold moved into the mouse's range",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  threshold: 25% (the most this mouse keeps; asked 50%)\n",
                     .mice = {LANCEHEAD},
                     .reports = frame(0x3f, 0x07, 0x01, 0x01, "3f")},
                    entry("threshold = 50\n")},
        // The reactive speed too: the mouse takes 1 to 4.
        ProfileCase{{.name = "reactive speed moved into the mouse's range",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  effect.logo: reactive ff0000 speed 4 (the most this mouse takes; "
                            "asked 99)\n",
                     .mice = {LANCEHEAD},
                     .reports = frame(0x3f, 0x0f, 0x02, 0x09, "01 04 05 00 04 01 ff 00 00")},
                    entry("effect.logo = { kind = \"reactive\", colors = [\"ff0000\"], speed = "
                          "99 }\n")},
        // Text in the user's own language where the TOML library can be trusted with it.
        ProfileCase{{.name = "text outside ASCII in comments and strings",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n  poll: 1000 Hz\n",
                     .mice = {LANCEHEAD + ",device-serial=PM3"},
                     .reports = frame(0x3f, 0x00, 0x82, 0x16) + POLL_1000},
                    "\xEF\xBB\xBF# Mäuse — ¡todas! 、\n"
                    "[[mouse]]\nids = [\"1532:0059\"]\nserial = \"Ü1\" # Büro\npoll = 125\n"
                    "[[mouse]]\nids = [\"1532:0059\"]\nserial = '''\nÜ2 ¡'''\npoll = 125\n"
                    "[[mouse]]\nids = [ # ¡\n  \"1532:0059\",  # 、\n]\npoll = 1000\n"},
        ProfileCase{{.name = "one number sets both axes",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n  dpi: 1600\n",
                     .mice = {LANCEHEAD},
                     .reports = DPI_1600},
                    entry("dpi = 1600\n")},
        ProfileCase{
            {.name = "json document",
             .args = {"--profile", "{P}", "--json", "apply"},
             .out =
                 R"j({"apply":[{"name":"Razer Lancehead (Wired)","id":"1532:0059","node":"/dev/hidraw0","settings":[{"key":"poll","value":"500 Hz","result":"applied"}]}]})j"
                 "\n",
             .mice = {LANCEHEAD},
             .reports = POLL_500},
            entry("poll = 500\n")},
        ProfileCase{{.name = "wave with its direction",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  effect.logo: wave direction 2\n",
                     .mice = {LANCEHEAD},
                     .reports = frame(0x3f, 0x0f, 0x02, 0x06, "01 04 04 02 28")},
                    entry("effect.logo = { kind = \"wave\", direction = 2 }\n")},
        // The wheel settings go before the lighting, whatever the file's order.
        ProfileCase{{.name = "scroll wheel",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Basilisk V3 on /dev/hidraw0\n"
                            "  scroll.mode: free\n"
                            "  scroll.smart_reel: on\n"
                            "  brightness.logo: 9\n",
                     .mice = {"1532:0099"},
                     .reports = frame(0x1f, 0x02, 0x14, 0x02, "01 01") +
                                frame(0x1f, 0x02, 0x17, 0x02, "01 01") +
                                frame(0x1f, 0x0f, 0x04, 0x03, "01 04 09")},
                    "[[mouse]]\nids = [\"1532:0099\"]\nbrightness = { logo = 9 }\n"
                    "scroll = { smart_reel = true, mode = \"Free\" }\n"},
        // The wheel goes after the threshold and before the lighting, whatever the file's order.
        ProfileCase{{.name = "scroll between threshold and brightness",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Basilisk V3 Pro (Wired) on /dev/hidraw0\n"
                            "  threshold: 20%\n"
                            "  scroll.mode: free\n"
                            "  brightness.logo: 9\n",
                     .mice = {"1532:00aa"},
                     .reports = frame(0x1f, 0x07, 0x01, 0x01, "33") +
                                frame(0x1f, 0x02, 0x14, 0x02, "01 01") +
                                frame(0x1f, 0x0f, 0x04, 0x03, "01 04 09")},
                    "[[mouse]]\nids = [\"1532:00aa\"]\nbrightness = { logo = 9 }\n"
                    "scroll = { mode = \"free\" }\nthreshold = 20\n"},
        // Every kind a zone's entry may name, the table's last one (on) too: entries of mice
        // that are not connected are checked all the same.
        ProfileCase{{.name = "every effect kind is taken",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  effect.logo: none\n"
                            "  effect.scroll: spectrum\n"
                            "  effect.left: breath-random\n"
                            "  effect.right: static 0000ff\n",
                     .mice = {LANCEHEAD}},
                    entry("effect.logo = { kind = \"none\" }\n"
                          "effect.scroll = { kind = \"spectrum\" }\n"
                          "effect.left = { kind = \"breath-random\" }\n"
                          "effect.right = { kind = \"static\", colors = [\"0000ff\"] }\n") +
                        "[[mouse]]\nids = [\"1532:005a\"]\n"
                        "effect.logo = { kind = \"breath-single\", colors = [\"ff0000\"] }\n"
                        "effect.scroll = { kind = \"breath-dual\", colors = [\"ff0000\", "
                        "\"00ff00\"] }\n"
                        "effect.left = { kind = \"reactive\", colors = [\"ff0000\"] }\n"
                        "effect.right = { kind = \"wave\", direction = 1 }\n"
                        "[[mouse]]\nids = [\"1532:0037\"]\n"
                        "effect.logo = { kind = \"blink\", colors = [\"ff0000\"] }\n"
                        "[[mouse]]\nids = [\"1532:0038\"]\neffect.logo = { kind = \"on\" }\n"},
        // Of several entries for any serial, the first; an entry for the mouse's serial before
        // any of them.
        ProfileCase{{.name = "the first entry for any serial",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n  poll: 500 Hz\n",
                     .mice = {LANCEHEAD},
                     .reports = POLL_500},
                    entry("poll = 500\n") + entry("poll = 1000\n")},
        ProfileCase{{.name = "the serial's entry before one for any serial",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n  poll: 500 Hz\n",
                     .mice = {LANCEHEAD + ",device-serial=PM2"},
                     .reports = frame(0x3f, 0x00, 0x82, 0x16) + POLL_500},
                    entry("poll = 1000\n") + entry("serial = \"PM2\"\npoll = 500\n")},
        ProfileCase{
            {.name = "json tells a skipped setting",
             .args = {"--profile", "{P}", "--json", "apply"},
             .out =
                 R"j({"apply":[{"name":"Razer Cobra","id":"1532:00a3","node":"/dev/hidraw0","settings":[{"key":"poll","value":"500 Hz","result":"applied"},{"key":"dpi","result":"skipped","error":"dpi: invalid argument: DPI out of range for this device (Razer Cobra)"}]}]})j"
                 "\n",
             .mice = {COBRA},
             .reports = frame(0xff, 0x00, 0x05, 0x01, "02")},
            "[[mouse]]\nids = [\"1532:00a3\", \"1532:0059\"]\ndpi = 12000\npoll = 500\n"},
        // A failed setting does not stop the ones after it.
        ProfileCase{{.name = "a failed setting mid-apply",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  poll: 1000 Hz\n"
                            "  dpi: failed: device reported the command failed\n"
                            "  idle: 300 s\n",
                     .err = "Error: 1 of 3 settings could not be applied\n",
                     .status = 1,
                     .mice = {LANCEHEAD + ",status=03@04:05"},
                     .reports = POLL_1000 + DPI_1600 + IDLE_300},
                    entry("poll = 1000\ndpi = 1600\nidle = 300\n")},
        ProfileCase{
            {.name = "json keeps the document of a partly failed apply",
             .args = {"--profile", "{P}", "--json", "apply"},
             .out =
                 R"j({"apply":[{"name":"Razer Lancehead (Wired)","id":"1532:0059","node":"/dev/hidraw0","settings":[{"key":"dpi","value":"1600","result":"failed","error":"device reported the command failed"}]}]})j"
                 "\n",
             .err = "Error: 1 of 1 settings could not be applied\n",
             .status = 1,
             .mice = {LANCEHEAD + ",status=03@04:05"},
             .reports = DPI_1600},
            entry("dpi = 1600\n")},
        // A mouse switched off, asleep or out of range behind its receiver answers status 04 to
        // its first request: one line, nothing more sent, and no failure.
        ProfileCase{{.name = "a mouse that is away",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0: away (switched off, asleep "
                            "or out of range); nothing applied\n",
                     .mice = {LANCEHEAD + ",status=04"},
                     .reports = POLL_1000},
                    entry("poll = 1000\ndpi = 1600\nidle = 300\n")},
        ProfileCase{
            {.name = "json says a mouse is away",
             .args = {"--profile", "{P}", "--json", "apply"},
             .out =
                 R"j({"apply":[{"name":"Razer Lancehead (Wired)","id":"1532:0059","node":"/dev/hidraw0","away":true,"settings":[]}]})j"
                 "\n",
             .mice = {LANCEHEAD + ",status=04"},
             .reports = POLL_1000},
            entry("poll = 1000\ndpi = 1600\n")},
        ProfileCase{{.name = "the other mice go on after one that is away",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0: away (switched off, asleep "
                            "or out of range); nothing applied\n"
                            "Razer Lancehead (Wired) on /dev/hidraw1\n  poll: 500 Hz\n",
                     .mice = {LANCEHEAD + ",status=04", LANCEHEAD},
                     .reports = POLL_500 + POLL_500},
                    entry("poll = 500\n")},
        // Gone after a setting went on: the rest fail as any setting does.
        ProfileCase{{.name = "a mouse that goes away mid-apply",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  poll: 1000 Hz\n"
                            "  dpi: failed: Razer Lancehead (Wired) does not answer: it is "
                            "switched off, asleep or out of range of its receiver\n",
                     .err = "Error: 1 of 2 settings could not be applied\n",
                     .status = 1,
                     .mice = {LANCEHEAD + ",status=04@04:05"},
                     .reports = POLL_1000 + DPI_1600},
                    entry("poll = 1000\ndpi = 1600\n")},
        // Only the entry whose serial is this mouse's; the serial read is the one extra exchange.
        ProfileCase{{.name = "serial picks the entry",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n  poll: 500 Hz\n",
                     .mice = {LANCEHEAD + ",device-serial=PM2"},
                     .reports = frame(0x3f, 0x00, 0x82, 0x16) + POLL_500},
                    "[[mouse]]\nids = [\"1532:0059\"]\nserial = \"PM1\"\npoll = 125\n"
                    "[[mouse]]\nids = [\"1532:0059\"]\nserial = \"PM2\"\npoll = 500\n"},
        ProfileCase{{.name = "an entry without serial serves the other mice",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n  poll: 1000 Hz\n",
                     .mice = {LANCEHEAD + ",device-serial=PM3"},
                     .reports = frame(0x3f, 0x00, 0x82, 0x16) + POLL_1000},
                    "[[mouse]]\nids = [\"1532:0059\"]\nserial = \"PM1\"\npoll = 125\n"
                    "[[mouse]]\nids = [\"1532:0059\"]\npoll = 1000\n"},
        ProfileCase{{.name = "no entry for this serial",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Nothing to apply\n",
                     .mice = {LANCEHEAD + ",device-serial=PM3"},
                     .reports = frame(0x3f, 0x00, 0x82, 0x16)},
                    "[[mouse]]\nids = [\"1532:0059\"]\nserial = \"PM1\"\npoll = 125\n"},
        // Mice without an entry are left alone; --node and -d narrow the run.
        ProfileCase{{.name = "mice without an entry are left alone",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw1\n  poll: 500 Hz\n",
                     .mice = {COBRA, LANCEHEAD},
                     .reports = POLL_500},
                    entry("poll = 500\n")},
        ProfileCase{{.name = "node by name",
                     .args = {"--profile", "{P}", "apply", "--node", "hidraw1"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw1\n  poll: 500 Hz\n",
                     .mice = {LANCEHEAD, LANCEHEAD},
                     .reports = POLL_500},
                    entry("poll = 500\n")},
        ProfileCase{{.name = "node by path",
                     .args = {"--profile", "{P}", "apply", "--node", "/dev/hidraw0"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n  poll: 500 Hz\n",
                     .mice = {LANCEHEAD, LANCEHEAD},
                     .reports = POLL_500},
                    entry("poll = 500\n")},
        ProfileCase{{.name = "a node orlix does not drive",
                     .args = {"--profile", "{P}", "apply", "--node", "hidraw0"},
                     .out = "Nothing to apply\n",
                     .mice = {LANCEHEAD + ",iface=2", LANCEHEAD},
                     .reports = ""},
                    entry("poll = 500\n")},
        ProfileCase{{.name = "device narrows to a model",
                     .args = {"--profile", "{P}", "-d", "1532:00a3", "apply"},
                     .out = "Razer Cobra on /dev/hidraw1\n  poll: 125 Hz\n",
                     .mice = {LANCEHEAD, COBRA},
                     .reports = frame(0xff, 0x00, 0x05, 0x01, "08")},
                    entry("poll = 500\n") + "[[mouse]]\nids = [\"1532:00a3\"]\npoll = 125\n"},
        // One entry may name ids whose models differ: a value one of them refuses is skipped
        // there and kept for the other.
        ProfileCase{{.name = "a value another id of the entry takes",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Cobra on /dev/hidraw0\n"
                            "  poll: 500 Hz\n"
                            "  dpi: skipped: dpi: invalid argument: DPI out of range for this "
                            "device (Razer Cobra)\n",
                     .mice = {COBRA},
                     .reports = frame(0xff, 0x00, 0x05, 0x01, "02")},
                    "[[mouse]]\nids = [\"1532:00a3\", \"1532:0059\"]\ndpi = 12000\npoll = 500\n"},
        ProfileCase{{.name = "an open failure",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  open: failed: Razer device disconnected\n",
                     .err = "Error: 1 of 1 settings could not be applied\n\nCaused by:\n    "
                            "Razer Lancehead (Wired) on /dev/hidraw0: Razer device disconnected\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = "",
                     .shell = "rm \"$UMOCKDEV_DIR/dev/hidraw0\"; exec \"$0\" \"$@\""},
                    entry("poll = 500\n")},
        // Another orlix holds the first mouse past the wait: the error names it and why, and
        // the other mouse still gets its settings.
        ProfileCase{{.name = "a busy mouse is named in the error",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Razer Lancehead (Wired) on /dev/hidraw0\n"
                            "  open: failed: the mouse is busy: another orlix process is using "
                            "it\n"
                            "Razer Lancehead (Wired) on /dev/hidraw1\n  poll: 500 Hz\n",
                     .err = "Error: 1 of 2 settings could not be applied\n\nCaused by:\n    "
                            "Razer Lancehead (Wired) on /dev/hidraw0: the mouse is busy: another "
                            "orlix process is using it\n",
                     .status = 1,
                     .mice = {LANCEHEAD, LANCEHEAD},
                     .reports = POLL_500,
                     .shell = "exec 9</dev/hidraw0 && flock 9 && \"$0\" \"$@\" 9<&-"},
                    entry("poll = 500\n")}),
    [](const auto& info) { return orlix::test::case_name(info.param.run); });

// Everything in the file is checked before anything is sent.
class BadFileCases : public ::testing::TestWithParam<ProfileCase> {};
// The rows come from bad_file and bad, apart from the last one. Each expects status 1 and no
// requests at all, and check_profile_case adds that the refused file is left as it was.
TEST_P(BadFileCases, Run) {
    check_profile_case(GetParam());
}

/// A whole file that apply must refuse, with its error after "<file>:".
ProfileCase bad_file(std::string name, std::string file, std::string error) {
    // The error text starts with the line number, so "2: ids: ..." becomes "Error: <path>:2: ids:
    // ..." once {P} has been replaced. A supported mouse is connected on purpose: with none there,
    // an empty list of requests would say nothing about the check coming first. The file text must
    // not be empty, because then no profile would be written and the error would be another one.
    return ProfileCase{{.name = std::move(name),
                        .args = {"--profile", "{P}", "apply"},
                        .err = "Error: {P}:" + std::move(error) + "\n",
                        .status = 1,
                        .mice = {LANCEHEAD},
                        .reports = ""},
                       std::move(file)};
}

/// An entry's keys that apply must refuse, after a good entry of which nothing may be sent
/// either; the keys start on line 8.
ProfileCase bad(std::string name, std::string keys, std::string error) {
    return bad_file(std::move(name),
                    "# a good entry first\n" + entry("poll = 500\n") +
                        "\n[[mouse]]\nids = [\"1532:0059\"]\n" + std::move(keys),
                    std::move(error));
}

INSTANTIATE_TEST_SUITE_P(
    Apply, BadFileCases,
    ::testing::Values(
        bad("syntax", "dpi = [800,\n", "8: Error while parsing array: encountered end-of-file"),
        bad("unknown key", "colour = 1\n", "8: unknown key colour"),
        bad("dpi out of range for the model", "dpi = 20000\n",
            "8: dpi: invalid argument: DPI out of range for this device (Razer Lancehead (Wired))"),
        bad("dpi not a number", "dpi = \"fast\"\n", "8: dpi: invalid digit found in string"),
        bad("idle with a fraction", "idle = 60.5\n",
            "8: idle must be a whole number from 0 to 65535"),
        bad("a float out of range", "idle = 1e999\n",
            "8: Error while parsing floating-point: '1e999' is not representable in 64 bits"),
        bad("unknown zone", "brightness = { wheel = 3 }\n",
            "8: brightness.wheel: unknown zone wheel (Razer Lancehead (Wired))"),
        bad("bad colour", "effect.logo = { kind = \"static\", colors = [\"ff00zz\"] }\n",
            "8: effect.logo: invalid digit found in string"),
        bad("colour count", "effect.logo = { kind = \"breath-dual\", colors = [\"ff0000\"] }\n",
            "8: effect.logo: breath-dual takes 2 colours in colors"),
        bad("more colours than the kind takes",
            "effect.logo = { kind = \"static\", colors = [\"ff0000\", \"00ff00\"] }\n",
            "8: effect.logo: static takes 1 colour in colors"),
        bad("unknown effect", "effect.logo = { kind = \"ripple\" }\n",
            "8: effect.logo.kind must be one of none, spectrum, breath-random, static, "
            "breath-single, breath-dual, reactive, wave, blink, on"),
        bad("direction on a static effect",
            "effect.logo = { kind = \"static\", colors = [\"ff0000\"], direction = 1 }\n",
            "8: effect.logo: only wave takes a direction"),
        bad("speed on a static effect",
            "effect.logo = { kind = \"static\", colors = [\"ff0000\"], speed = 3 }\n",
            "8: effect.logo: only reactive takes a speed"),
        bad("poll rate the model lacks", "poll = 250\n",
            "8: poll: invalid argument: polling rate not supported by this device (Razer "
            "Lancehead (Wired))"),
        bad("stages past the list", "stages = { active = 3, list = [800, 1600] }\n",
            "8: stages: invalid argument: active stage out of range (Razer Lancehead (Wired))"),
        bad("idle out of range", "idle = 30\n",
            "8: idle: invalid argument: idle seconds out of range (Razer Lancehead (Wired))"),
        bad("threshold over 100", "threshold = 101\n",
            "8: threshold: invalid argument: threshold percent must be 0..=100 (Razer Lancehead "
            "(Wired))"),
        bad("negative brightness", "brightness = { logo = -1 }\n",
            "8: brightness.logo must be a whole number from 0 to 255"),
        // Characters outside ASCII where the TOML library would ask whether they are blank.
        bad("outside ASCII in a key", "pöll = 500\n",
            "8: characters outside ASCII belong in comments and strings only"),
        bad("outside ASCII after a number", "dpi = [800、1600]\n",
            "8: characters outside ASCII belong in comments and strings only"),
        bad("outside ASCII in a quote after a number", "poll = 5\"ü\"\n",
            "8: characters outside ASCII belong in comments and strings only"),
        bad("outside ASCII after a line-ending backslash", "serial = \"\"\"PM\\\n   ü\"\"\"\n",
            "9: characters outside ASCII belong in comments and strings only"),
        // Texts the library's internal checks stopped at in debug builds.
        bad("a table name of no key", "[[%ouse]]\n",
            "8: Error while parsing key: expected bare key starting character or string "
            "delimiter, saw '%'"),
        bad("a closing brace in an array", "dpi = [3200, }\n",
            "8: Error while parsing value: could not determine value type"),
        // Text of the file in a message can neither start a line nor drive the terminal, and a
        // long name is cut.
        bad("a key with a line feed", "\"a\\nError: forged\" = 1\n",
            "8: unknown key a\\x0aError: forged"),
        bad("escape and bell in a key", "\"\\u001b[2J\\u0007\" = 1\n",
            "8: unknown key \\x1b[2J\\x07"),
        bad("a zone name with a bell", "brightness = { \"lo\\u0007go\" = 1 }\n",
            "8: brightness.lo\\x07go: unknown zone lo\\x07go (Razer Lancehead (Wired))"),
        // Long, but within the size a profile may have.
        bad("a long key is cut", "\"" + std::string(500000, 'k') + "\" = 1\n",
            "8: unknown key " + std::string(40, 'k') + "…"),
        bad_file("ids missing", "[[mouse]]\npoll = 500\n",
                 "1: a [[mouse]] entry needs ids = [\"VID:PID\", ...]"),
        bad_file("id of no supported mouse", "[[mouse]]\nids = [\"1532:ffff\"]\n",
                 "2: ids: 1532:ffff is not a supported mouse"),
        bad_file("unknown top-level key", "mice = 1\n", "1: unknown key mice"),
        // Entries for mice that are not connected are checked too.
        bad_file("entry of an absent mouse", "[[mouse]]\nids = [\"1532:00a3\"]\ndpi = 9000\n",
                 "3: dpi: invalid argument: DPI out of range for this "
                 "device (Razer Cobra)"),
        ProfileCase{{.name = "named file missing",
                     .args = {"--profile", "{D}/none.toml", "apply"},
                     .err = "Error: read {D}/none.toml\n\nCaused by:\n    No such file or "
                            "directory (os error 2)\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""}}),
    [](const auto& info) { return orlix::test::case_name(info.param.run); });

// Where the profile is: --profile, $XDG_CONFIG_HOME, then ~/.config.
class LocationCases : public ::testing::TestWithParam<ProfileCase> {};
// These rows differ from the others in .env and .where: the same small profile is put at different
// places, and the run shows whether the program looks there.
TEST_P(LocationCases, Run) {
    check_profile_case(GetParam());
}

// Shared by the rows whose profile must be found. Their entry asks for poll = 500, so this output
// together with POLL_500 in the requests shows that the file at that place was read. A program
// looking elsewhere would find no profile and print "Nothing to apply" or fail.
const std::string APPLIED = "Razer Lancehead (Wired) on /dev/hidraw0\n  poll: 500 Hz\n";

// The third member of a row is the path the profile must be found under. Where two places compete,
// the file exists at one of them only: for --profile it is mine.toml, with nothing below the
// XDG_CONFIG_HOME given, so the output can come from no other file. The rows for a missing profile
// fix a difference to keep: a default file that is absent is no error and ends with "Nothing to
// apply", while having no place to look, or a missing file named with --profile as in the suite
// above, ends with status 1.
INSTANTIATE_TEST_SUITE_P(
    Profile, LocationCases,
    ::testing::Values(
        ProfileCase{{.name = "XDG_CONFIG_HOME",
                     .args = {"apply"},
                     .out = APPLIED,
                     .mice = {LANCEHEAD},
                     .env = {"XDG_CONFIG_HOME={D}/cfg", "HOME=/nonexistent"},
                     .reports = POLL_500},
                    entry("poll = 500\n"),
                    "cfg/orlix/profile.toml"},
        ProfileCase{{.name = "HOME when XDG_CONFIG_HOME is unset",
                     .args = {"apply"},
                     .out = APPLIED,
                     .mice = {LANCEHEAD},
                     .env = {"HOME={D}"},
                     .reports = POLL_500},
                    entry("poll = 500\n"),
                    ".config/orlix/profile.toml"},
        ProfileCase{{.name = "a relative XDG_CONFIG_HOME is ignored",
                     .args = {"apply"},
                     .out = APPLIED,
                     .mice = {LANCEHEAD},
                     .env = {"XDG_CONFIG_HOME=cfg", "HOME={D}"},
                     .reports = POLL_500},
                    entry("poll = 500\n"),
                    ".config/orlix/profile.toml"},
        // Were "." taken for HOME, the profile below the working directory would be applied.
        ProfileCase{{.name = "a relative HOME is ignored",
                     .args = {"apply"},
                     .err = "Error: cannot tell where the profile is: neither XDG_CONFIG_HOME "
                            "nor HOME is set; name it with --profile\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .env = {"HOME=."},
                     .reports = "",
                     .shell = "cd '{D}' && exec \"$0\" \"$@\""},
                    entry("poll = 500\n"),
                    ".config/orlix/profile.toml"},
        ProfileCase{{.name = "--profile wins",
                     .args = {"apply", "--profile", "{P}"},
                     .out = APPLIED,
                     .mice = {LANCEHEAD},
                     .env = {"XDG_CONFIG_HOME={D}/cfg"},
                     .reports = POLL_500},
                    entry("poll = 500\n"),
                    "mine.toml"},
        // Without a profile nothing happens, and nothing is created.
        ProfileCase{{.name = "default file missing",
                     .args = {"apply"},
                     .out = "Nothing to apply\n",
                     .mice = {LANCEHEAD},
                     .env = {"XDG_CONFIG_HOME={D}/cfg"},
                     .reports = ""}},
        ProfileCase{{.name = "no entries",
                     .args = {"--json", "apply"},
                     .out = "{\"apply\":[]}\n",
                     .mice = {LANCEHEAD},
                     .env = {"XDG_CONFIG_HOME={D}"},
                     .reports = ""},
                    "# nothing yet\n",
                    "orlix/profile.toml"},
        ProfileCase{{.name = "nowhere to look",
                     .args = {"apply"},
                     .err = "Error: cannot tell where the profile is: neither XDG_CONFIG_HOME "
                            "nor HOME is set; name it with --profile\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""}}),
    [](const auto& info) { return orlix::test::case_name(info.param.run); });

// save and --save: what goes into the file, and what of it stays as the user wrote it.
class SaveCases : public ::testing::TestWithParam<ProfileCase> {};
// Most rows give the text expected afterwards. Those that do not are commands that must fail, and
// there check_profile_case demands the old text back, which is how a half-done save would be
// noticed.
TEST_P(SaveCases, Run) {
    check_profile_case(GetParam());
}

// The reads that save makes, in order: poll, dpi, stages, idle, threshold, then the brightness of
// the four zones one by one. A read has the command number of the matching write with the top bit
// set: 0x05 becomes 0x85 and 0x06 becomes 0x86. There is no read for effects, so save neither adds
// nor changes an effect key, and the effect.Logo line of KEPT comes through untouched.
const std::string LANCEHEAD_READS =
    frame(0x3f, 0x00, 0x85, 0x01) + frame(0x3f, 0x04, 0x85, 0x07, "01") +
    frame(0x3f, 0x04, 0x86, 0x26, "01") + frame(0xff, 0x07, 0x83, 0x02) +
    frame(0x3f, 0x07, 0x81, 0x01) + frame(0x3f, 0x0f, 0x84, 0x03, "01 04") +
    frame(0x3f, 0x0f, 0x84, 0x03, "01 01") + frame(0x3f, 0x0f, 0x84, 0x03, "01 11") +
    frame(0x3f, 0x0f, 0x84, 0x03, "01 10");
// The keys that save writes for SIM_MOUSE. The threshold is the simulated 38 turned back into a
// percentage, 38 * 100 / 255 = 14.9, written as 15. Stages are written as pairs even when the axes
// are equal, while a dpi with equal axes becomes one number in other rows. The zones stand in
// alphabetical order, not in the order of the reads above, so a change of the read order alone
// leaves this text as it is.
const std::string SAVED_KEYS =
    "poll = 500\n"
    "dpi = [1600, 1800]\n"
    "stages = { active = 2, list = [[800, 800], [1600, 1600]] }\n"
    "idle = 600\n"
    "threshold = 15\n"
    "brightness = { left = 7, logo = 7, right = 7, scroll = 7 }\n";
// Poll, dpi, stages, idle and brightness differ from what a plain LANCEHEAD reports in other rows:
// 1000, 800, three stages, 300 and 255. A save that wrote defaults instead of what it read would
// therefore fail. The dpi has unequal axes to cover the form with two numbers. The threshold is
// given as the mouse's own number from 0 to 255, not as a percentage.
const std::string SIM_MOUSE =
    LANCEHEAD + ",dpi=1600x1800,poll=500,idle=600,stages=2:800/1600,threshold=38,brightness=7";

// A profile with what an edit in place can damage: comments on lines of their own and after
// values, an entry for another mouse first, a zone spelled Logo, and text after the last entry.
// Updates have to land in the second entry, and new keys go after its last key, before the blank
// line. Rows for commands that must fail use it with no text for afterwards, so all of it has to
// survive.
const std::string KEPT = R"(# my mice, by hand
[[mouse]]   # the cobra
ids = ["1532:00a3"]
dpi = 800  # slow

[[mouse]]
# daily driver
ids = ["1532:0059"]
poll = 125   # saves battery
effect.Logo = { kind = "spectrum" }

# the end
)";

// The members of a row are the run, the profile before, its place and the profile after. An empty
// profile before means that the file has to be created. Comparing the last two shows what an
// update may touch: the value of a key already there changes where it stands and keeps the comment
// behind it, and a key not there yet is added at the end of the entry. A value that could not be
// read, or that the model would refuse, leaves the old key alone and is named in a warning. With a
// warning the status stays 0 as long as something was saved.
INSTANTIATE_TEST_SUITE_P(
    Profile, SaveCases,
    ::testing::Values(
        ProfileCase{{.name = "save into a new file",
                     .args = {"save"},
                     .out = "Saved poll, dpi, stages, idle, threshold, brightness of Razer "
                            "Lancehead (Wired) to {D}/orlix/profile.toml\n",
                     .mice = {SIM_MOUSE},
                     .env = {"XDG_CONFIG_HOME={D}"},
                     .reports = LANCEHEAD_READS},
                    "",
                    "orlix/profile.toml",
                    "[[mouse]]\nids = [\"1532:0059\", \"1532:005a\"]\n" + SAVED_KEYS},
        ProfileCase{{.name = "save keeps other entries and comments",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll, dpi, stages, idle, threshold, brightness of Razer "
                            "Lancehead (Wired) to {P}\n",
                     .mice = {SIM_MOUSE},
                     .reports = LANCEHEAD_READS},
                    KEPT,
                    "p.toml",
                    R"(# my mice, by hand
[[mouse]]   # the cobra
ids = ["1532:00a3"]
dpi = 800  # slow

[[mouse]]
# daily driver
ids = ["1532:0059"]
poll = 500   # saves battery
effect.Logo = { kind = "spectrum" }
dpi = [1600, 1800]
stages = { active = 2, list = [[800, 800], [1600, 1600]] }
idle = 600
threshold = 15
brightness = { left = 7, logo = 7, right = 7, scroll = 7 }

# the end
)"},
        ProfileCase{{.name = "save --serial makes an entry of its own",
                     .args = {"--profile", "{P}", "save", "--serial"},
                     .out = "Saved serial, poll of Razer Abyssus 1800 to {P}\n",
                     .mice = {"1532:0020,device-serial=PM7"},
                     .reports = frame(0xff, 0x00, 0x82, 0x16) + frame(0xff, 0x00, 0x85, 0x01)},
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\"\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\"\n\n[[mouse]]\n"
                    "ids = [\"1532:0020\"]\nserial = \"PM7\"\npoll = 1000\n"},
        ProfileCase{{.name = "save --serial updates that mouse's entry",
                     .args = {"--profile", "{P}", "save", "--serial"},
                     .out = "Saved serial, poll of Razer Abyssus 1800 to {P}\n",
                     .mice = {"1532:0020,device-serial=PM1,poll=125"}},
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n\n"
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\" # mine\npoll = 500\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n\n"
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\" # mine\npoll = 125\n"},
        // Without --serial too, the entry for the mouse's serial is the one updated.
        ProfileCase{{.name = "save updates the serial's entry",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll of Razer Abyssus 1800 to {P}\n",
                     .mice = {"1532:0020,device-serial=PM1,poll=125"}},
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n\n"
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\"\npoll = 500\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n\n"
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\"\npoll = 125\n"},
        ProfileCase{{.name = "--save updates the serial's entry",
                     .args = {"--profile", "{P}", "--save", "poll", "125"},
                     .out = "Polling rate set to 125 Hz\n",
                     .mice = {"1532:0020,device-serial=PM1"}},
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n\n"
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\"\npoll = 500\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n\n"
                    "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"PM1\"\npoll = 125\n"},
        // TOML text written by orlix: DEL and every control character escaped.
        ProfileCase{
            {.name = "a serial with control characters",
             .args = {"--profile", "{P}", "save", "--serial"},
             .out = "Saved serial, poll of Razer Abyssus 1800 to {P}\n",
             .mice = {"1532:0020,device-serial-hex=41017f1f0a42"}},
            "",
            "p.toml",
            "[[mouse]]\nids = [\"1532:0020\"]\nserial = \"A\\u0001\\u007F\\u001F\\u000AB\"\n"
            "poll = 1000\n"},
        ProfileCase{{.name = "save writes the scroll mode the mouse reported",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll, dpi, stages, scroll, brightness of Razer Basilisk V3 to "
                            "{P}\n",
                     .mice = {"1532:0099,scroll-mode=1,smart-reel=0,scroll-acceleration=1"}},
                    "",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0099\"]\npoll = 1000\ndpi = 800\n"
                    "stages = { active = 1, list = [[800, 800], [1600, 1600], [3200, 3200]] }\n"
                    "scroll = { mode = \"free\", acceleration = true, smart_reel = false }\n"
                    "brightness = { logo = 255, matrix = 255, scroll = 255 }\n"},
        ProfileCase{{.name = "save leaves out what the model would not take back",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll, dpi, stages, threshold, brightness of Razer Lancehead "
                            "(Wired) to {P}\n",
                     .err = "Warning: idle not saved: the mouse reported 30, which Razer "
                            "Lancehead (Wired) does not take\n",
                     .mice = {LANCEHEAD + ",idle=30"}},
                    entry("idle = 60\n"),
                    "p.toml",
                    entry("idle = 60\npoll = 1000\ndpi = 800\n"
                          "stages = { active = 1, list = [[800, 800], [1600, 1600], [3200, "
                          "3200]] }\nthreshold = 15\n"
                          "brightness = { left = 255, logo = 255, right = 255, scroll = 255 }\n")},
        // The Orochi Chroma's scroll wheel has a brightness, its body none: only the wheel's is
        // asked for.
        ProfileCase{
            {.name = "save reads the brightness of zones that have one",
             .args = {"--profile", "{P}", "save"},
             .out = "Saved poll, dpi, stages, idle, brightness of Razer Orochi Chroma to "
                    "{P}\n",
             .mice = {"1532:0048,brightness=7"},
             .reports = frame(0xff, 0x00, 0x85, 0x01) + frame(0xff, 0x04, 0x85, 0x07, "01") +
                        frame(0xff, 0x04, 0x86, 0x26, "01") + frame(0xff, 0x07, 0x83, 0x02) +
                        frame(0xff, 0x03, 0x83, 0x03, "01 01")},
            "",
            "p.toml",
            "[[mouse]]\nids = [\"1532:0048\"]\npoll = 1000\ndpi = 800\n"
            "stages = { active = 1, list = [[800, 800]] }\nidle = 300\n"
            "brightness = { scroll = 7 }\n"},
        ProfileCase{{.name = "save --serial without a serial read",
                     .args = {"--profile", "{P}", "save", "--serial"},
                     .err = "Error: cannot read the mouse's serial number\n\nCaused by:\n    "
                            "device reported the command failed\n",
                     .status = 1,
                     .mice = {"1532:0020,status=03@00:82"}},
                    KEPT},
        ProfileCase{{.name = "a read the mouse does not answer is named",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll of Razer Abyssus 2000 to {P}\n",
                     .err = "Warning: dpi not saved: device reports the command is not supported\n"
                            "Warning: stages not saved: device reports the command is not "
                            "supported\n",
                     .mice = {"1532:005e,status=05@04:85,status=05@04:86"}},
                    "",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:005e\"]\npoll = 1000\n"},
        // A failed read is left out, named, and never stored as 0; the old value stays.
        ProfileCase{{.name = "a failed read is left out",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll, stages, idle, threshold, brightness of Razer Lancehead "
                            "(Wired) to {P}\n",
                     .err = "Warning: dpi not saved: device reported the command failed\n",
                     .mice = {LANCEHEAD + ",status=03@04:85,brightness=1"}},
                    entry("dpi = 900\n"),
                    "p.toml",
                    entry("dpi = 900\npoll = 1000\n"
                          "stages = { active = 1, list = [[800, 800], [1600, 1600], [3200, "
                          "3200]] }\nidle = 300\nthreshold = 15\n"
                          "brightness = { left = 1, logo = 1, right = 1, scroll = 1 }\n")},
        ProfileCase{
            {.name = "a read the model would refuse is left out",
             .args = {"--profile", "{P}", "save"},
             .out = "Saved poll of Razer Lancehead (Wired) to {P}\n",
             .err = "Warning: dpi not saved: invalid argument: device returned a DPI out of range\n"
                    "Warning: stages not saved: device reported the command failed\n"
                    "Warning: idle not saved: device reported the command failed\n"
                    "Warning: threshold not saved: device reported the command failed\n"
                    "Warning: brightness not saved: device reported the command failed\n",
             .mice = {LANCEHEAD + ",dpi=0,status=03@04:86,status=03@07:83,"
                                  "status=03@07:81,status=03@0f:84"}},
            "",
            "p.toml",
            "[[mouse]]\nids = [\"1532:0059\", \"1532:005a\"]\npoll = 1000\n"},
        ProfileCase{{.name = "nothing read, nothing written",
                     .args = {"--profile", "{P}", "save"},
                     .err = "Warning: poll not saved: device reported the command failed\n"
                            "Warning: dpi not saved: device reported the command failed\n"
                            "Warning: stages not saved: device reported the command failed\n"
                            "Warning: idle not saved: device reported the command failed\n"
                            "Warning: threshold not saved: device reported the command failed\n"
                            "Warning: brightness not saved: device reported the command failed\n"
                            "Error: no setting could be read from the mouse\n",
                     .status = 1,
                     .mice = {LANCEHEAD + ",status=03"}},
                    KEPT},
        ProfileCase{{.name = "save refuses a broken file",
                     .args = {"--profile", "{P}", "save"},
                     .err = "Error: {P}:2: unknown key dpii\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    "[[mouse]]\ndpii = 3\n"},
        // --save records a setting only after the mouse took it.
        ProfileCase{{.name = "--save updates the zone the user spelled",
                     .args = {"--profile", "{P}", "--save", "effect", "breath-dual", "ff0000",
                              "00FF00", "LOGO"},
                     .mice = {LANCEHEAD}},
                    KEPT,
                    "p.toml",
                    R"(# my mice, by hand
[[mouse]]   # the cobra
ids = ["1532:00a3"]
dpi = 800  # slow

[[mouse]]
# daily driver
ids = ["1532:0059"]
poll = 125   # saves battery
effect.Logo = { kind = "breath-dual", colors = ["ff0000", "00ff00"] }

# the end
)"},
        ProfileCase{{.name = "--save adds a key to the entry",
                     .args = {"--profile", "{P}", "brightness", "scroll", "9", "--save"},
                     .out = "Brightness set to 9\n",
                     .mice = {LANCEHEAD}},
                    KEPT,
                    "p.toml",
                    R"(# my mice, by hand
[[mouse]]   # the cobra
ids = ["1532:00a3"]
dpi = 800  # slow

[[mouse]]
# daily driver
ids = ["1532:0059"]
poll = 125   # saves battery
effect.Logo = { kind = "spectrum" }
brightness.scroll = 9

# the end
)"},
        ProfileCase{{.name = "--save a failed command records nothing",
                     .args = {"--profile", "{P}", "--save", "poll", "500"},
                     .err = "Error: device reported the command failed\n",
                     .status = 1,
                     .mice = {LANCEHEAD + ",status=03"}},
                    KEPT},
        ProfileCase{{.name = "--save a refused value records nothing",
                     .args = {"--profile", "{P}", "--save", "poll", "250"},
                     .err = "Error: invalid argument: polling rate not supported by this device\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    KEPT},
        ProfileCase{{.name = "--save with a read",
                     .args = {"--profile", "{P}", "--save", "dpi"},
                     .err = "Error: --save records a setting: use it with a setting command and "
                            "the value to set\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    KEPT},
        // What cannot be recorded is not set: the profile is checked before anything is sent.
        ProfileCase{{.name = "--save into a broken file",
                     .args = {"--profile", "{P}", "--save", "idle", "120"},
                     .out = "",
                     .err = "Error: the profile cannot be updated, so nothing was sent\n"
                            "\nCaused by:\n    {P}:1: unknown key x\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    "x = 1\n"},
        ProfileCase{{.name = "--save into a broken file prints no document",
                     .args = {"--profile", "{P}", "--json", "--save", "brightness", "logo", "7"},
                     .out = "",
                     .err = "Error: the profile cannot be updated, so nothing was sent\n"
                            "\nCaused by:\n    {P}:1: unknown key x\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    "x = 1\n"},
        // The command's document waits for the profile's update, as its text does.
        ProfileCase{{.name = "--save past a file size limit prints no document",
                     .args = {"--profile", "{P}", "--json", "--save", "brightness", "logo", "7"},
                     .out = "",
                     .err = "Error: the mouse took the setting, but the profile was not updated\n"
                            "\nCaused by:\n    0: write {P}\n    1: File too large (os error "
                            "27)\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = frame(0x3f, 0x0f, 0x04, 0x03, "01 04 07"),
                     .shell = "ulimit -f 0 && exec \"$0\" \"$@\""},
                    entry("poll = 500\n")},
        // A layout the in-place edit cannot follow: the file is written anew, and says so.
        ProfileCase{{.name = "--save into a sub-table rewrites the file",
                     .args = {"--profile", "{P}", "--save", "effect", "none", "scroll"},
                     .err = "Warning: {P}: the layout of the file could not be kept\n",
                     .mice = {LANCEHEAD}},
                    "[[mouse]]\nids = [\"1532:0059\"] # mine\n[mouse.effect]\n"
                    "logo = { kind = \"spectrum\" }\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0059\"]\neffect.logo = { kind = \"spectrum\" }\n"
                    "effect.scroll = { kind = \"none\" }\n"},
        // watch is the user's choice, not a setting read from the mouse: both writers keep it.
        ProfileCase{{.name = "save keeps watch",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll of Razer Abyssus 1800 to {P}\n",
                     .mice = {"1532:0020,poll=125"}},
                    "[[mouse]]\nids = [\"1532:0020\"]\nwatch = true\npoll = 500\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\nwatch = true\npoll = 125\n"},
        ProfileCase{{.name = "a file written anew keeps watch",
                     .args = {"--profile", "{P}", "--save", "effect", "none", "scroll"},
                     .err = "Warning: {P}: the layout of the file could not be kept\n",
                     .mice = {LANCEHEAD}},
                    "[[mouse]]\nids = [\"1532:0059\"]\nwatch = true\n[mouse.effect]\n"
                    "logo = { kind = \"spectrum\" }\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0059\"]\nwatch = true\n"
                    "effect.logo = { kind = \"spectrum\" }\neffect.scroll = { kind = \"none\" }\n"},
        ProfileCase{{.name = "--save records the wave's direction",
                     .args = {"--profile", "{P}", "--save", "effect", "wave", "2", "scroll"},
                     .mice = {LANCEHEAD},
                     .reports = frame(0x3f, 0x0f, 0x02, 0x06, "01 01 04 02 28")},
                    entry("effect.scroll = { kind = \"wave\", direction = 1 }\n"),
                    "p.toml",
                    entry("effect.scroll = { kind = \"wave\", direction = 2 }\n")},
        ProfileCase{{.name = "--save records no scroll setting the mouse refused",
                     .args = {"--profile", "{P}", "--save", "scroll", "acceleration", "on"},
                     .err = "Error: device reported the command failed\n",
                     .status = 1,
                     .mice = {"1532:0099,status=03@02:16"}},
                    "[[mouse]]\nids = [\"1532:0099\"]\nscroll = { acceleration = false }\n"},
        ProfileCase{{.name = "--save replaces a value of several lines whole",
                     .args = {"--profile", "{P}", "--save", "dpi", "800"},
                     .out = "DPI set to 800\n",
                     .mice = {LANCEHEAD}},
                    entry("dpi = [\n  1600,\n  1800,\n]  # mine\nidle = 60\n"),
                    "p.toml",
                    entry("dpi = 800  # mine\nidle = 60\n")},
        ProfileCase{{.name = "--save a scroll setting",
                     .args = {"--profile", "{P}", "--save", "scroll", "acceleration", "on"},
                     .out = "Scroll acceleration set to on\n",
                     .mice = {"1532:0099"}},
                    "[[mouse]]\nids = [\"1532:0099\"]\nscroll = { mode = \"free\" } # wheel\n",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0099\"]\n"
                    "scroll = { mode = \"free\", acceleration = true } # wheel\n"},
        // What is recorded is the percent sent, as the confirmation says.
        ProfileCase{{.name = "--save records the threshold sent",
                     .args = {"--profile", "{P}", "--save", "threshold", "0"},
                     .out = "Low-battery threshold set to 5% (the least this mouse keeps; asked "
                            "0%)\n",
                     .mice = {LANCEHEAD},
                     .reports = frame(0x3f, 0x07, 0x01, 0x01, "0c")},
                    entry("threshold = 20\n"),
                    "p.toml",
                    entry("threshold = 5\n")},
        ProfileCase{{.name = "--save records the reactive speed sent",
                     .args = {"--profile", "{P}", "--save", "effect", "reactive", "ff0000", "0"},
                     .mice = {LANCEHEAD},
                     .reports = frame(0x3f, 0x0f, 0x02, 0x09, "01 04 05 00 01 01 ff 00 00")},
                    entry("poll = 500\n"),
                    "p.toml",
                    entry("poll = 500\neffect.logo = { kind = \"reactive\", colors = [\"ff0000\"], "
                          "speed = 1 }\n")},
        // No stage commands on the Mamba 2015: save has no stages to read, and says nothing of it.
        ProfileCase{{.name = "save leaves out the stages a model lacks",
                     .args = {"--profile", "{P}", "save"},
                     .out = "Saved poll, dpi, idle, threshold, brightness of Razer Mamba 2015 "
                            "(Wired) to {P}\n",
                     .mice = {"1532:0044"}},
                    "",
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0044\", \"1532:0045\"]\npoll = 1000\ndpi = 800\n"
                    "idle = 300\nthreshold = 15\nbrightness = { matrix = 255 }\n"},
        // A profile kept in a dotfile repository through a link stays a link.
        ProfileCase{{.name = "--save through a link",
                     .args = {"--profile", "{D}/link.toml", "--save", "idle", "120"},
                     .out = "Idle timeout set to 120 s\n",
                     .mice = {LANCEHEAD},
                     .shell = "ln -s p.toml \"$(dirname \"$2\")/link.toml\" && exec \"$0\" \"$@\""},
                    entry("idle = 60\n"),
                    "p.toml",
                    entry("idle = 120\n")}),
    [](const auto& info) { return orlix::test::case_name(info.param.run); });

// The file itself: only a regular file of a profile's size is read; a write keeps what the file
// was (its mode, its link) and refuses what it may not change; --save checks it all before
// anything is sent; writers take turns.
class FileCases : public ::testing::TestWithParam<ProfileCase> {};
// Many rows here prepare the file from their shell script, after the profile has been written and
// before the program starts, since modes, links, FIFOs and locks cannot be described by text
// alone.
TEST_P(FileCases, Run) {
    check_profile_case(GetParam());
}

// The opening of the error when --save finds, before talking to the mouse, that the profile cannot
// take the change. Rows append the cause and a line feed, and pair it with empty .reports. The
// save command reports the same causes without this opening, so the rows for a FIFO and for a
// read-only profile come in both forms.
const std::string NOTHING_SENT =
    "Error: the profile cannot be updated, so nothing was sent\n"
    "\nCaused by:\n    ";
// With a single setting, a save makes one read and writes one key, which keeps the expected texts
// short and leaves the state of the file as the thing under test.
const std::string ABYSSUS = "1532:0020";  // poll is all it has to save
// 125 is neither what this mouse reports, 1000, nor what the --save rows set, 500. A write that
// was lost, or one that should not have happened, therefore changes the comparison.
const std::string ABYSSUS_ENTRY = "[[mouse]]\nids = [\"1532:0020\"]\npoll = 125\n";
// The profile after save has read the mouse, which reports 1000 unless a row gives it another
// rate.
const std::string ABYSSUS_SAVED = "[[mouse]]\nids = [\"1532:0020\"]\npoll = 1000\n";
// Kept with the placeholder in it. check_profile_case replaces {P} once the scratch directory is
// known, so this fits rows that name the profile with --profile {P}.
const std::string SAVED_ABYSSUS_TO_P = "Saved poll of Razer Abyssus 1800 to {P}\n";
// Exactly 1 MiB: one character for the #, 1048576 - 2 for the filling and one for the line feed.
// It is the largest profile that is read, and being a comment it ends in "Nothing to apply". The
// row for a file too large puts one more # in front, making 1048577 bytes, so the two rows sit on
// either side of the limit.
const std::string MIB_OF_COMMENT = "#" + std::string((1 << 20) - 2, 'x') + "\n";

/// `command` run after the shell has done `before` to the scratch directory.
std::string after_doing(const std::string& before) {
    // The && keeps the program from running when the preparation failed, so such a row fails
    // instead of testing an unprepared file. With exec the program takes the place of the shell:
    // its status is the status of the run, and a limit set by ulimit stays in force for it. Rows
    // that have something to do after the program, such as listing the directory, write their own
    // script.
    return before + " && exec \"$0\" \"$@\"";
}

// Two groups need care when edited. In the rows about taking turns the shell holds the lock on
// descriptor 9 and closes that descriptor for the program with 9<&-, because an inherited
// descriptor would share the lock. The sleep of 3 seconds must stay below the 5-second bound, or
// the waiting row turns into the busy one. In the row about killed writes, .p.toml.4242.0 and
// .p.toml.17.12 must vanish, while .p.toml.keep and .q.toml.1.0 stay, and LC_ALL=C fixes the order
// in which ls names them.
INSTANTIATE_TEST_SUITE_P(
    Profile, FileCases,
    ::testing::Values(
        ProfileCase{{.name = "apply refuses a FIFO",
                     .args = {"--profile", "{P}", "apply"},
                     .err = "Error: refusing to read {P}: it is a FIFO, not a regular file\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = "",
                     .shell = after_doing("mkfifo '{P}'")}},
        ProfileCase{{.name = "save refuses a FIFO",
                     .args = {"--profile", "{P}", "save"},
                     .err = "Error: refusing to read {P}: it is a FIFO, not a regular file\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = "",
                     .shell = after_doing("mkfifo '{P}'")}},
        ProfileCase{{.name = "--save refuses a FIFO at the default place",
                     .args = {"--save", "idle", "120"},
                     .err = NOTHING_SENT + "refusing to read {D}/orlix/profile.toml: it is a "
                                           "FIFO, not a regular file\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .env = {"XDG_CONFIG_HOME={D}"},
                     .reports = "",
                     .shell = after_doing("mkdir '{D}/orlix' && mkfifo '{D}/orlix/profile.toml'")}},
        ProfileCase{{.name = "a link to a device",
                     .args = {"--profile", "{D}/zero.toml", "apply"},
                     .err = "Error: refusing to read {D}/zero.toml: it is a character device, "
                            "not a regular file\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = "",
                     .shell = after_doing("ln -s /dev/zero '{D}/zero.toml'")}},
        ProfileCase{{.name = "--save into a directory",
                     .args = {"--profile", "{D}", "--save", "idle", "120"},
                     .err = NOTHING_SENT + "refusing to read {D}: it is a directory, not a "
                                           "regular file\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""}},
        ProfileCase{{.name = "more than 1 MiB is refused",
                     .args = {"--profile", "{P}", "apply"},
                     .err = "Error: refusing to read {P}: it is larger than 1 MiB, too large for "
                            "a profile\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    "#" + MIB_OF_COMMENT},
        ProfileCase{{.name = "1 MiB is read",
                     .args = {"--profile", "{P}", "apply"},
                     .out = "Nothing to apply\n",
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    MIB_OF_COMMENT},
        // Nothing is sent when the change could not be recorded.
        ProfileCase{{.name = "--save with nowhere to record",
                     .args = {"--save", "idle", "120"},
                     .err = NOTHING_SENT + "cannot tell where the profile is: neither "
                                           "XDG_CONFIG_HOME nor HOME is set; name it with "
                                           "--profile\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""}},
        ProfileCase{{.name = "--save refuses custom colours",
                     .args = {"--profile", "{P}", "--save", "effect", "custom", "ff0000"},
                     .err = "Error: --save cannot record custom colours: the profile keeps "
                            "effects, not frames\n",
                     .status = 1,
                     .mice = {LANCEHEAD},
                     .reports = ""},
                    entry("idle = 60\n")},
        ProfileCase{{.name = "save refuses a read-only profile",
                     .args = {"--profile", "{P}", "save"},
                     .err = "Error: refusing to write {P}: it is read-only\n",
                     .status = 1,
                     .mice = {ABYSSUS},
                     .reports = "",
                     .shell = after_doing("chmod 444 '{P}'")},
                    ABYSSUS_ENTRY},
        ProfileCase{{.name = "--save refuses a read-only profile",
                     .args = {"--profile", "{P}", "--save", "poll", "500"},
                     .err = NOTHING_SENT + "refusing to write {P}: it is read-only\n",
                     .status = 1,
                     .mice = {ABYSSUS},
                     .reports = "",
                     .shell = after_doing("chmod 444 '{P}'")},
                    ABYSSUS_ENTRY},
        ProfileCase{{.name = "save keeps the file's mode",
                     .args = {"--profile", "{P}", "save"},
                     .out = SAVED_ABYSSUS_TO_P,
                     .mice = {ABYSSUS},
                     .shell = after_doing("chmod 600 '{P}'")},
                    ABYSSUS_ENTRY,
                    "p.toml",
                    ABYSSUS_SAVED,
                    0600},
        ProfileCase{{.name = "new directories are private",
                     .args = {"save"},
                     .out = "Saved poll of Razer Abyssus 1800 to {D}/cfg/orlix/profile.toml\n"
                            "700 700\n",
                     .mice = {ABYSSUS},
                     .env = {"XDG_CONFIG_HOME={D}/cfg"},
                     .shell = "\"$0\" \"$@\" && echo $(stat -c %a '{D}/cfg' '{D}/cfg/orlix')"},
                    "",
                    "cfg/orlix/profile.toml",
                    ABYSSUS_SAVED},
        // Dotfiles not yet populated: the link's file is created, and the link stays.
        ProfileCase{{.name = "--save through a dangling link",
                     .args = {"--profile", "{D}/link.toml", "--save", "poll", "500"},
                     .out = "Polling rate set to 500 Hz\n",
                     .mice = {ABYSSUS},
                     .shell = "ln -s dots/p.toml '{D}/link.toml' && \"$0\" \"$@\" && "
                              "test -L '{D}/link.toml'"},
                    "",
                    "dots/p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n"},
        // What killed writes of this profile left goes; other files stay.
        ProfileCase{{.name = "a write clears what killed writes left",
                     .args = {"--profile", "{P}", "--save", "poll", "500"},
                     .out = "Polling rate set to 500 Hz\n.p.toml.keep\n.q.toml.1.0\np.toml\n",
                     .mice = {ABYSSUS},
                     .shell = "cd '{D}' && touch .p.toml.4242.0 .p.toml.17.12 .p.toml.keep "
                              ".q.toml.1.0 && \"$0\" \"$@\" && LC_ALL=C ls -A"},
                    ABYSSUS_ENTRY,
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n"},
        ProfileCase{{.name = "save past a file size limit",
                     .args = {"--profile", "{P}", "save"},
                     .err = "Error: write {P}\n\nCaused by:\n    File too large (os error 27)\n",
                     .status = 1,
                     .mice = {ABYSSUS},
                     .shell = after_doing("ulimit -f 0")},
                    ABYSSUS_ENTRY},
        // A mouse gone mid-save: what was read so far is not written as the mouse's settings.
        ProfileCase{{.name = "save after a disconnect writes nothing",
                     .args = {"--profile", "{P}", "save"},
                     .err = "Error: Razer device disconnected\n",
                     .status = 1,
                     .mice = {LANCEHEAD + ",read-errno=ENODEV@3"}},
                    KEPT},
        // Writers take turns: one waits for another (here the shell) up to the mouse's bound,
        // 5 s; the lock is on the profile's directory.
        ProfileCase{{.name = "--save waits for another writer",
                     .args = {"--profile", "{P}", "--save", "poll", "500"},
                     .out = "Polling rate set to 500 Hz\n",
                     .mice = {ABYSSUS},
                     .shell = "exec 9<'{D}'; flock 9; { sleep 3; flock -u 9; } & "
                              "\"$0\" \"$@\" 9<&-; s=$?; wait; exit $s"},
                    ABYSSUS_ENTRY,
                    "p.toml",
                    "[[mouse]]\nids = [\"1532:0020\"]\npoll = 500\n"},
        ProfileCase{
            {.name = "--save busy past the bound",
             .args = {"--profile", "{P}", "--save", "poll", "500"},
             .err = NOTHING_SENT + "the profile is busy: another orlix process is updating it\n",
             .status = 1,
             .mice = {ABYSSUS},
             .reports = "",
             .shell = "exec 9<'{D}'; flock 9; \"$0\" \"$@\" 9<&-"},
            ABYSSUS_ENTRY}),
    [](const auto& info) { return orlix::test::case_name(info.param.run); });

// As root, a profile of another user is left to that user: root's file in that user's place
// would be root's, and a link placed there could point root's write anywhere.
TEST(Profile, RootLeavesAnotherUsersProfileAlone) {
    // Giving a file to another user takes root's rights, and the refusal under test applies to
    // root alone. For other users the test is reported as skipped rather than passed, so that a
    // run without root does not look like proof.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
    // Two owners are tried: that of an existing profile, and that of the directory in which a new
    // one would be created. The chown runs in the row's shell script, after the profile has been
    // written by root. The number 65534 appears again in the expected error, so the two have to
    // change together.
    for (const auto& [what, chown] :
         {std::pair{std::string("the file"), std::string("chown 65534 '{P}'")},
          {"its directory", "mkdir '{D}/u' && chown 65534 '{D}/u'"}}) {
        // Both rounds use the same row name, so this adds to a failure message which of the two
        // owners it was about.
        SCOPED_TRACE(what);
        // Decides three things below that belong together: the path given to --profile, the path
        // named in the error, and whether a profile exists beforehand.
        const bool in_dir = what != "the file";
        // For the directory no profile is written, so the owner of {D}/u has to be enough for the
        // refusal. For the file, the entry must be unchanged afterwards. Empty .reports says that
        // ownership is looked at before the mouse is read.
        check_profile_case(ProfileCase{
            {.name = "root and another user's profile",
             .args = {"--profile", in_dir ? "{D}/u/p.toml" : "{P}", "save"},
             .err = fmt::format("Error: refusing to write the profile as root: {} belongs to "
                                "user 65534; run orlix as that user\n",
                                in_dir ? "{D}/u" : "{P}"),
             .status = 1,
             .mice = {ABYSSUS},
             .reports = "",
             .shell = after_doing(chown)},
            in_dir ? "" : ABYSSUS_ENTRY});
    }
}

// Several --save at once, each on its own mouse with its model's real answer time: every
// change is in the file after each round.
TEST(Profile, ConcurrentSavesLoseNoUpdate) {
    // Three models, so that -d picks exactly one mouse for each process. The processes then never
    // wait for each other's mouse, and the profile is the one thing they compete for.
    const std::vector<std::string> mice = {"1532:0059", "1532:0083", "1532:007c"};
    // The idle values run from 61 to 96 over these rounds: 61 + 3 * 11 + 2 is 96. More rounds give
    // more chances for two updates to overlap, and more time spent on each run of the test.
    constexpr unsigned ROUNDS = 12;
    const std::string dir = orlix::test::temp_dir("profile");
    std::string profile;
    // Each mouse has its entry from the start, so a save replaces one number and does not add an
    // entry. The order of the entries then stays fixed whichever process writes first, which the
    // comparison of the whole file needs. The starting value 60 is not used by any round, so an
    // entry that was never updated can be told apart.
    for (const auto& id : mice) profile += "[[mouse]]\nids = [\"" + id + "\"]\nidle = 60\n\n";
    // Written here because this test does not pass through check_profile_case, whose single run
    // and single comparison cannot look at the file between rounds.
    spit(dir + "/p.toml", profile);
    // Within the script $0 is the program and the two arguments are the profile and the scratch
    // directory. They are arguments of the script, not of the program, which gets its own on each
    // line below.
    std::string script = "o=$0; p=$1; d=$2\n";
    for (unsigned r = 0; r < ROUNDS; ++r) {
        for (std::size_t k = 0; k < mice.size(); ++k) {
            // The & starts the saves of a round side by side. The value 61 + 3 * r + k is
            // different for each mouse and round: round 0 sets 61, 62 and 63, round 1 sets 64, 65
            // and 66. A lost update therefore leaves a number that tells which round it came from.
            // The 3 has to be at least the number of mice for that to hold. Confirmations are
            // thrown away, while errors are kept for the check below.
            script += fmt::format("\"$o\" --profile \"$p\" -d {} --save idle {} >/dev/null &\n",
                                  mice[k], 61 + 3 * r + k);
        }
        // The copy is taken after wait, when no save of the round is running any more, so it holds
        // the round's final state. A bare wait returns 0 whatever became of the saves, so a failed
        // one does not show in the script's status, but through its error output and its missing
        // value.
        script += fmt::format("wait\ncp \"$p\" \"$d/round-{}.toml\"\n", r);
    }
    std::vector<std::string> sim_mice;
    // Without the models' answer times the saves could finish so quickly that they hardly overlap,
    // and the test would pass without trying anything.
    for (const auto& id : mice) sim_mice.push_back(id + ",field-time");
    // No output or requests are expected here, since those depend on which process comes first.
    // The result is taken from run_case and judged by hand.
    CliCase run{.name = "concurrent saves",
                .args = {dir + "/p.toml", dir},
                .mice = sim_mice,
                .shell = script};
    const auto r = orlix::test::run_case(run);
    // The status is that of the last cp. When it is not 0 the copies cannot be relied on, so the
    // test stops here instead of reporting a mismatch for each round.
    ASSERT_EQ(r.completed.status, 0) << r.completed.err;
    // A save that gave up waiting for the profile, or that could not keep the file's layout, would
    // have written a message here even though the script itself went on.
    EXPECT_EQ(r.completed.err, "");
    for (unsigned round = 0; round < ROUNDS; ++round) {
        std::string expected;
        for (std::size_t k = 0; k < mice.size(); ++k) {
            // Repeats the formula of the script and has to change with it. After round 1 the three
            // entries must read idle = 64, 65 and 66, in the order of mice, with the blank lines
            // of the starting profile still between them.
            expected += fmt::format("[[mouse]]\nids = [\"{}\"]\nidle = {}\n\n", mice[k],
                                    61 + 3 * round + k);
        }
        // Compares the whole file, so damage to another entry is caught along with a lost value.
        // The check does not stop at the first bad round, which shows whether updates are lost
        // once or repeatedly. A copy that is missing reads as empty text and fails here too.
        EXPECT_EQ(slurp(fmt::format("{}/round-{}.toml", dir, round)), expected)
            << "after round " << round;
    }
}

// What --save wrote, apply sends again: the same requests in the same order.
TEST(Profile, SaveThenApplyRepeatsTheRequests) {
    // A fresh directory with no profile in it: the first --save below has to create
    // orlix/profile.toml, and the others add to it. What apply reads was then written by the
    // program alone, with no text prepared by hand.
    const std::string dir = orlix::test::temp_dir("profile");
    // The order is the one in which apply sends, because the two halves of the requests are
    // compared position by position. The words go into the shell script without quotes, so the
    // colours are written without a leading #, which would start a shell comment and cut the
    // command short. Each command must cause one request, as the last check counts on it. The
    // values are those of FULL, except for poll and a dpi with equal axes.
    const std::vector<std::string> commands = {"poll 500",
                                               "dpi 1600",
                                               "stages --active 2 800 1600x1600",
                                               "idle 300",
                                               "threshold 20",
                                               "brightness logo 255",
                                               "brightness scroll 128",
                                               "effect static ff0000 logo",
                                               "effect reactive 00ff00 2 scroll"};
    // With set -e the script ends at the first command that fails and returns its status, so the
    // check after the run notices a --save that went wrong and apply is not reached.
    std::string script = "set -e\n";
    // The commands run one after another, each as a process of its own, so each has to find in the
    // file what those before it recorded.
    for (const auto& c : commands) script += "\"$0\" --save " + c + " >/dev/null\n";
    script += "\"$0\" apply >/dev/null\n";
    // One run covers both parts, so its reports hold the requests of the nine commands followed by
    // those of apply. The profile's place comes from XDG_CONFIG_HOME, which spares each line of
    // the script a --profile.
    CliCase run{.name = "save then apply",
                .mice = {LANCEHEAD},
                .env = {"XDG_CONFIG_HOME=" + dir},
                .shell = script};
    const auto r = orlix::test::run_case(run);
    ASSERT_EQ(r.completed.status, 0) << r.completed.err;
    std::vector<std::string> lines;
    // Each request is one line of the reports, so cutting the text into lines gives a list that
    // can be divided and compared item by item.
    std::istringstream in(r.reports);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // An odd number of lines means that one part sent more than the other, and the middle would
    // then fall within a part. The test stops here and shows the raw reports, because halves cut
    // at the wrong place would give a misleading difference.
    ASSERT_EQ(lines.size() % 2, 0u) << r.reports;
    // With nine commands there are 18 lines: 0 to 8 come from the --save commands and 9 to 17 from
    // apply. The split holds because no entry in this profile names a serial, so apply has no
    // serial number to read first.
    const std::vector<std::string> set(lines.begin(), lines.begin() + lines.size() / 2);
    std::vector<std::string> applied(lines.begin() + lines.size() / 2, lines.end());
    // apply sends in its fixed order: poll, dpi, stages, idle, threshold, brightness, effects;
    // the commands above were given in that order too.
    EXPECT_EQ(applied, set);
    // Two empty halves would also be equal, so the number is checked as well: nine commands, nine
    // requests. It catches a command that sent nothing, and one that sent a second request which
    // apply then repeated.
    EXPECT_EQ(set.size(), commands.size());
}

}  // namespace
