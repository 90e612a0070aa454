// --json through the real binary against virtual mice: each command's document, read back with
// a real JSON parser; device text of any bytes; nothing on standard output when a command fails;
// and the flag in every place the grammar allows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli_case.hpp"

using nlohmann::json;
using orlix::test::CliCase;

namespace {

// The main mouse of these rows: reads, most writes and the flag positions use it. With no zone
// given, its brightness and effects go to logo.
const std::string DA2 = "1532:007c";       // every group
// Used where a zone other than logo is needed, such as scroll. Its info document also has a scroll
// group, which the DeathAdder's lacks.
const std::string BASILISK = "1532:0099";  // two zones, no battery or idle
// The shortest info document that still carries a serial, which makes it the carrier for the
// device text rows.
const std::string ABYSSUS = "1532:0020";   // polling only

/// A run that succeeds with exactly one document on standard output.
struct JsonCase {
    // Becomes the test name through row_name, so it has to be unique within its instantiation.
    std::string name;
    // Arguments after the program name. Leave --json out unless its position is the point of the
    // row: run_document adds it when it is absent.
    std::vector<std::string> args;
    // Virtual mice to attach, each a model id with optional comma-separated settings. An empty
    // list is a valid setup: list then gives [].
    std::vector<std::string> mice;
    std::string document;  ///< the expected document; "{BUILD_ID}" stands for the build id
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// JsonCase. Without it a failing row would be printed as a dump of the raw bytes of the struct.
void PrintTo(const JsonCase& c, std::ostream* os) {
    *os << c.name;
}

// Puts the real build id into an expected document. This is done on the text before it is parsed,
// so the id has to be valid inside a JSON string as it stands. Documents without the placeholder
// come back unchanged, which lets each row pass through here.
std::string with_build_id(std::string text) {
    const std::string key = "{BUILD_ID}";
    // Replaces the first occurrence only, which is enough because version is the one member that
    // uses it.
    if (auto at = text.find(key); at != std::string::npos) {
        text.replace(at, key.size(), orlix::test::build_id());
    }
    return text;
}

/// Runs the row, with --json first unless the row places it; its standard output must be one
/// JSON document on one line.
json run_document(const JsonCase& c) {
    // A copy, because the test parameter is const and the flag may have to be added.
    std::vector<std::string> args = c.args;
    // A row that already has the flag, as those of positions() do, is run exactly as written.
    // Adding a second one in front would hide whether the flag works in the place under test.
    if (std::find(args.begin(), args.end(), "--json") == args.end()) {
        args.insert(args.begin(), "--json");
    }
    // Uses run_case and not check_case: the output has to be compared as parsed JSON, not as text,
    // so the checks are made here.
    const auto r = orlix::test::run_case({.name = c.name, .args = args, .mice = c.mice});
    // These are EXPECT checks because the ASSERT forms return without a value and cannot be used
    // in a function that returns json. After a failure the function carries on, and the output is
    // still parsed and compared.
    EXPECT_EQ(r.completed.err, "") << "standard error";
    EXPECT_EQ(r.completed.status, 0) << "exit status";
    const std::string& out = r.completed.out;
    // One newline in total, and the next check puts it at the end: together they mean a single
    // line. A newline inside a serial does not count, since JSON writes it as a backslash and an
    // n.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_TRUE(out.ends_with('\n')) << out;
    // The false turns exceptions off: on bad input parse returns a discarded value, so the check
    // below can fail with the raw output in its message.
    json parsed = json::parse(out, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << out;
    return parsed;
}

// Shared by all groups of successful runs. A row is only data, so a new case needs no new test
// body.
class JsonDocuments : public testing::TestWithParam<JsonCase> {};
TEST_P(JsonDocuments, Parse) {
    const JsonCase& c = GetParam();
    // Compares values and not text: spaces, line breaks and the order of object members make no
    // difference, which lets the rows wrap their documents freely. The order of arrays does count,
    // so stages, colors and listed mice must come in the expected order.
    EXPECT_EQ(run_document(c), json::parse(with_build_id(c.document)));
}

// Members without the surrounding braces, so a row can put other members before and after them.
// The j delimiter is required: the name ends in (Wired) followed by a quote, and that pair would
// close a plain raw string. The ids are the hex ones in decimal: 1532 is 5426 and 7c is 124.
const std::string DA2_IDENTITY =
    R"j("name": "Razer DeathAdder V2 Pro (Wired)", "id": "1532:007c", "vendor_id": 5426,
       "product_id": 124)j";
// A complete object, ready to stand as the value of "stages". The DeathAdder and the Basilisk both
// start with these three stages.
const std::string DEFAULT_STAGES =
    R"({"active": 1, "list": [{"x": 800, "y": 800}, {"x": 1600, "y": 1600},
                              {"x": 3200, "y": 3200}]})";

