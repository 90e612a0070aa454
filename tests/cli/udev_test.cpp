// The udev subcommand, run as the real binary against a private copy of /etc: every case runs
// in its own mount namespace with an overlay on /etc whose changes land in the case's directory,
// and with fake `udevadm` and `sudo` scripts as the only programs on PATH. The machine's /etc,
// sudo and udevadm are never touched.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_case.hpp"
#include "process.hpp"

namespace orlix::test {
namespace {

namespace fs = std::filesystem;

const std::string RULE =
    "# Grant the local seat user access to Razer HID devices so orlix-cli and\n"
    "# orlix-gui can run without sudo. The uaccess tag is applied by systemd-logind\n"
    "# to the currently-active seat. See systemd.device(7) and udev(7).\n"
    "#\n"
    "# Vendor ID 0x1532 = Razer USA, Ltd.\n"
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"1532\", TAG+=\"uaccess\"\n"
    "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"1532\", TAG+=\"uaccess\"\n";
const std::string OTHER_RULE = std::string(600, '#') + "\n";

const std::string PROMPT =
    "This needs root to write /etc/udev/rules.d/99-orlix-userspace.rules and reload udev.\n"
    "Re-run via `sudo`? [y/N] ";
const std::string REFUSED =
    "Error: aborted: udev install needs root and consent to use sudo was declined\n";
const std::string INSTALLED =
    "Installed /etc/udev/rules.d/99-orlix-userspace.rules\n"
    "Replug the device or reboot if it was already connected.\n";
const std::string REMOVED = "Removed /etc/udev/rules.d/99-orlix-userspace.rules\n";
const std::string NOT_PRESENT =
    "/etc/udev/rules.d/99-orlix-userspace.rules not present, nothing to remove.\n";

// What the fake udevadm records: its arguments and whether the rule file existed when it ran.
const std::string RELOAD_WITH_RULE = "udevadm control --reload (rule present)\n";
const std::string TRIGGER_WITH_RULE =
    "udevadm trigger --subsystem-match=usb --subsystem-match=hidraw (rule present)\n";
const std::string RELOAD_NO_RULE = "udevadm control --reload (rule absent)\n";
const std::string TRIGGER_NO_RULE =
    "udevadm trigger --subsystem-match=usb --subsystem-match=hidraw (rule absent)\n";

/// The fake sudo's status: the run ends with it only if orlix really replaced itself by sudo.
constexpr int SUDO_STATUS = 7;

std::string write_error(std::string_view context, std::string_view cause) {
    return fmt::format("Error: {}\n\nCaused by:\n    {}\n", context, cause);
}

/// Runs its command in a new mount namespace, with /etc overlaid, optionally a read-only rules
/// directory, and optionally as user nobody. `set -e`: if any mount fails, nothing is run.
constexpr std::string_view SANDBOX_SCRIPT = R"sh(set -eu
if [ "$1" != inner ]; then
    exec unshare --mount --propagation private /bin/sh "$0" inner "$@"
fi
dir=$2 who=$3 rules=$4
shift 4
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$dir/upper,workdir=$dir/work" /etc
if [ "$rules" = read-only ]; then
    mount --bind /etc/udev/rules.d /etc/udev/rules.d
    mount -o remount,bind,ro /etc/udev/rules.d
fi
if [ "$who" = user ]; then
    set -- "$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups "$@"
fi
umask 022
export PATH="$dir/bin"
exec "$@"
)sh";

enum class Who { Root, User };

/// The state of /etc/udev inside the sandbox before the run (the machine's own is hidden).
enum class Etc {
    NoUdevDir,      ///< no /etc/udev at all
    EmptyRulesDir,  ///< /etc/udev/rules.d exists, empty
    OtherRule,      ///< a rule file with other content, mode 0600
    Rule,           ///< the rule file as installed
    UdevIsFile,     ///< /etc/udev is a regular file
    DanglingLink,   ///< the rule path is a symbolic link to nothing
    LinkToDir,      ///< the rule path is a symbolic link to a directory
};

enum class Tools { Both, NoSudo, NoUdevadm };

struct FileState {
    std::string content;
    unsigned mode = 0644;
    bool operator==(const FileState&) const = default;
};

class Sandbox {
  public:
    /// `udevadm_end` is the fake udevadm's last shell command: "exit 0", "exit 1", "kill -KILL $$".
    Sandbox(Etc etc, std::string_view udevadm_end = "exit 0", Tools tools = Tools::Both)
        : dir_(temp_dir("udev")) {
        write(dir_ + "/sandbox.sh", SANDBOX_SCRIPT, 0755);
        fs::create_directories(dir_ + "/work");
        fs::create_directories(dir_ + "/bin");
        write(records_path(), "", 0666);  // the fake sudo runs as nobody
        if (tools != Tools::NoUdevadm) {
            write(dir_ + "/bin/udevadm",
                  fmt::format("#!/bin/sh\n"
                              "if [ -e /etc/udev/rules.d/99-orlix-userspace.rules ]; then\n"
                              "    rule=present\nelse\n    rule=absent\nfi\n"
                              "printf '%s\\n' \"udevadm $* (rule $rule)\" >> '{}'\n{}\n",
                              records_path(), udevadm_end),
                  0755);
        }
        if (tools != Tools::NoSudo) {
            // One <...> per argument, so that argument boundaries show.
            write(dir_ + "/bin/sudo",
                  fmt::format("#!/bin/sh\nline=sudo\n"
                              "for a in \"$@\"; do line=\"$line <$a>\"; done\n"
                              "printf '%s\\n' \"$line\" >> '{}'\nexit {}\n",
                              records_path(), SUDO_STATUS),
                  0755);
        }
        seed(etc);
    }