// list gives an array with one object per mouse, info gives a single object. A group that the
// model lacks or that could not be read has no member at all; null is not used for it. The product
// ids are decimal, so 0020 appears as 32 and 0099 as 153.
std::vector<JsonCase> list_and_info() {
    // Two different serials are in play: serial= and no-serial change what list shows,
    // device-serial= changes what info reads from the mouse. In the row that drops one zone,
    // status=03@8 strikes the eighth exchange, the logo read, so logo is gone from brightness
    // while scroll and matrix remain.
    return {
        {"list of two",
         {"list"},
         {DA2, ABYSSUS + ",serial=a\"b\\c"},
         "[{" + DA2_IDENTITY + R"(, "interface": 0, "serial": "SIM007c-1"},
            {"name": "Razer Abyssus 1800", "id": "1532:0020", "vendor_id": 5426,
             "product_id": 32, "interface": 0, "serial": "a\"b\\c"}])"},
        {"list empty", {"list"}, {}, "[]"},
        {"list empty serial",
         {"list"},
         {ABYSSUS + ",no-serial"},
         R"([{"name": "Razer Abyssus 1800", "id": "1532:0020", "vendor_id": 5426,
              "product_id": 32, "interface": 0, "serial": ""}])"},
        {"info every group",
         {"info"},
         {DA2 + ",firmware=2.10,device-serial=PM2035H01234567,dpi=1600x3200,poll=500,"
                "brightness=77,stages=2:400x400/1600x1600,level=255,charging=1,threshold=13,"
                "idle=600"},
         R"({"version": "{BUILD_ID}", )" + DA2_IDENTITY + R"(,
             "firmware": {"major": 2, "minor": 10}, "serial": "PM2035H01234567",
             "dpi": {"x": 1600, "y": 3200}, "poll": {"hz": 500}, "brightness": {"logo": 77},
             "stages": {"active": 2, "list": [{"x": 400, "y": 400}, {"x": 1600, "y": 1600}]},
             "battery": {"level": 100, "charging": true, "threshold": 5},
             "idle": {"seconds": 600}})"},
        {"info leaves out the groups a model lacks",
         {"info"},
         {ABYSSUS},
         R"({"version": "{BUILD_ID}", "name": "Razer Abyssus 1800", "id": "1532:0020",
             "vendor_id": 5426, "product_id": 32, "firmware": {"major": 1, "minor": 0},
             "serial": "SIM0020-1", "poll": {"hz": 1000}})"},
        {"info without identity reads", {"info"}, {"1532:0013"},
         R"({"version": "{BUILD_ID}", "name": "Razer Orochi 2011", "id": "1532:0013",
             "vendor_id": 5426, "product_id": 19})"},
        {"info two zones without battery or idle",
         {"info"},
         {BASILISK + ",brightness=9"},
         R"({"version": "{BUILD_ID}", "name": "Razer Basilisk V3", "id": "1532:0099",
             "vendor_id": 5426, "product_id": 153, "firmware": {"major": 1, "minor": 0},
             "serial": "SIM0099-1", "dpi": {"x": 800, "y": 800}, "poll": {"hz": 1000},
             "scroll": {"mode": "tactile", "acceleration": false, "smart_reel": true},
             "brightness": {"logo": 9, "scroll": 9, "matrix": 9}, "stages": )" +
             DEFAULT_STAGES + "}"},
        // The best-effort reads follow the text form: what could not be read is left out.
        {"info drops what could not be read",
         {"info"},
         {DA2 + ",status=03@0f:84,status=03@04:86,status=03@07:84,status=05@07:83"},
         R"({"version": "{BUILD_ID}", )" + DA2_IDENTITY + R"(,
             "firmware": {"major": 1, "minor": 0}, "serial": "SIM007c-1",
             "dpi": {"x": 800, "y": 800}, "poll": {"hz": 1000}})"},
        {"info drops one zone of two",
         {"info"},
         {BASILISK + ",brightness=9,status=03@8"},
         R"({"version": "{BUILD_ID}", "name": "Razer Basilisk V3", "id": "1532:0099",
             "vendor_id": 5426, "product_id": 153, "firmware": {"major": 1, "minor": 0},
             "serial": "SIM0099-1", "dpi": {"x": 800, "y": 800}, "poll": {"hz": 1000},
             "scroll": {"mode": "tactile", "acceleration": false, "smart_reel": true},
             "brightness": {"scroll": 9, "matrix": 9}, "stages": )" +
             DEFAULT_STAGES + "}"},
        {"info drops a stage list the model cannot have",
         {"info"},
         {DA2 + ",stages=0:"},
         R"({"version": "{BUILD_ID}", )" + DA2_IDENTITY + R"(,
             "firmware": {"major": 1, "minor": 0}, "serial": "SIM007c-1",
             "dpi": {"x": 800, "y": 800}, "poll": {"hz": 1000}, "brightness": {"logo": 255},
             "battery": {"level": 85, "charging": false, "threshold": 15},
             "idle": {"seconds": 300}})"},
        {"info empty stage list",
         {"info"},
         {ABYSSUS + ",device-serial=S"},
         R"({"version": "{BUILD_ID}", "name": "Razer Abyssus 1800", "id": "1532:0020",
             "vendor_id": 5426, "product_id": 32, "firmware": {"major": 1, "minor": 0},
             "serial": "S", "poll": {"hz": 1000}})"},
    };
}

// A command given no new value reads one group, and its document has that group as the only
// member. The shape is the same as inside info; threshold, which info puts under battery, has a
// group of its own here.
std::vector<JsonCase> reads() {
    // Raw battery values are parts of 255: level=128 is 50.2% and gives 50, threshold=38 is 14.9%
    // and gives 15, and threshold=63 is 24.7% and gives 25. The zone key is in lower case even
    // when the argument was SCROLL.
    return {
        {"dpi", {"dpi"}, {DA2 + ",dpi=1600x3200"}, R"({"dpi": {"x": 1600, "y": 3200}})"},
        {"poll", {"poll"}, {DA2 + ",poll=125"}, R"({"poll": {"hz": 125}})"},
        {"brightness default zone",
         {"brightness"},
         {DA2 + ",brightness=77"},
         R"({"brightness": {"logo": 77}})"},
        {"brightness zone as typed",
         {"brightness", "SCROLL"},
         {BASILISK + ",brightness=3"},
         R"({"brightness": {"scroll": 3}})"},
        {"stages", {"stages"}, {DA2}, R"({"stages": )" + DEFAULT_STAGES + "}"},
        {"battery",
         {"battery"},
         {DA2 + ",level=128,charging=1,threshold=38"},
         R"({"battery": {"level": 50, "charging": true, "threshold": 15}})"},
        {"threshold", {"threshold"}, {DA2 + ",threshold=63"}, R"({"threshold": {"percent": 25}})"},
        {"idle", {"idle"}, {DA2 + ",idle=900"}, R"({"idle": {"seconds": 900}})"},
    };
}