    Completed run(Who who, const std::vector<std::string>& args, const std::string& input,
                  bool read_only_rules = false) const {
        Invocation inv;
        inv.argv = {"/bin/sh",
                    dir_ + "/sandbox.sh",
                    dir_,
                    who == Who::Root ? "root" : "user",
                    read_only_rules ? "read-only" : "writable",
                    orlix_bin()};
        inv.argv.insert(inv.argv.end(), args.begin(), args.end());
        inv.env = base_environment();
        inv.input = input;
        return test::run(inv);
    }

    std::string records() const { return read(records_path()).value_or("(no record file)"); }

    /// The rule file as the sandboxed /etc holds it after the run; absent if there is none.
    std::optional<FileState> rule_file() const {
        const std::string path = rule_path();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return FileState{read(path).value_or(""), st.st_mode & 07777};
    }

  private:
    std::string upper() const { return dir_ + "/upper"; }
    std::string rule_path() const { return upper() + "/udev/rules.d/99-orlix-userspace.rules"; }
    std::string records_path() const { return dir_ + "/records"; }

    static void write(const std::string& path, std::string_view content, unsigned mode) {
        std::ofstream(path, std::ios::binary) << content;
        fs::permissions(path, static_cast<fs::perms>(mode));
    }

    static std::optional<std::string> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    /// Builds the upper layer of the overlay. A whiteout hides the machine's /etc/udev; an opaque
    /// /etc/udev hides its contents.
    void seed(Etc etc) const {
        fs::create_directories(upper());
        const std::string udev = upper() + "/udev";
        if (etc == Etc::NoUdevDir) {
            ASSERT_EQ(::mknod(udev.c_str(), S_IFCHR | 0600, makedev(0, 0)), 0) << "whiteout";
            return;
        }
        if (etc == Etc::UdevIsFile) {
            write(udev, "not a directory\n", 0644);
            return;
        }
        fs::create_directories(udev + "/rules.d");
        ASSERT_EQ(::setxattr(udev.c_str(), "trusted.overlay.opaque", "y", 1, 0), 0) << "opaque";
        switch (etc) {
            case Etc::OtherRule:
                write(rule_path(), OTHER_RULE, 0600);
                break;
            case Etc::Rule:
                write(rule_path(), RULE, 0644);
                break;
            case Etc::DanglingLink:
                fs::create_symlink("/nonexistent/orlix-rule", rule_path());
                break;
            case Etc::LinkToDir:
                fs::create_symlink("/etc", rule_path());
                break;
            default:
                break;
        }
    }

    std::string dir_;
};

std::string expand(std::string text) {
    const std::string key = "{ORLIX}";
    const std::string exe = fs::canonical(orlix_bin()).string();
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), exe);
    return text;
}

constexpr const char* NEEDS_ROOT =
    "needs root: each udev case mounts an overlay on /etc in a private mount namespace and "
    "switches to user nobody with setpriv";

// ---- install and uninstall ----------------------------------------------------------------