// A write answers with a document of the same shape as the read, so a caller can handle both
// alike. An effect always names its zone and has a colors array, empty for the kinds that take no
// color; speed appears for reactive alone.
std::vector<JsonCase> writes() {
    // The document gives the value in effect, which may differ from the argument: a threshold of
    // 50 comes back as 25, one of 0 as 5, and a reactive speed of 9 as 4. With no speed given it
    // is 2. A single DPI number sets both axes, while 1600x900 sets them apart. Colors are
    // accepted as #ff8000, as 010203 and as 1,2,3.
    return {
        {"dpi", {"dpi", "1600"}, {DA2}, R"({"dpi": {"x": 1600, "y": 1600}})"},
        {"poll", {"poll", "500"}, {DA2}, R"({"poll": {"hz": 500}})"},
        {"brightness",
         {"brightness", "scroll", "7"},
         {BASILISK},
         R"({"brightness": {"scroll": 7}})"},
        {"stages",
         {"stages", "--active", "2", "800", "1600x900"},
         {DA2},
         R"({"stages": {"active": 2, "list": [{"x": 800, "y": 800}, {"x": 1600, "y": 900}]}})"},
        // The mouse holds thresholds of about 5 to 25 %: the document gives what it holds.
        {"threshold within range", {"threshold", "15"}, {DA2}, R"({"threshold": {"percent": 15}})"},
        {"threshold above what the mouse holds",
         {"threshold", "50"},
         {DA2},
         R"({"threshold": {"percent": 25}})"},
        {"threshold below what the mouse holds",
         {"threshold", "0"},
         {DA2},
         R"({"threshold": {"percent": 5}})"},
        {"idle", {"idle", "600"}, {DA2}, R"({"idle": {"seconds": 600}})"},
        {"effect none",
         {"effect", "none"},
         {DA2},
         R"({"effect": {"kind": "none", "zone": "logo", "colors": []}})"},
        {"effect spectrum",
         {"effect", "spectrum", "Logo"},
         {DA2},
         R"({"effect": {"kind": "spectrum", "zone": "logo", "colors": []}})"},
        {"effect breath-random",
         {"effect", "breath-random"},
         {DA2},
         R"({"effect": {"kind": "breath-random", "zone": "logo", "colors": []}})"},
        {"effect static",
         {"effect", "static", "#ff8000", "scroll"},
         {BASILISK},
         R"({"effect": {"kind": "static", "zone": "scroll",
                        "colors": [{"red": 255, "green": 128, "blue": 0}]}})"},
        {"effect breath-single",
         {"effect", "breath-single", "1,2,3"},
         {DA2},
         R"({"effect": {"kind": "breath-single", "zone": "logo",
                        "colors": [{"red": 1, "green": 2, "blue": 3}]}})"},
        {"effect breath-dual",
         {"effect", "breath-dual", "010203", "040506"},
         {DA2},
         R"({"effect": {"kind": "breath-dual", "zone": "logo",
                        "colors": [{"red": 1, "green": 2, "blue": 3},
                                   {"red": 4, "green": 5, "blue": 6}]}})"},
        {"effect reactive speed as sent",
         {"effect", "reactive", "00ff00", "9"},
         {DA2},
         R"({"effect": {"kind": "reactive", "zone": "logo",
                        "colors": [{"red": 0, "green": 255, "blue": 0}], "speed": 4}})"},
        {"effect reactive default speed",
         {"effect", "reactive", "00ff00"},
         {DA2},
         R"({"effect": {"kind": "reactive", "zone": "logo",
                        "colors": [{"red": 0, "green": 255, "blue": 0}], "speed": 2}})"},
    };
}

/// Serials as the mouse answers them, in bytes: the document holds them escaped, each invalid
/// part replaced by U+FFFD.
std::vector<JsonCase> device_text() {
    // Makes an info row around one serial. The bytes are given in hex because some of them, such
    // as zero or invalid UTF-8, cannot be written as plain text in the setting. The expected value
    // is JSON source including its quotes, since it is pasted into the document.
    auto serial = [](std::string name, std::string hex, std::string expected) {
        return JsonCase{std::move(name),
                        {"info"},
                        {ABYSSUS + ",device-serial-hex=" + hex},
                        R"({"version": "{BUILD_ID}", "name": "Razer Abyssus 1800",
                            "id": "1532:0020", "vendor_id": 5426, "product_id": 32,
                            "firmware": {"major": 1, "minor": 0}, "serial": )" +
                            expected + R"(, "poll": {"hz": 1000}})"};
    };
    // JSON forbids raw control characters below 0x20 and the parser rejects invalid UTF-8, so text
    // passed through unescaped would already fail in run_document. In 41 ff 42 e2 82 41 c3 a9 the
    // byte ff becomes one U+FFFD and the cut sequence e2 82 becomes one more, while c3 a9 is a
    // valid é. A first byte of 00 ends the serial at once and gives an empty string, not an absent
    // member.
    return {
        serial("control characters", "01091f0a0d087f41", R"("\u0001\t\u001f\n\r\b\u007fA")"),
        serial("quote and backslash", "225c2f", R"("\"\\/")"),
        serial("invalid utf-8", "41ff42e28241c3a9", R"("A\ufffdB\ufffdAé")"),
        serial("four-byte character", "f09f9880", R"("😀")"),
        serial("empty", "00", R"("")"),
    };
}

// case_name works on a CliCase, so the name is wrapped in one that has nothing else set.
auto row_name = [](const auto& i) { return orlix::test::case_name({.name = i.param.name}); };
// The prefixes keep the groups apart, so Reads and Writes can both have rows called dpi, poll or
// brightness.
INSTANTIATE_TEST_SUITE_P(ListInfo, JsonDocuments, testing::ValuesIn(list_and_info()), row_name);
INSTANTIATE_TEST_SUITE_P(Reads, JsonDocuments, testing::ValuesIn(reads()), row_name);
INSTANTIATE_TEST_SUITE_P(Writes, JsonDocuments, testing::ValuesIn(writes()), row_name);
INSTANTIATE_TEST_SUITE_P(DeviceText, JsonDocuments, testing::ValuesIn(device_text()), row_name);

// Every place the grammar takes a global option: before the subcommand, after it, among and
// after its values, between `effect` and its kind.
std::vector<JsonCase> positions() {
    // The default resolution of the mouse, so this document shows that the command was taken as a
    // read.
    const std::string dpi = R"({"dpi": {"x": 800, "y": 800}})";
    // Expected when 1600 was given. It differs from the default 800, so a value lost next to the
    // flag would be noticed.
    const std::string written = R"({"dpi": {"x": 1600, "y": 1600}})";
    const std::string none = R"({"effect": {"kind": "none", "zone": "logo", "colors": []}})";
    // One stage and not the default three, which proves that the stage list was taken from the
    // arguments on either side of the flag.
    const std::string one_stage = R"({"stages": {"active": 1, "list": [{"x": 800, "y": 800}]}})";
    // Each row contains --json itself, so run_document adds nothing. The flag may be given once at
    // the top level and once more after the subcommand; twice at the same level is a usage error,
    // covered in failures(). DA2 serves as the value of -d and as the virtual mouse, because both
    // use the same id form.
    return {
        {"before the subcommand", {"--json", "dpi"}, {DA2}, dpi},
        {"after the subcommand", {"dpi", "--json"}, {DA2}, dpi},
        {"after a value", {"dpi", "1600", "--json"}, {DA2}, written},
        {"before a value", {"dpi", "--json", "1600"}, {DA2}, written},
        {"with other globals", {"-v", "--json", "-d", DA2, "dpi"}, {DA2}, dpi},
        {"at both levels", {"--json", "dpi", "--json"}, {DA2}, dpi},
        {"between effect and kind", {"effect", "--json", "none"}, {DA2}, none},
        {"after the kind", {"effect", "none", "--json"}, {DA2}, none},
        {"after the zone", {"effect", "none", "logo", "--json"}, {DA2}, none},
        {"before an option", {"stages", "--json", "--active", "1", "800"}, {DA2}, one_stage},
        {"among the stages", {"stages", "--active", "1", "--json", "800"}, {DA2}, one_stage},
        {"list", {"list", "--json"}, {}, "[]"},
    };
}
// Runs through the same test body as the other documents, so a flag in an unusual place must give
// the full result and not merely be accepted.
INSTANTIATE_TEST_SUITE_P(Positions, JsonDocuments, testing::ValuesIn(positions()), row_name);