struct UdevCase {
    std::string name;
    Who who;
    Etc etc;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
    std::optional<FileState> file;  ///< the rule file afterwards; nullopt: absent
    std::string records;            ///< the fake udevadm and sudo runs, in order
    std::string udevadm = "exit 0";
    Tools tools = Tools::Both;
    bool read_only_rules = false;
};

void PrintTo(const UdevCase& c, std::ostream* os) {
    *os << c.name;
}

const FileState RULE_0644{RULE, 0644};

// One row per case; kept in rows rather than one field per line.
// clang-format off
const std::vector<UdevCase> UDEV_CASES = {
    // As root: no prompt (the "n" answer is never read), no sudo, the work is done here.
    {.name = "root install creates the missing directories", .who = Who::Root,
     .etc = Etc::NoUdevDir, .args = {"udev", "install"}, .input = "n\n", .out = INSTALLED,
     .err = "", .status = 0, .file = RULE_0644, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE},
    {.name = "root install into an existing rules directory", .who = Who::Root,
     .etc = Etc::EmptyRulesDir, .args = {"udev", "install", "-y"}, .input = "", .out = INSTALLED,
     .err = "", .status = 0, .file = RULE_0644, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE},
    {.name = "root install replaces a longer file and its mode", .who = Who::Root,
     .etc = Etc::OtherRule, .args = {"udev", "install"}, .input = "", .out = INSTALLED,
     .err = "", .status = 0, .file = RULE_0644, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE},
    {.name = "root install with reload failing keeps the file", .who = Who::Root,
     .etc = Etc::NoUdevDir, .args = {"udev", "install"}, .input = "", .out = "",
     .err = "Error: udevadm control --reload exited with exit status: 1\n", .status = 1,
     .file = RULE_0644, .records = RELOAD_WITH_RULE, .udevadm = "exit 1"},
    {.name = "root install with reload killed", .who = Who::Root, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = "Error: udevadm control --reload exited with signal: 9 (SIGKILL)\n", .status = 1,
     .file = RULE_0644, .records = RELOAD_WITH_RULE, .udevadm = "kill -KILL $$"},
    {.name = "root install without udevadm", .who = Who::Root, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("spawn udevadm", "No such file or directory (os error 2)"), .status = 1,
     .file = RULE_0644, .records = "", .tools = Tools::NoUdevadm},
    {.name = "root install on a read only rules directory", .who = Who::Root,
     .etc = Etc::EmptyRulesDir, .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("write /etc/udev/rules.d/99-orlix-userspace.rules",
                        "Read-only file system (os error 30)"),
     .status = 1, .file = std::nullopt, .records = "", .read_only_rules = true},
    {.name = "root install over a read only rule file", .who = Who::Root, .etc = Etc::OtherRule,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("write /etc/udev/rules.d/99-orlix-userspace.rules",
                        "Read-only file system (os error 30)"),
     .status = 1, .file = FileState{OTHER_RULE, 0600}, .records = "", .read_only_rules = true},
    {.name = "root install when udev is a file", .who = Who::Root, .etc = Etc::UdevIsFile,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("create /etc/udev/rules.d", "Not a directory (os error 20)"),
     .status = 1, .file = std::nullopt, .records = ""},
    {.name = "root uninstall removes the rule, then reloads", .who = Who::Root, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "n\n", .out = REMOVED, .err = "", .status = 0,
     .file = std::nullopt, .records = RELOAD_NO_RULE + TRIGGER_NO_RULE},
    {.name = "root uninstall without a rule runs no udevadm", .who = Who::Root,
     .etc = Etc::EmptyRulesDir, .args = {"udev", "uninstall"}, .input = "", .out = NOT_PRESENT,
     .err = "", .status = 0, .file = std::nullopt, .records = ""},
    {.name = "root uninstall without udev directory", .who = Who::Root, .etc = Etc::NoUdevDir,
     .args = {"udev", "uninstall", "--yes"}, .input = "", .out = NOT_PRESENT, .err = "",
     .status = 0, .file = std::nullopt, .records = ""},
    {.name = "root uninstall with reload failing keeps it removed", .who = Who::Root,
     .etc = Etc::Rule, .args = {"udev", "uninstall"}, .input = "", .out = "",
     .err = "Error: udevadm control --reload exited with exit status: 1\n", .status = 1,
     .file = std::nullopt, .records = RELOAD_NO_RULE, .udevadm = "exit 1"},
    {.name = "root uninstall on a read only rules directory", .who = Who::Root, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "", .out = "",
     .err = write_error("remove /etc/udev/rules.d/99-orlix-userspace.rules",
                        "Read-only file system (os error 30)"),
     .status = 1, .file = RULE_0644, .records = "", .read_only_rules = true},

    // Not root, consent given: the process becomes sudo with the same arguments.
    {.name = "user y", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "y\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install>\n"},
    {.name = "user Y", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "Y\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install>\n"},
    {.name = "user yes", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "yes\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install>\n"},
    {.name = "user Yes", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "Yes\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install>\n"},
    {.name = "user YES with blanks and no line end", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "YES  ", .out = "", .err = PROMPT,
     .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install>\n"},
    {.name = "user yes with blanks", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "yes  \n", .out = "", .err = PROMPT,
     .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install>\n"},
    {.name = "user yes in Unicode blanks and CRLF", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "\u3000\tyes\u00a0\r\n", .out = "", .err = PROMPT,
     .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install>\n"},
    {.name = "user global options pass through unchanged", .who = Who::User,
     .etc = Etc::NoUdevDir, .args = {"-v", "-d", "1532:00a3", "udev", "install"},
     .input = "y\nmore input\n", .out = "", .err = PROMPT, .status = SUDO_STATUS,
     .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <-v> <-d> <1532:00a3> <udev> <install>\n"},
    {.name = "user odd device text passes through as one argument", .who = Who::User,
     .etc = Etc::NoUdevDir, .args = {"--device", "a b", "udev", "uninstall"}, .input = "y\n",
     .out = "", .err = PROMPT, .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <--device> <a b> <udev> <uninstall>\n"},
    {.name = "user install yes flag skips the prompt", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install", "--yes"}, .input = "n\n", .out = "", .err = "",
     .status = SUDO_STATUS, .file = std::nullopt,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <install> <--yes>\n"},
    {.name = "user uninstall y flag skips the prompt", .who = Who::User, .etc = Etc::Rule,
     .args = {"udev", "uninstall", "-y"}, .input = "", .out = "", .err = "",
     .status = SUDO_STATUS, .file = RULE_0644,
     .records = "sudo <--preserve-env=PATH> <{ORLIX}> <udev> <uninstall> <-y>\n"},

    // Not root, no consent: nothing changes and no sudo runs.
    {.name = "user YeS", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "YeS\n", .out = "", .err = PROMPT + REFUSED, .status = 1, .file = std::nullopt,
     .records = ""},
    {.name = "user yep", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "yep\n", .out = "", .err = PROMPT + REFUSED, .status = 1, .file = std::nullopt,
     .records = ""},
    {.name = "user n", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "n\n", .out = "", .err = PROMPT + REFUSED, .status = 1, .file = std::nullopt,
     .records = ""},
    {.name = "user empty line", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "\n", .out = "", .err = PROMPT + REFUSED,
     .status = 1, .file = std::nullopt, .records = ""},
    {.name = "user yes on the second line", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "\nyes\n", .out = "", .err = PROMPT + REFUSED,
     .status = 1, .file = std::nullopt, .records = ""},
    {.name = "user end of input", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "", .out = "", .err = PROMPT + REFUSED, .status = 1,
     .file = std::nullopt, .records = ""},
    {.name = "user uninstall refused keeps the rule", .who = Who::User, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "no\n", .out = "", .err = PROMPT + REFUSED,
     .status = 1, .file = RULE_0644, .records = ""},
    {.name = "user answer not UTF-8", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "y\xff\n", .out = "",
     .err = PROMPT + write_error("read confirmation", "stream did not contain valid UTF-8"),
     .status = 1, .file = std::nullopt, .records = ""},
    {.name = "user without sudo", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install", "-y"}, .input = "", .out = "",
     .err = write_error("exec sudo", "No such file or directory (os error 2)"), .status = 1,
     .file = std::nullopt, .records = "", .tools = Tools::NoSudo},
};
// clang-format on

class UdevCases : public testing::TestWithParam<UdevCase> {};

TEST_P(UdevCases, OutputFileAndExternalRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const UdevCase& c = GetParam();
    const Sandbox box(c.etc, c.udevadm, c.tools);
    const Completed r = box.run(c.who, c.args, c.input, c.read_only_rules);
    EXPECT_EQ(r.out, c.out) << "standard output";
    EXPECT_EQ(r.err, c.err) << "standard error";
    EXPECT_EQ(r.status, c.status) << "exit status";
    const auto file = box.rule_file();
    EXPECT_EQ(file.has_value(), c.file.has_value()) << "rule file present";
    if (file && c.file) {
        EXPECT_EQ(file->content, c.file->content) << "rule file content";
        EXPECT_EQ(file->mode, c.file->mode) << fmt::format("rule file mode {:o}", file->mode);
    }
    EXPECT_EQ(box.records(), expand(c.records)) << "udevadm and sudo runs";
}

INSTANTIATE_TEST_SUITE_P(Udev, UdevCases, testing::ValuesIn(UDEV_CASES), [](const auto& info) {
    return case_name({info.param.name, {}, {}, {}});
});

// ---- show ---------------------------------------------------------------------------------

struct ShowCase {
    std::string name;
    Etc etc;
    std::vector<std::string> args;
    bool installed;
};

const std::vector<ShowCase> SHOW_CASES = {
    {"no udev directory", Etc::NoUdevDir, {"udev", "show"}, false},
    {"empty rules directory", Etc::EmptyRulesDir, {"udev", "show"}, false},
    {"rule installed", Etc::Rule, {"udev", "show"}, true},
    {"other content counts as installed", Etc::OtherRule, {"udev", "show"}, true},
    {"dangling link", Etc::DanglingLink, {"udev", "show"}, false},
    {"link to a directory", Etc::LinkToDir, {"udev", "show"}, true},
    {"device text is not looked at", Etc::NoUdevDir, {"--device", "zz", "udev", "show"}, false},
    {"verbose", Etc::Rule, {"-vvv", "udev", "show"}, true},
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class UdevShow : public testing::TestWithParam<ShowCase> {};

TEST_P(UdevShow, BodyOnStdoutStatusOnStderr) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const ShowCase& c = GetParam();
    const Sandbox box(c.etc);
    const Completed r = box.run(Who::User, c.args, "");
    EXPECT_EQ(r.out, RULE);
    EXPECT_EQ(r.err, fmt::format("\nDestination: /etc/udev/rules.d/99-orlix-userspace.rules\n"
                                 "Installed:   {}\n",
                                 c.installed));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(box.records(), "");
}

INSTANTIATE_TEST_SUITE_P(Udev, UdevShow, testing::ValuesIn(SHOW_CASES), [](const auto& info) {
    return case_name({info.param.name, {}, {}, {}});
});

// ---- one machine over several runs --------------------------------------------------------

TEST(UdevRoundTrip, InstallShowUninstallShow) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    struct Step {
        Who who;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
        int status;
    };
    const std::string shown = "\nDestination: /etc/udev/rules.d/99-orlix-userspace.rules\n";
    const std::vector<Step> steps = {
        {Who::User, {"udev", "show"}, "", RULE, shown + "Installed:   false\n", 0},
        {Who::Root, {"udev", "install"}, "", INSTALLED, "", 0},
        {Who::User, {"udev", "show"}, "", RULE, shown + "Installed:   true\n", 0},
        {Who::User, {"udev", "uninstall"}, "n\n", "", PROMPT + REFUSED, 1},
        {Who::Root, {"udev", "install"}, "", INSTALLED, "", 0},
        {Who::Root, {"udev", "uninstall"}, "", REMOVED, "", 0},
        {Who::User, {"udev", "show"}, "", RULE, shown + "Installed:   false\n", 0},
        {Who::Root, {"udev", "uninstall"}, "", NOT_PRESENT, "", 0},
    };
    const Sandbox box(Etc::NoUdevDir);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(fmt::format("step {}", i));
        const Completed r = box.run(steps[i].who, steps[i].args, steps[i].input);
        EXPECT_EQ(r.out, steps[i].out);
        EXPECT_EQ(r.err, steps[i].err);
        EXPECT_EQ(r.status, steps[i].status);
    }
    EXPECT_EQ(box.rule_file(), std::nullopt);
    EXPECT_EQ(box.records(), RELOAD_WITH_RULE + TRIGGER_WITH_RULE + RELOAD_WITH_RULE +
                                 TRIGGER_WITH_RULE + RELOAD_NO_RULE + TRIGGER_NO_RULE);
}

}  // namespace
}  // namespace orlix::test