// A failing command writes nothing on standard output, also where its text form would have
// printed part of a report; standard error and the status are those of the text form.
std::vector<CliCase> failures() {
    // The id is 1532:0000 because the row names no device.
    const std::string no_mouse =
        "Error: no Razer device with VID:PID 1532:0000 found on this system\n";
    // Shared by two causes that must look the same to the user: a model without the command, as
    // with battery on the Abyssus, and a mouse that answers the request with status 05.
    const std::string not_supported = "Error: device reports the command is not supported\n";
    // No row sets .out, since the expected output is empty. Failures while running give "Error:"
    // and status 1; mistakes in the arguments give "error:" with the usage text and status 2, and
    // those rows also set .bare. In the second row firmware and serial are read before DPI fails,
    // so the text form would have printed four lines by then. After -- the flag is an ordinary
    // value, so it is rejected as a DPI number.
    return {
        {.name = "no mouse", .args = {"--json", "dpi"}, .err = no_mouse, .status = 1},
        {.name = "info fails after the identity",
         .args = {"--json", "info"},
         .err = "Error: response did not match request (class/cmd/seq mismatch)\n",
         .status = 1,
         .mice = {DA2 + ",seq=0001@04:85"}},
        {.name = "stages the model cannot have",
         .args = {"--json", "stages"},
         .err = "Error: invalid argument: device returned a stage count out of range\n",
         .status = 1,
         .mice = {DA2 + ",stages=0:"}},
        {.name = "info fails at the firmware: the mouse is away",
         .args = {"info", "--json"},
         .err = "Error: Razer DeathAdder V2 Pro (Wired) does not answer: it is switched off, asleep or out of range of its receiver\n",
         .status = 1,
         .mice = {DA2 + ",status=04@00:81"}},
        {.name = "write refused",
         .args = {"--json", "dpi", "50"},
         .err = "Error: invalid argument: DPI out of range for this device\n",
         .status = 1,
         .mice = {DA2}},
        {.name = "read not supported",
         .args = {"--json", "battery"},
         .err = not_supported,
         .status = 1,
         .mice = {ABYSSUS}},
        {.name = "unknown zone",
         .args = {"--json", "brightness", "wheel"},
         .err = "Error: unknown zone wheel\n",
         .status = 1,
         .mice = {DA2}},
        {.name = "effect refused by the mouse",
         .args = {"--json", "effect", "spectrum"},
         .err = not_supported,
         .status = 1,
         .mice = {DA2 + ",status=05@0f:02"}},
        {.name = "same level twice",
         .args = {"dpi", "--json", "--json"},
         .err = "error: the argument '--json' cannot be used multiple times\n\n"
                "Usage: orlix dpi [OPTIONS] [DPI]\n\nFor more information, try '--help'.\n",
         .status = 2,
         .bare = true},
        {.name = "no value taken",
         .args = {"--json=yes", "dpi"},
         .err = "error: unexpected value 'yes' for '--json' found; no more were expected\n\n"
                "Usage: orlix [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n",
         .status = 2,
         .bare = true},
        {.name = "after the escape it is a value",
         .args = {"dpi", "--", "--json"},
         .err = "error: invalid value '--json' for '[DPI]': invalid digit found in string\n\n"
                "Usage: orlix dpi [OPTIONS] [DPI]\n\nFor more information, try '--help'.\n",
         .status = 2,
         .bare = true},
    };
}

// Separate from JsonDocuments because there is no document to parse: the rows are CliCase values
// and are compared as exact text.
class JsonFailures : public testing::TestWithParam<CliCase> {};
TEST_P(JsonFailures, NothingOnStandardOutput) {
    // The flag is already in the arguments of each row, in the place the row wants it, so nothing
    // is added here.
    orlix::test::check_case(GetParam());
}
// The parameter is itself a CliCase, so case_name takes it directly, without the wrapping that
// row_name does for a JsonCase.
INSTANTIATE_TEST_SUITE_P(Json, JsonFailures, testing::ValuesIn(failures()),
                         [](const auto& i) { return orlix::test::case_name(i.param); });

}  // namespace
