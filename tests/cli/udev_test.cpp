// The udev subcommand, run as the real binary against private copies of /etc and /usr: every
// case runs in its own mount namespace with overlays on /etc and /usr whose changes land in the
// case's directory. The fake `udevadm` sits in /usr/bin, where the program looks for it; the
// fake `sudo` and a planted `udevadm` that must never run sit in the only directory on PATH.
// The binary under test is bound into /usr too, so that user nobody reaches it wherever the
// build tree lives. The machine's /etc, /usr, sudo and udevadm are never touched.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_case.hpp"
#include "orlix/hid/catalogue.hpp"
#include "process.hpp"

namespace orlix::test {
namespace {

namespace fs = std::filesystem;

const std::string RULES = "/etc/udev/rules.d/70-orlix-userspace.rules";
const std::string LEGACY = "/etc/udev/rules.d/99-orlix-userspace.rules";
const std::string PACKAGED = "/usr/lib/udev/rules.d/70-orlix.rules";
const std::string RULE_NAME = "70-orlix-userspace.rules";
const std::string LEGACY_NAME = "99-orlix-userspace.rules";

/// What install writes beside the rule where the package's units are not there, in order.
const std::vector<std::string> UNIT_PATHS = {
    "/etc/systemd/user/orlix-apply.service",
    "/etc/systemd/user/orlix-apply@.service",
    "/etc/systemd/user/default.target.wants/orlix-apply.service",
    "/etc/systemd/system/orlix-resume.service",
    "/etc/systemd/system/suspend.target.wants/orlix-resume.service",
    "/etc/systemd/system/hibernate.target.wants/orlix-resume.service",
    "/etc/systemd/system/hybrid-sleep.target.wants/orlix-resume.service",
    "/etc/systemd/system/suspend-then-hibernate.target.wants/orlix-resume.service",
};

/// The lines of `udev show` that name each of them; those in `present` are there.
std::string unit_lines(const std::vector<std::string>& present) {
    std::string out;
    for (const std::string& path : UNIT_PATHS) {
        const bool there = std::find(present.begin(), present.end(), path) != present.end();
        out += fmt::format("Unit:        {} ({})\n", path, there ? "present" : "absent");
    }
    return out;
}

/// Where the sandbox puts the binary under test, the fake sudo and the run records. The binary
/// sits in a directory whose name has a blank, as an unpacked release under a home can.
const std::string TEST_DIR = "/usr/lib/orlix-test";
const std::string ORLIX_IN_SANDBOX = TEST_DIR + "/local bin/orlix";

/// The rule as it must be written: the header, then one hidraw rule per catalogued product id.
std::string expected_rule() {
    std::vector<std::uint16_t> pids;
    for (const auto& spec : hid::catalogue()) pids.push_back(spec.pid);
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    std::string body =
        "# orlix: lets the user at the active seat open the hidraw nodes of the Razer mice orlix\n"
        "# supports (uaccess tag), and has each user's orlix-apply@<node>.service put the user's\n"
        "# profile on a mouse when it appears. Remove it with `orlix udev uninstall`; the copy in\n"
        "# /usr/lib/udev/rules.d belongs to the orlix package and goes with it.\n";
    for (auto pid : pids) {
        body += fmt::format(
            "SUBSYSTEM==\"hidraw\", ATTRS{{idVendor}}==\"1532\", ATTRS{{idProduct}}==\"{:04x}\", "
            "TAG+=\"uaccess\", TAG+=\"systemd\", "
            "ENV{{SYSTEMD_USER_WANTS}}+=\"orlix-apply@%k.service\"\n",
            pid);
    }
    return body;
}
const std::string RULE = expected_rule();
/// What earlier versions wrote.
const std::string LEGACY_RULE =
    "# Grant the local seat user access to Razer HID devices so orlix-cli and\n"
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"1532\", TAG+=\"uaccess\"\n"
    "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"1532\", TAG+=\"uaccess\"\n";
const std::string OTHER_RULE = std::string(600, '#') + "\n";

const std::string ASK =
    "This needs root to write /etc/udev/rules.d/70-orlix-userspace.rules and reload udev.\n"
    "Re-run via `sudo`? [y/N] ";
const std::string GRANT =
    "The rule lets the user at the active seat open the hidraw nodes of the supported Razer "
    "mice.\n";
const std::string PROMPT = GRANT + ASK;
const std::string NO_ELEVATOR =
    "Error: udev install needs root, but none of sudo, run0 or pkexec is on the PATH; run it as "
    "root\n";
const std::string REFUSED =
    "Error: aborted: udev install needs root and consent to use sudo was declined\n";
const std::string REFUSED_UNINSTALL =
    "Error: aborted: udev uninstall needs root and consent to use sudo was declined\n";
const std::string INSTALLED =
    "Installed " + RULES + "\nReplug the device or reboot if it was already connected.\n";
const std::string LEGACY_REMOVED = "Removed " + LEGACY + " (written by an earlier version)\n";
const std::string REMOVED = "Removed " + RULES + "\n";
const std::string NOT_PRESENT = RULES + " not present, nothing to remove.\n";

const std::string BY_HAND =
    "\nTo finish by hand, run as root:\n"
    "    udevadm control --reload\n"
    "    udevadm trigger --subsystem-match=usb --subsystem-match=hidraw";
/// The report of an action that stopped at udevadm: the state left, what failed, the way on.
std::string unfinished(std::string_view state, std::string_view failure,
                       std::string_view cause = {}) {
    std::string out = fmt::format("Error: {}; {}{}\n", state, failure, BY_HAND);
    if (!cause.empty()) out += fmt::format("\nCaused by:\n    {}\n", cause);
    return out;
}
const std::string WRITTEN = "rule written to " + RULES;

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

/// Runs its command in a new mount namespace with /etc and /usr (and /bin and /sbin where they
/// are directories of their own) overlaid, the binary under test bound into /usr, optionally a
/// read-only or a nearly full rules directory, optionally as user nobody. Afterwards it copies
/// the rules directory and the modes of the directories out for the test to look at. `set -e`:
/// if any mount fails, nothing is run.
constexpr std::string_view SANDBOX_SCRIPT = R"sh(set -eu
if [ "$1" != inner ]; then
    exec unshare --mount --propagation private /bin/sh "$0" inner "$@"
fi
dir=$2 who=$3 rules=$4 mask=$5 input=$6 systemd=$7 orlix=$8
shift 8
for top in etc usr bin sbin; do
    [ -L "/$top" ] && continue
    mount -t overlay overlay \
        -o "lowerdir=/$top,upperdir=$dir/$top/upper,workdir=$dir/$top/work" "/$top"
done
mount --bind "$orlix" "/usr/lib/orlix-test/local bin/orlix"
# Whether systemd runs is told by /run/systemd/system; the machine's /run is hidden.
mount -t tmpfs -o mode=0755 tmpfs /run
[ "$systemd" = running ] && mkdir -p /run/systemd/system
case $rules in
read-only)
    mount --bind /etc/udev/rules.d /etc/udev/rules.d
    mount -o remount,bind,ro /etc/udev/rules.d
    ;;
full)
    mount -t tmpfs -o size=8k,mode=0755 tmpfs /etc/udev/rules.d
    cp -a "$dir/etc/upper/udev/rules.d/." /etc/udev/rules.d/
    ;;
esac
if [ "$who" = user ]; then
    set -- "$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups "$@"
fi
if [ "$input" = zero ]; then
    exec </dev/zero
fi
status=0
(umask "$mask" && export PATH=/usr/lib/orlix-test/bin && exec "$@") || status=$?
rm -rf "$dir/after" "$dir/after-modes"
if [ -d /etc/udev/rules.d ]; then
    cp -a /etc/udev/rules.d "$dir/after"
    stat -c %a /etc/udev /etc/udev/rules.d >"$dir/after-modes"
fi
rm -rf "$dir/units-after" && mkdir "$dir/units-after"
if [ -d /etc/systemd ]; then
    find /etc/systemd -name 'orlix*' -printf '%p %m %y %l\n' | sort >"$dir/units-after/list"
    find /etc/systemd -name 'orlix*' -type f -exec cp {} "$dir/units-after/" \;
fi
exit "$status"
)sh";

enum class Who { Root, User };

/// The state of /etc/udev inside the sandbox before the run (the machine's own is hidden).
enum class Etc {
    NoUdevDir,       ///< no /etc/udev at all
    EmptyRulesDir,   ///< /etc/udev/rules.d exists, empty
    OtherRule,       ///< a rule file with other content, mode 0600
    Rule,            ///< the rule file as installed
    Legacy,          ///< only the file of an earlier version
    RuleAndLegacy,   ///< both
    UdevIsFile,      ///< /etc/udev is a regular file
    DanglingLink,    ///< the rule path is a symbolic link to nothing
    DanglingLegacy,  ///< the earlier version's path is a symbolic link to nothing
    LinkToFile,      ///< the rule path is a symbolic link to another file in the directory
    LinkToDir,       ///< the rule path is a symbolic link to a directory
    RuleIsDir,       ///< the rule path is a directory
    RuleIsFifo,      ///< the rule path is a named pipe
};

enum class Tools { Both, NoUdevadm };
enum class Rules { Writable, ReadOnly, Full };

/// How one sandbox is set up beyond /etc/udev.
struct Setup {
    /// The fake udevadm's last shell command: "exit 0", "exit 1", "kill -KILL $$".
    std::string udevadm = "exit 0";
    std::string systemctl = "exit 0";  ///< the same for the fake systemctl
    Tools tools = Tools::Both;
    /// The fake tools that run a command as root, in the PATH directory; each records its
    /// arguments and exits with SUDO_STATUS. A name ending in "!" is there but not executable;
    /// one ending in "?" is executable but cannot start (its interpreter is missing).
    std::vector<std::string> elevators = {"sudo"};
    Rules rules = Rules::Writable;
    std::string umask = "022";
    bool zero_input = false;  ///< standard input is /dev/zero
    bool packaged = false;    ///< the package's rule is in /usr/lib/udev/rules.d
    /// The package's units are in /usr/lib/systemd/user: install writes only the rule.
    bool units_packaged = true;
    bool systemd_running = true;  ///< /run/systemd/system is there
    /// A command that runs the binary under test: its path and arguments come after these.
    std::vector<std::string> launcher = {};
};

class Sandbox {
  public:
    explicit Sandbox(Etc etc, Setup setup = {}) : dir_(temp_dir("udev")), setup_(setup) {
        write(dir_ + "/sandbox.sh", SANDBOX_SCRIPT, 0755);
        for (const char* top : {"etc", "usr", "bin", "sbin"}) {
            fs::create_directories(dir_ + "/" + top + "/work");
            fs::create_directories(dir_ + "/" + top + "/upper");
        }
        fs::create_directories(usr() + "/lib/orlix-test/bin");
        fs::create_directories(usr() + "/lib/orlix-test/local bin");
        write(usr() + "/lib/orlix-test/local bin/orlix", "", 0755);  // where the binary is bound
        write(records_path(), "", 0666);                   // the fake sudo runs as nobody
        install_tools();
        seed_packaged();
        seed(etc);
        // The root of an overlay takes the mode of its upper directory: whatever the umask of
        // the test, the sandbox's directories are open to user nobody as the machine's are.
        fs::permissions(dir_, static_cast<fs::perms>(0755));
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            if (e.is_directory() && !e.is_symlink()) {
                fs::permissions(e.path(), static_cast<fs::perms>(0755));
            }
        }
    }

    Completed run(Who who, const std::vector<std::string>& args, const std::string& input,
                  std::vector<std::string> extra_env = {}) const {
        Invocation inv;
        inv.argv = {"/bin/sh",
                    dir_ + "/sandbox.sh",
                    dir_,
                    who == Who::Root ? "root" : "user",
                    setup_.rules == Rules::ReadOnly ? "read-only"
                    : setup_.rules == Rules::Full   ? "full"
                                                    : "writable",
                    setup_.umask,
                    setup_.zero_input ? "zero" : "pipe",
                    setup_.systemd_running ? "running" : "absent",
                    orlix_bin()};
        inv.argv.insert(inv.argv.end(), setup_.launcher.begin(), setup_.launcher.end());
        inv.argv.push_back(ORLIX_IN_SANDBOX);
        inv.argv.insert(inv.argv.end(), args.begin(), args.end());
        inv.env = base_environment();
        inv.env.insert(inv.env.end(), extra_env.begin(), extra_env.end());
        inv.input = input;
        return test::run(inv);
    }

    std::string records() const { return read(records_path()).value_or("(no record file)"); }

    /// A file that the run left in the test directory (TEST_DIR inside the sandbox).
    std::string test_file(std::string_view name) const {
        return read(usr() + "/lib/orlix-test/" + std::string(name)).value_or("");
    }

    /// The environment the fake udevadm saw (PWD left out), or nothing if it never ran.
    std::string udevadm_environment() const {
        return read(usr() + "/lib/orlix-test/udevadm-env").value_or("");
    }

    /// The rules directory after the run, one line per entry in name order: "name: MODE label"
    /// for a file (label "rule", "legacy", "other" or the content), "name: -> target" for a
    /// link, "name: dir" and "name: fifo"; "(no rules directory)" when there is none.
    std::string rules_dir() const {
        const std::string after = dir_ + "/after";
        if (!fs::is_directory(fs::symlink_status(after))) return "(no rules directory)\n";
        std::map<std::string, std::string> lines;
        for (const auto& e : fs::directory_iterator(after)) {
            const std::string path = e.path().string();
            struct stat st {};
            ::lstat(path.c_str(), &st);
            std::string what;
            if (S_ISLNK(st.st_mode)) {
                what = "-> " + fs::read_symlink(e.path()).string();
            } else if (S_ISDIR(st.st_mode)) {
                what = "dir";
            } else if (S_ISFIFO(st.st_mode)) {
                what = "fifo";
            } else {
                const std::string content = read(path).value_or("");
                what = fmt::format("{:o} {}", st.st_mode & 07777, label(content));
            }
            lines[e.path().filename().string()] = what;
        }
        std::string out;
        for (const auto& [name, what] : lines) out += fmt::format("{}: {}\n", name, what);
        return out;
    }

    /// The modes of /etc/udev and /etc/udev/rules.d after the run.
    std::string directory_modes() const { return read(dir_ + "/after-modes").value_or(""); }

    /// The rule file after the run, if it is a regular file.
    std::optional<std::string> rule_file() const { return read(dir_ + "/after/" + RULE_NAME); }

    /// Every entry named orlix* under /etc/systemd after the run, one per line in path order:
    /// "path mode type link-target" as find -printf '%p %m %y %l' gives it.
    std::string units_list() const { return read(dir_ + "/units-after/list").value_or(""); }

    /// A unit file written under /etc/systemd, by its name.
    std::optional<std::string> unit_file(std::string_view name) const {
        return read(dir_ + "/units-after/" + std::string(name));
    }

    /// Writes `content` at `path` inside the sandbox's /etc before the run ("" and `link`: a link
    /// to `link`), creating the directories.
    void plant(const std::string& path, std::string_view content,
               const std::string& link = {}) const {
        const std::string at = etc() + path.substr(4);
        fs::create_directories(fs::path(at).parent_path());
        for (fs::path d = fs::path(at).parent_path(); d.string().size() > etc().size();
             d = d.parent_path()) {
            fs::permissions(d, static_cast<fs::perms>(0755));
        }
        if (!link.empty()) {
            fs::create_symlink(link, at);
        } else {
            write(at, content, 0644);
        }
    }

  private:
    std::string etc() const { return dir_ + "/etc/upper"; }
    std::string usr() const { return dir_ + "/usr/upper"; }
    std::string rules_d() const { return etc() + "/udev/rules.d"; }
    std::string records_path() const { return usr() + "/lib/orlix-test/records"; }

    static std::string label(const std::string& content) {
        if (content == RULE) return "rule";
        if (content == LEGACY_RULE) return "legacy";
        if (content == OTHER_RULE) return "other";
        return content;
    }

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

    /// An overlay whiteout: hides the lower layer's entry of that name.
    static void whiteout(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(0, 0)), 0) << "whiteout " << path;
    }

    /// The fake udevadm in /usr/bin (or none in any system directory), the fake sudo and a
    /// planted udevadm in the PATH directory.
    void install_tools() const {
        const std::string bin = usr() + "/lib/orlix-test/bin";
        write(bin + "/udevadm",
              fmt::format("#!/bin/sh\nprintf '%s\\n' 'planted udevadm on PATH ran' >> '{}'\n",
                          TEST_DIR + "/records"),
              0755);
        if (setup_.tools == Tools::NoUdevadm) {
            for (const std::string& d :
                 {usr() + "/bin", usr() + "/sbin", dir_ + "/bin/upper", dir_ + "/sbin/upper"}) {
                whiteout(d + "/udevadm");
            }
        } else {
            fs::create_directories(usr() + "/bin");
            write(usr() + "/bin/udevadm",
                  fmt::format("#!/bin/sh\n"
                              "env | grep -v '^PWD=' > '{0}/udevadm-env'\n"
                              "if [ -e {1} ]; then\n    rule=present\nelse\n    rule=absent\nfi\n"
                              "printf '%s\\n' \"udevadm $* (rule $rule)\" >> '{0}/records'\n{2}\n",
                              TEST_DIR, RULES, setup_.udevadm),
                  0755);
        }
        fs::create_directories(usr() + "/bin");
        write(usr() + "/bin/systemctl",
              fmt::format("#!/bin/sh\nprintf '%s\\n' \"systemctl $*\" >> '{}/records'\n{}\n",
                          TEST_DIR, setup_.systemctl),
              0755);
        write(bin + "/systemctl",
              fmt::format("#!/bin/sh\nprintf '%s\\n' 'planted systemctl on PATH ran' >> '{}'\n",
                          TEST_DIR + "/records"),
              0755);
        for (std::string name : setup_.elevators) {
            const bool executable = !name.ends_with('!');
            const bool broken = name.ends_with('?');
            if (!executable || broken) name.pop_back();
            if (broken) {
                write(bin + "/" + name, "#!/nonexistent/sh\n", 0755);
                continue;
            }
            // One <...> per argument, so that argument boundaries show.
            write(bin + "/" + name,
                  fmt::format("#!/bin/sh\nline={}\n"
                              "for a in \"$@\"; do line=\"$line <$a>\"; done\n"
                              "printf '%s\\n' \"$line\" >> '{}/records'\nexit {}\n",
                              name, TEST_DIR, SUDO_STATUS),
                  executable ? 0755 : 0644);
        }
    }

    /// The package's rule present or, hiding whatever the machine has, absent; so its units.
    void seed_packaged() const {
        const std::string unit = usr() + "/lib/systemd/user/orlix-apply@.service";
        if (setup_.units_packaged) {
            fs::create_directories(fs::path(unit).parent_path());
            write(unit, "# the package's unit\n", 0644);
        } else {
            whiteout(unit);
        }
        const std::string path = usr() + PACKAGED.substr(4);
        if (setup_.packaged) {
            fs::create_directories(fs::path(path).parent_path());
            write(path, RULE, 0644);
        } else {
            whiteout(path);
        }
    }

    /// Builds the upper layer of /etc. A whiteout hides the machine's /etc/udev; an opaque
    /// /etc/udev hides its contents.
    void seed(Etc etc) const {
        const std::string udev = this->etc() + "/udev";
        if (etc == Etc::NoUdevDir) {
            whiteout(udev);
            return;
        }
        if (etc == Etc::UdevIsFile) {
            write(udev, "not a directory\n", 0644);
            return;
        }
        fs::create_directories(rules_d());
        fs::permissions(udev, static_cast<fs::perms>(0755));
        fs::permissions(rules_d(), static_cast<fs::perms>(0755));
        ASSERT_EQ(::setxattr(udev.c_str(), "trusted.overlay.opaque", "y", 1, 0), 0) << "opaque";
        const std::string rule = rules_d() + "/" + RULE_NAME;
        const std::string legacy = rules_d() + "/" + LEGACY_NAME;
        switch (etc) {
            case Etc::OtherRule:
                write(rule, OTHER_RULE, 0600);
                break;
            case Etc::Rule:
                write(rule, RULE, 0644);
                break;
            case Etc::Legacy:
                write(legacy, LEGACY_RULE, 0644);
                break;
            case Etc::RuleAndLegacy:
                write(rule, RULE, 0644);
                write(legacy, LEGACY_RULE, 0644);
                break;
            case Etc::DanglingLink:
                fs::create_symlink("/nonexistent/orlix-rule", rule);
                break;
            case Etc::DanglingLegacy:
                fs::create_symlink("/nonexistent/orlix-rule", legacy);
                break;
            case Etc::LinkToFile:
                write(rules_d() + "/victim", OTHER_RULE, 0600);
                fs::create_symlink("victim", rule);
                break;
            case Etc::LinkToDir:
                fs::create_symlink("/etc", rule);
                break;
            case Etc::RuleIsDir:
                fs::create_directories(rule);
                fs::permissions(rule, static_cast<fs::perms>(0755));
                break;
            case Etc::RuleIsFifo:
                ASSERT_EQ(::mkfifo(rule.c_str(), 0644), 0) << "fifo";
                break;
            default:
                break;
        }
    }

    std::string dir_;
    Setup setup_;
};

std::string expand(std::string text) {
    const std::string key = "{ORLIX}";
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), ORLIX_IN_SANDBOX);
    return text;
}

constexpr const char* NEEDS_ROOT =
    "needs root: each udev case mounts overlays on /etc and /usr in a private mount namespace "
    "and switches to user nobody with setpriv";

// The rules directory afterwards, as Sandbox::rules_dir shows it.
const std::string NO_RULES_DIR = "(no rules directory)\n";
const std::string EMPTY = "";
const std::string HAS_RULE = RULE_NAME + ": 644 rule\n";
const std::string HAS_OTHER = RULE_NAME + ": 600 other\n";
const std::string HAS_LEGACY = LEGACY_NAME + ": 644 legacy\n";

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
    std::string after;    ///< the rules directory afterwards (Sandbox::rules_dir)
    std::string records;  ///< the fake udevadm and sudo runs, in order
    Setup setup = {};
    std::string dir_modes = {};  ///< when set: modes of /etc/udev and /etc/udev/rules.d after
};

void PrintTo(const UdevCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string SUDO_INSTALL = "sudo <{ORLIX}> <udev> <install>\n";
const std::string YES_256 = "yes" + std::string(252, ' ') + "\n";  // the longest answer read

// One row per case; kept in rows rather than one field per line.
// clang-format off
const std::vector<UdevCase> UDEV_CASES = {
    // As root: no prompt (the "n" answer is never read), no sudo, the work is done here; the
    // udevadm planted on PATH never runs.
    {.name = "root install creates the missing directories", .who = Who::Root,
     .etc = Etc::NoUdevDir, .args = {"udev", "install"}, .input = "n\n", .out = INSTALLED,
     .err = "", .status = 0, .after = HAS_RULE, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE,
     .dir_modes = "755\n755\n"},
    {.name = "root install under umask 000 creates nothing writable by others", .who = Who::Root,
     .etc = Etc::NoUdevDir, .args = {"udev", "install"}, .input = "", .out = INSTALLED,
     .err = "", .status = 0, .after = HAS_RULE, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE,
     .setup = {.umask = "000"}, .dir_modes = "755\n755\n"},
    {.name = "root install into an existing rules directory", .who = Who::Root,
     .etc = Etc::EmptyRulesDir, .args = {"udev", "install", "-y"}, .input = "", .out = INSTALLED,
     .err = "", .status = 0, .after = HAS_RULE, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE},
    {.name = "root install replaces a file with other content and its mode", .who = Who::Root,
     .etc = Etc::OtherRule, .args = {"udev", "install"}, .input = "", .out = INSTALLED,
     .err = "", .status = 0, .after = HAS_RULE, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE},
    {.name = "root install removes an earlier version's rule", .who = Who::Root,
     .etc = Etc::Legacy, .args = {"udev", "install"}, .input = "",
     .out = LEGACY_REMOVED + INSTALLED, .err = "", .status = 0, .after = HAS_RULE,
     .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE},
    {.name = "root install over itself with an earlier rule beside it", .who = Who::Root,
     .etc = Etc::RuleAndLegacy, .args = {"udev", "install"}, .input = "",
     .out = LEGACY_REMOVED + INSTALLED, .err = "", .status = 0, .after = HAS_RULE,
     .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE},
    {.name = "root install refuses a dangling link", .who = Who::Root, .etc = Etc::DanglingLink,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = "Error: refusing to replace " + RULES + ": it is a symbolic link\n", .status = 1,
     .after = RULE_NAME + ": -> /nonexistent/orlix-rule\n", .records = ""},
    {.name = "root install refuses a link to a file and leaves that file", .who = Who::Root,
     .etc = Etc::LinkToFile, .args = {"udev", "install"}, .input = "", .out = "",
     .err = "Error: refusing to replace " + RULES + ": it is a symbolic link\n", .status = 1,
     .after = RULE_NAME + ": -> victim\nvictim: 600 other\n", .records = ""},
    {.name = "root install refuses a directory", .who = Who::Root, .etc = Etc::RuleIsDir,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = "Error: refusing to replace " + RULES + ": it is a directory\n", .status = 1,
     .after = RULE_NAME + ": dir\n", .records = ""},
    {.name = "root install refuses a named pipe", .who = Who::Root, .etc = Etc::RuleIsFifo,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = "Error: refusing to replace " + RULES + ": it is not a regular file\n", .status = 1,
     .after = RULE_NAME + ": fifo\n", .records = ""},
    {.name = "root install with reload failing keeps the file and says so", .who = Who::Root,
     .etc = Etc::NoUdevDir, .args = {"udev", "install"}, .input = "", .out = "",
     .err = unfinished(WRITTEN, "reload failed",
                       "udevadm control --reload exited with exit status: 1"),
     .status = 1, .after = HAS_RULE, .records = RELOAD_WITH_RULE, .setup = {.udevadm = "exit 1"}},
    {.name = "root install with trigger failing", .who = Who::Root, .etc = Etc::EmptyRulesDir,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = unfinished(WRITTEN, "trigger failed",
                       "udevadm trigger --subsystem-match=usb --subsystem-match=hidraw exited "
                       "with exit status: 3"),
     .status = 1, .after = HAS_RULE, .records = RELOAD_WITH_RULE + TRIGGER_WITH_RULE,
     .setup = {.udevadm = "[ \"$1\" = trigger ] && exit 3; exit 0"}},
    {.name = "root install with reload killed", .who = Who::Root, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = unfinished(WRITTEN, "reload failed",
                       "udevadm control --reload exited with signal: 9 (SIGKILL)"),
     .status = 1, .after = HAS_RULE, .records = RELOAD_WITH_RULE,
     .setup = {.udevadm = "kill -KILL $$"}},
    {.name = "root install without udevadm in the system directories", .who = Who::Root,
     .etc = Etc::Legacy, .args = {"udev", "install"}, .input = "", .out = LEGACY_REMOVED,
     .err = unfinished(WRITTEN,
                       "udev not reloaded: no udevadm in /usr/bin, /bin, /usr/sbin or /sbin"),
     .status = 1, .after = HAS_RULE, .records = "", .setup = {.tools = Tools::NoUdevadm}},
    {.name = "root install on a read only rules directory", .who = Who::Root,
     .etc = Etc::EmptyRulesDir, .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("write " + RULES, "Read-only file system (os error 30)"),
     .status = 1, .after = EMPTY, .records = "", .setup = {.rules = Rules::ReadOnly}},
    {.name = "root install over a read only rule file", .who = Who::Root, .etc = Etc::OtherRule,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("write " + RULES, "Read-only file system (os error 30)"),
     .status = 1, .after = HAS_OTHER, .records = "", .setup = {.rules = Rules::ReadOnly}},
    {.name = "root install on a full file system keeps the old file whole", .who = Who::Root,
     .etc = Etc::OtherRule, .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("write " + RULES, "No space left on device (os error 28)"),
     .status = 1, .after = HAS_OTHER, .records = "", .setup = {.rules = Rules::Full}},
    {.name = "root install when udev is a file", .who = Who::Root, .etc = Etc::UdevIsFile,
     .args = {"udev", "install"}, .input = "", .out = "",
     .err = write_error("create /etc/udev/rules.d", "Not a directory (os error 20)"),
     .status = 1, .after = NO_RULES_DIR, .records = ""},
    {.name = "root uninstall removes the rule, then reloads", .who = Who::Root, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "n\n", .out = REMOVED, .err = "", .status = 0,
     .after = EMPTY, .records = RELOAD_NO_RULE + TRIGGER_NO_RULE},
    {.name = "root uninstall removes an earlier version's rule too", .who = Who::Root,
     .etc = Etc::RuleAndLegacy, .args = {"udev", "uninstall"}, .input = "",
     .out = REMOVED + "Removed " + LEGACY + "\n", .err = "", .status = 0, .after = EMPTY,
     .records = RELOAD_NO_RULE + TRIGGER_NO_RULE},
    {.name = "root uninstall of only an earlier version's rule", .who = Who::Root,
     .etc = Etc::Legacy, .args = {"udev", "uninstall"}, .input = "",
     .out = "Removed " + LEGACY + "\n", .err = "", .status = 0, .after = EMPTY,
     .records = RELOAD_NO_RULE + TRIGGER_NO_RULE},
    {.name = "root uninstall without a rule runs no udevadm", .who = Who::Root,
     .etc = Etc::EmptyRulesDir, .args = {"udev", "uninstall"}, .input = "", .out = NOT_PRESENT,
     .err = "", .status = 0, .after = EMPTY, .records = ""},
    {.name = "root uninstall without udev directory", .who = Who::Root, .etc = Etc::NoUdevDir,
     .args = {"udev", "uninstall", "--yes"}, .input = "", .out = NOT_PRESENT, .err = "",
     .status = 0, .after = NO_RULES_DIR, .records = ""},
    {.name = "root uninstall with reload failing keeps it removed and says so", .who = Who::Root,
     .etc = Etc::RuleAndLegacy, .args = {"udev", "uninstall"}, .input = "", .out = "",
     .err = unfinished("removed " + RULES + " and " + LEGACY, "reload failed",
                       "udevadm control --reload exited with exit status: 1"),
     .status = 1, .after = EMPTY, .records = RELOAD_NO_RULE, .setup = {.udevadm = "exit 1"}},
    {.name = "root uninstall without udevadm", .who = Who::Root, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "", .out = "",
     .err = unfinished("removed " + RULES,
                       "udev not reloaded: no udevadm in /usr/bin, /bin, /usr/sbin or /sbin"),
     .status = 1, .after = EMPTY, .records = "", .setup = {.tools = Tools::NoUdevadm}},
    {.name = "root uninstall on a read only rules directory", .who = Who::Root, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "", .out = "",
     .err = write_error("remove " + RULES, "Read-only file system (os error 30)"),
     .status = 1, .after = HAS_RULE, .records = "", .setup = {.rules = Rules::ReadOnly}},

    // Not root, consent given: the process becomes sudo with the same arguments, the program
    // named by its full path and no PATH passed on.
    {.name = "user y", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "y\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .after = NO_RULES_DIR,
     .records = SUDO_INSTALL},
    {.name = "user Y", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "Y\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .after = NO_RULES_DIR,
     .records = SUDO_INSTALL},
    {.name = "user yes", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "yes\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .after = NO_RULES_DIR,
     .records = SUDO_INSTALL},
    {.name = "user Yes", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "Yes\n", .out = "", .err = PROMPT, .status = SUDO_STATUS, .after = NO_RULES_DIR,
     .records = SUDO_INSTALL},
    {.name = "user YES with blanks and no line end", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "YES  ", .out = "", .err = PROMPT,
     .status = SUDO_STATUS, .after = NO_RULES_DIR, .records = SUDO_INSTALL},
    {.name = "user yes with blanks", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "yes  \n", .out = "", .err = PROMPT,
     .status = SUDO_STATUS, .after = NO_RULES_DIR, .records = SUDO_INSTALL},
    {.name = "user yes in Unicode blanks and CRLF", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "\u3000\tyes\u00a0\r\n", .out = "", .err = PROMPT,
     .status = SUDO_STATUS, .after = NO_RULES_DIR, .records = SUDO_INSTALL},
    {.name = "user yes filling the longest answer read", .who = Who::User,
     .etc = Etc::NoUdevDir, .args = {"udev", "install"}, .input = YES_256, .out = "",
     .err = PROMPT, .status = SUDO_STATUS, .after = NO_RULES_DIR, .records = SUDO_INSTALL},
    {.name = "user global options pass through unchanged", .who = Who::User,
     .etc = Etc::NoUdevDir, .args = {"-v", "-d", "1532:00a3", "udev", "install"},
     .input = "y\nmore input\n", .out = "", .err = PROMPT, .status = SUDO_STATUS,
     .after = NO_RULES_DIR,
     .records = "sudo <{ORLIX}> <-v> <-d> <1532:00a3> <udev> <install>\n"},
    {.name = "user odd device text passes through as one argument", .who = Who::User,
     .etc = Etc::NoUdevDir, .args = {"--device", "a b", "udev", "uninstall"}, .input = "y\n",
     .out = "", .err = ASK, .status = SUDO_STATUS, .after = NO_RULES_DIR,
     .records = "sudo <{ORLIX}> <--device> <a b> <udev> <uninstall>\n"},
    {.name = "user install yes flag skips the prompt", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install", "--yes"}, .input = "n\n", .out = "", .err = "",
     .status = SUDO_STATUS, .after = NO_RULES_DIR,
     .records = "sudo <{ORLIX}> <udev> <install> <--yes>\n"},
    {.name = "user uninstall y flag skips the prompt", .who = Who::User, .etc = Etc::Rule,
     .args = {"udev", "uninstall", "-y"}, .input = "", .out = "", .err = "",
     .status = SUDO_STATUS, .after = HAS_RULE,
     .records = "sudo <{ORLIX}> <udev> <uninstall> <-y>\n"},

    // Not root, no consent: nothing changes and no sudo runs.
    {.name = "user YeS", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "YeS\n", .out = "", .err = PROMPT + REFUSED, .status = 1, .after = NO_RULES_DIR,
     .records = ""},
    {.name = "user yep", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "yep\n", .out = "", .err = PROMPT + REFUSED, .status = 1, .after = NO_RULES_DIR,
     .records = ""},
    {.name = "user n", .who = Who::User, .etc = Etc::NoUdevDir, .args = {"udev", "install"},
     .input = "n\n", .out = "", .err = PROMPT + REFUSED, .status = 1, .after = NO_RULES_DIR,
     .records = ""},
    {.name = "user empty line", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "\n", .out = "", .err = PROMPT + REFUSED,
     .status = 1, .after = NO_RULES_DIR, .records = ""},
    {.name = "user yes on the second line", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "\nyes\n", .out = "", .err = PROMPT + REFUSED,
     .status = 1, .after = NO_RULES_DIR, .records = ""},
    {.name = "user end of input", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "", .out = "", .err = PROMPT + REFUSED, .status = 1,
     .after = NO_RULES_DIR, .records = ""},
    {.name = "user yes one byte past the longest answer read", .who = Who::User,
     .etc = Etc::NoUdevDir, .args = {"udev", "install"}, .input = " " + YES_256, .out = "",
     .err = PROMPT + REFUSED, .status = 1, .after = NO_RULES_DIR, .records = ""},
    {.name = "user endless input is a refusal", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "", .out = "", .err = PROMPT + REFUSED, .status = 1,
     .after = NO_RULES_DIR, .records = "", .setup = {.zero_input = true}},
    {.name = "user uninstall refused keeps the rule", .who = Who::User, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "no\n", .out = "", .err = ASK + REFUSED_UNINSTALL,
     .status = 1, .after = HAS_RULE, .records = ""},
    {.name = "user answer not UTF-8", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "y\xff\n", .out = "",
     .err = PROMPT + write_error("read confirmation", "stream did not contain valid UTF-8"),
     .status = 1, .after = NO_RULES_DIR, .records = ""},

    // Without sudo, run0 and then pkexec; a file of that name that is not executable is passed
    // over, as the PATH search of a shell does.
    {.name = "user without sudo uses run0", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "y\n", .out = "",
     .err = GRANT + "This needs root to write " + RULES + " and reload udev.\n"
            "Re-run via `run0`? [y/N] ",
     .status = SUDO_STATUS, .after = NO_RULES_DIR, .records = "run0 <{ORLIX}> <udev> <install>\n",
     .setup = {.elevators = {"sudo!", "pkexec", "run0"}}},
    {.name = "user with only pkexec", .who = Who::User, .etc = Etc::Rule,
     .args = {"udev", "uninstall", "--yes"}, .input = "", .out = "", .err = "",
     .status = SUDO_STATUS, .after = HAS_RULE,
     .records = "pkexec <{ORLIX}> <udev> <uninstall> <--yes>\n",
     .setup = {.elevators = {"pkexec"}}},
    {.name = "user refusing run0 is told so", .who = Who::User, .etc = Etc::Rule,
     .args = {"udev", "uninstall"}, .input = "n\n", .out = "",
     .err = "This needs root to write " + RULES + " and reload udev.\nRe-run via `run0`? [y/N] "
            "Error: aborted: udev uninstall needs root and consent to use run0 was declined\n",
     .status = 1, .after = HAS_RULE, .records = "", .setup = {.elevators = {"run0"}}},
    {.name = "user without any is not asked", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install"}, .input = "y\n", .out = "", .err = NO_ELEVATOR, .status = 1,
     .after = NO_RULES_DIR, .records = "", .setup = {.elevators = {}}},
    {.name = "user with a sudo that cannot start", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install", "-y"}, .input = "", .out = "",
     .err = write_error("exec sudo", "No such file or directory (os error 2)"), .status = 1,
     .after = NO_RULES_DIR, .records = "", .setup = {.elevators = {"sudo?", "run0"}}},
    {.name = "user without any executable one", .who = Who::User, .etc = Etc::NoUdevDir,
     .args = {"udev", "install", "-y"}, .input = "", .out = "", .err = NO_ELEVATOR, .status = 1,
     .after = NO_RULES_DIR, .records = "", .setup = {.elevators = {"sudo!", "run0!", "pkexec!"}}},
};
// clang-format on

class UdevCases : public testing::TestWithParam<UdevCase> {};

TEST_P(UdevCases, OutputFileAndExternalRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const UdevCase& c = GetParam();
    const Sandbox box(c.etc, c.setup);
    const Completed r = box.run(c.who, c.args, c.input);
    EXPECT_EQ(r.out, c.out) << "standard output";
    EXPECT_EQ(r.err, c.err) << "standard error";
    EXPECT_EQ(r.status, c.status) << "exit status";
    EXPECT_EQ(box.rules_dir(), c.after) << "rules directory afterwards";
    EXPECT_EQ(box.records(), expand(c.records)) << "udevadm and sudo runs";
    EXPECT_EQ(box.units_list(), "") << "the package's units are there: none written";
    if (!c.dir_modes.empty()) {
        EXPECT_EQ(box.directory_modes(), c.dir_modes) << "modes of /etc/udev and rules.d";
    }
}

INSTANTIATE_TEST_SUITE_P(Udev, UdevCases, testing::ValuesIn(UDEV_CASES), [](const auto& info) {
    return case_name({info.param.name, {}, {}, {}});
});

// udevadm runs as root: nothing of the caller's environment may reach it.
TEST(UdevRun, UdevadmGetsOnlyASystemPath) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const Sandbox box(Etc::EmptyRulesDir);
    const Completed r = box.run(Who::Root, {"udev", "install"}, "",
                                {"LD_LIBRARY_PATH=/nonexistent", "HOME=/nonexistent", "IFS=x"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(box.udevadm_environment(), "PATH=/usr/bin:/bin:/usr/sbin:/sbin\n");
}

// A temporary file of the name this run tries first, left by a crashed run, is neither reused
// nor touched: the rule comes out exactly as generated, however long the leftover was.
TEST(UdevRun, LeftoverTemporaryFileIsNotReused) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const std::string leftover = fmt::format("{:>20000}", "# left over by a crashed run");
    ASSERT_GT(leftover.size(), RULE.size());
    // The shell plants the file under its own process id, which the binary it becomes keeps.
    const Sandbox box(Etc::EmptyRulesDir,
                      {.launcher = {"/bin/sh", "-c",
                                    "printf '%s' \"$1\" >/etc/udev/rules.d/." + RULE_NAME +
                                        ".$$.0 && shift && exec \"$@\"",
                                    "sh", leftover}});
    const Completed r = box.run(Who::Root, {"udev", "install"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(box.rule_file(), RULE);
    const std::string listing = box.rules_dir();
    const std::string prefix = "." + RULE_NAME + ".";
    ASSERT_TRUE(listing.starts_with(prefix)) << listing;
    const std::string pid =
        listing.substr(prefix.size(), listing.find('.', prefix.size()) - prefix.size());
    EXPECT_EQ(listing, prefix + pid + ".0: 644 " + leftover + "\n" + HAS_RULE);
}

// The new rule is on disk before it takes the old one's name, and the rename is on disk before
// udev is reloaded: the file is synced, renamed, then its directory is synced.
TEST(UdevRun, SyncsTheFileBeforeTheRenameAndTheDirectoryAfter) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const auto& strace = usable_strace();
    if (!strace) GTEST_SKIP() << NEEDS_STRACE;
    const Sandbox box(
        Etc::EmptyRulesDir,
        {.launcher = {*strace, "-o", TEST_DIR + "/trace", "-E", TRACED_WITHOUT_LEAK_CHECK, "-y",
                      "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-e",
                      "signal=none"}});
    const Completed r = box.run(Who::Root, {"udev", "install"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    // Descriptor numbers, the process id in the temporary name and the blanks that align the
    // results vary from run to run.
    static const std::regex descriptor(R"(\d+<)"), pid(R"(\.\d+\.0\b)"), align(R"( +=)");
    std::string calls;
    std::istringstream trace(box.test_file("trace"));
    for (std::string line; std::getline(trace, line);) {
        if (line.starts_with("+++")) continue;
        line = std::regex_replace(line, descriptor, "<");
        line = std::regex_replace(line, pid, ".N.0");
        calls += std::regex_replace(line, align, " =") + "\n";
    }
    const std::string temp = "/etc/udev/rules.d/." + RULE_NAME + ".N.0";
    EXPECT_EQ(calls, "fsync(<" + temp + ">) = 0\n" + "rename(\"" + temp + "\", \"" + RULES +
                         "\") = 0\n" + "fsync(</etc/udev/rules.d>) = 0\n");
}

// ---- the units, where the package's are not there -----------------------------------------

/// The document of `udev show --json`, which install and uninstall give too.
nlohmann::json state_document(bool installed, bool legacy = false, bool packaged = false,
                              bool units_packaged = true, bool units_present = false) {
    nlohmann::json units = nlohmann::json::array();
    for (const std::string& path : UNIT_PATHS) {
        units.push_back({{"path", path}, {"present", units_present}});
    }
    return {{"rule", RULE},     {"destination", RULES}, {"installed", installed},
            {"legacy", legacy}, {"packaged", packaged}, {"units_packaged", units_packaged},
            {"units", units}};
}

/// The units and links that install writes, as Sandbox::units_list shows them.
std::string units_written() {
    std::map<std::string, std::string> lines;
    for (const std::string& path : UNIT_PATHS) {
        const bool link = path.find(".wants/") != std::string::npos;
        const std::string unit = path.substr(path.rfind('/') + 1);
        const std::string dir =
            path.starts_with("/etc/systemd/user") ? "/etc/systemd/user" : "/etc/systemd/system";
        lines[path] =
            link ? fmt::format("{} 777 l {}/{}", path, dir, unit) : fmt::format("{} 644 f ", path);
    }
    std::string out;
    for (const auto& [path, line] : lines) out += line + "\n";
    return out;
}

std::string installed_all() {
    std::string out = "Installed " + RULES + "\n";
    for (const std::string& path : UNIT_PATHS) out += "Installed " + path + "\n";
    return out + "Replug the device or reboot if it was already connected.\n";
}

std::string removed_all() {
    std::string out = REMOVED;
    for (const std::string& path : UNIT_PATHS) out += "Removed " + path + "\n";
    return out;
}

std::string all_paths(std::size_t units) {
    std::string out = RULES;
    for (std::size_t i = 0; i < units; ++i) {
        out += (i + 1 == units ? " and " : ", ") + UNIT_PATHS[i];
    }
    return out;
}

const std::string DAEMON_RELOAD = "systemctl daemon-reload\n";
const std::string GRANT_UNITS =
    "The rule lets the user at the active seat open the supported Razer mice; the systemd units "
    "apply each user's profile when a mouse appears, at login and after resume.\n";
const std::string ASK_UNITS =
    "This needs root to write " + RULES +
    " and units in /etc/systemd/user and "
    "/etc/systemd/system, and reload udev and systemd.\nRe-run via `sudo`? [y/N] ";
const std::string FOREIGN_UNIT = "[Unit]\nDescription=the administrator's own\n";
// The first lines by which uninstall knows a unit that orlix wrote.
const std::string LOGIN_HEAD =
    "# Applies the profile once at login, to the mice that were plugged in before it; the\n";
const std::string PLUG_HEAD =
    "# Started by the user's service manager when a mouse's hidraw node appears: the udev rule\n";
const std::string RESUME_HEAD =
    "# A mouse that the kernel keeps across a sleep (USB persist, the default) sends no device\n";

/// The lines of `text` in byte order: the listing's order is not the point.
std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

/// Something at a path of the units before the run.
struct Planted {
    std::string path;
    std::string content;
    std::string link = {};
};

struct UnitsCase {
    std::string name;
    Who who;
    std::vector<std::string> args;
    std::vector<Planted> planted;
    std::string out;
    std::string err;
    int status;
    std::string units;    ///< Sandbox::units_list afterwards
    std::string records;  ///< udevadm, systemctl and sudo runs, in order
    Setup setup = {.units_packaged = false};
    Etc etc = Etc::EmptyRulesDir;
};

void PrintTo(const UnitsCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string RELOADS = RELOAD_WITH_RULE + TRIGGER_WITH_RULE;

// clang-format off
const std::vector<UnitsCase> UNITS_CASES = {
    {.name = "install writes the units and the links that enable them", .who = Who::Root,
     .args = {"udev", "install"}, .planted = {}, .out = installed_all(), .err = "", .status = 0,
     .units = units_written(), .records = RELOADS + DAEMON_RELOAD},
    {.name = "install over an earlier install", .who = Who::Root, .args = {"udev", "install"},
     .planted = {{UNIT_PATHS[0], LOGIN_HEAD + "ExecStart=/old/orlix apply\n"},
                 {UNIT_PATHS[2], "", UNIT_PATHS[0]},
                 {UNIT_PATHS[4], "", UNIT_PATHS[3]}},
     .out = installed_all(), .err = "", .status = 0, .units = units_written(),
     .records = RELOADS + DAEMON_RELOAD},
    {.name = "install without a running systemd reloads only udev", .who = Who::Root,
     .args = {"udev", "install"}, .planted = {}, .out = installed_all(), .err = "", .status = 0,
     .units = units_written(), .records = RELOADS,
     .setup = {.units_packaged = false, .systemd_running = false}},
    {.name = "install with systemctl failing keeps the files and says so", .who = Who::Root,
     .args = {"udev", "install"}, .planted = {}, .out = "",
     .err = "Error: written: " + all_paths(UNIT_PATHS.size()) + "; systemd reload failed\n"
            "To finish by hand, run as root:\n    systemctl daemon-reload\n\nCaused by:\n"
            "    systemctl daemon-reload exited with exit status: 1\n",
     .status = 1, .units = units_written(), .records = RELOADS + DAEMON_RELOAD,
     .setup = {.systemctl = "exit 1", .units_packaged = false}},
    {.name = "install with udevadm failing names systemctl too", .who = Who::Root,
     .args = {"udev", "install"}, .planted = {}, .out = "",
     .err = "Error: written: " + all_paths(UNIT_PATHS.size()) + "; reload failed" + BY_HAND +
            "\n    systemctl daemon-reload\n\nCaused by:\n"
            "    udevadm control --reload exited with exit status: 1\n",
     .status = 1, .units = units_written(), .records = RELOAD_WITH_RULE,
     .setup = {.udevadm = "exit 1", .units_packaged = false}},
    {.name = "install refuses a link that points elsewhere", .who = Who::Root,
     .args = {"udev", "install"}, .planted = {{UNIT_PATHS[2], "", "/nonexistent/unit"}},
     .out = "",
     .err = "Error: " + all_paths(2) + " written; stopped at " + UNIT_PATHS[2] +
            "\n\nCaused by:\n    refusing to replace " + UNIT_PATHS[2] +
            ": it is a symbolic link to /nonexistent/unit\n",
     .status = 1,
     .units = UNIT_PATHS[0] + " 644 f \n" + UNIT_PATHS[1] + " 644 f \n" + UNIT_PATHS[2] +
              " 777 l /nonexistent/unit\n",
     .records = ""},
    {.name = "install refuses a link at a unit's path", .who = Who::Root,
     .args = {"udev", "install"}, .planted = {{UNIT_PATHS[3], "", "/etc/hostname"}}, .out = "",
     .err = "Error: " + all_paths(3) + " written; stopped at " + UNIT_PATHS[3] +
            "\n\nCaused by:\n    refusing to replace " + UNIT_PATHS[3] +
            ": it is a symbolic link\n",
     .status = 1,
     .units = UNIT_PATHS[2] + " 777 l " + UNIT_PATHS[0] + "\n" + UNIT_PATHS[3] +
              " 777 l /etc/hostname\n" + UNIT_PATHS[0] + " 644 f \n" + UNIT_PATHS[1] + " 644 f \n",
     .records = ""},
    {.name = "install refuses a file at a link's path", .who = Who::Root,
     .args = {"udev", "install"}, .planted = {{UNIT_PATHS[2], FOREIGN_UNIT}}, .out = "",
     .err = "Error: " + all_paths(2) + " written; stopped at " + UNIT_PATHS[2] +
            "\n\nCaused by:\n    refusing to replace " + UNIT_PATHS[2] +
            ": it is a regular file\n",
     .status = 1,
     .units = UNIT_PATHS[0] + " 644 f \n" + UNIT_PATHS[1] + " 644 f \n" + UNIT_PATHS[2] +
              " 644 f \n",
     .records = ""},
    {.name = "user is told the units in the prompt", .who = Who::User,
     .args = {"udev", "install"}, .planted = {}, .out = "", .err = GRANT_UNITS + ASK_UNITS,
     .status = SUDO_STATUS, .units = "", .records = SUDO_INSTALL},
    {.name = "uninstall removes everything it wrote", .who = Who::Root,
     .args = {"udev", "uninstall"},
     .planted = {{UNIT_PATHS[0], LOGIN_HEAD},
                 {UNIT_PATHS[1], PLUG_HEAD},
                 {UNIT_PATHS[2], "", UNIT_PATHS[0]},
                 {UNIT_PATHS[3], RESUME_HEAD},
                 {UNIT_PATHS[4], "", UNIT_PATHS[3]}, {UNIT_PATHS[5], "", UNIT_PATHS[3]},
                 {UNIT_PATHS[6], "", UNIT_PATHS[3]}, {UNIT_PATHS[7], "", UNIT_PATHS[3]}},
     .out = removed_all(), .err = "", .status = 0, .units = "",
     .records = RELOAD_NO_RULE + TRIGGER_NO_RULE + DAEMON_RELOAD, .etc = Etc::Rule},
    {.name = "uninstall leaves what orlix did not write", .who = Who::Root,
     .args = {"udev", "uninstall"},
     .planted = {{UNIT_PATHS[0], FOREIGN_UNIT}, {UNIT_PATHS[2], "", "/elsewhere/orlix-apply.service"},
                 {UNIT_PATHS[3], "", "/etc/hostname"}, {UNIT_PATHS[4], FOREIGN_UNIT},
                 {UNIT_PATHS[1], PLUG_HEAD}},
     .out = "Removed " + UNIT_PATHS[1] + "\n", .err = "", .status = 0,
     .units = UNIT_PATHS[2] + " 777 l /elsewhere/orlix-apply.service\n" + UNIT_PATHS[0] +
              " 644 f \n" + UNIT_PATHS[3] + " 777 l /etc/hostname\n" + UNIT_PATHS[4] + " 644 f \n",
     .records = RELOAD_NO_RULE + TRIGGER_NO_RULE},
};
// clang-format on

class UdevUnits : public testing::TestWithParam<UnitsCase> {};

TEST_P(UdevUnits, FilesLinksAndExternalRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const UnitsCase& c = GetParam();
    const Sandbox box(c.etc, c.setup);
    for (const Planted& p : c.planted) box.plant(p.path, p.content, p.link);
    const Completed r = box.run(c.who, c.args, "y\n");
    EXPECT_EQ(r.out, c.out) << "standard output";
    EXPECT_EQ(r.err, c.err) << "standard error";
    EXPECT_EQ(r.status, c.status) << "exit status";
    EXPECT_EQ(sorted_lines(box.units_list()), sorted_lines(c.units))
        << "orlix entries under /etc/systemd afterwards";
    EXPECT_EQ(box.records(), expand(c.records)) << "udevadm, systemctl and sudo runs";
}

INSTANTIATE_TEST_SUITE_P(Udev, UdevUnits, testing::ValuesIn(UNITS_CASES), [](const auto& info) {
    return case_name({info.param.name, {}, {}, {}});
});

// The units run the binary that installed them, wherever it was unpacked (here under a
// directory with a blank), and systemd's own checker takes every one of them as written.
TEST(UdevUnitsRun, UnitsNameThisBinaryAndPassSystemdVerify) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    if (::access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "no systemd-analyze";
    const std::string verify =
        "\"$@\" >/dev/null || exit; export XDG_RUNTIME_DIR=/run/verify; /bin/mkdir -m 700 "
        "/run/verify; "
        "cd /etc/systemd; /usr/bin/systemd-analyze --user --man=no verify "
        "user/orlix-apply.service user/orlix-apply@hidraw3.service >>" +
        TEST_DIR + "/verify 2>&1 || echo user units failed >>" + TEST_DIR +
        "/verify; "
        "/usr/bin/systemd-analyze --man=no verify system/orlix-resume.service >>" +
        TEST_DIR + "/verify 2>&1 || echo resume unit failed >>" + TEST_DIR + "/verify";
    const Sandbox box(Etc::EmptyRulesDir,
                      {.units_packaged = false, .launcher = {"/bin/sh", "-c", verify, "sh"}});
    const Completed r = box.run(Who::Root, {"udev", "install"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(box.test_file("verify"), "");
    const std::string exe = "ExecStart=\"" + ORLIX_IN_SANDBOX + "\" apply";
    const auto login = box.unit_file("orlix-apply.service").value_or("");
    const auto plug = box.unit_file("orlix-apply@.service").value_or("");
    EXPECT_NE(login.find("\n" + exe + "\n"), std::string::npos) << login;
    EXPECT_NE(plug.find("\n" + exe + " --node %I --watch\n"), std::string::npos) << plug;
    EXPECT_NE(login.find("\nWantedBy=default.target\n"), std::string::npos) << login;
    const auto resume = box.unit_file("orlix-resume.service").value_or("");
    EXPECT_NE(resume.find("\nAfter=suspend.target hibernate.target hybrid-sleep.target "
                          "suspend-then-hibernate.target\n"),
              std::string::npos)
        << resume;
}

// install, show, uninstall, show on one machine: what show names is what install wrote, and
// uninstall leaves nothing behind.
TEST(UdevUnitsRun, InstallShowUninstallShow) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const Sandbox box(Etc::EmptyRulesDir, {.units_packaged = false});
    const std::string shown = "\nDestination: " + RULES + "\nInstalled:   ";
    Completed r = box.run(Who::Root, {"udev", "install"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    r = box.run(Who::User, {"udev", "show"}, "");
    EXPECT_EQ(r.err, shown + "true\n" + unit_lines(UNIT_PATHS));
    r = box.run(Who::User, {"udev", "show", "--json"}, "");
    EXPECT_EQ(nlohmann::json::parse(r.out, nullptr, false),
              state_document(true, false, false, false, true));
    r = box.run(Who::Root, {"udev", "uninstall"}, "");
    EXPECT_EQ(r.out, removed_all());
    r = box.run(Who::User, {"udev", "show"}, "");
    EXPECT_EQ(r.err, shown + "false\n" + unit_lines({}));
    EXPECT_EQ(box.units_list(), "");
    EXPECT_EQ(box.rules_dir(), EMPTY);
}

// ---- show ---------------------------------------------------------------------------------

struct ShowCase {
    std::string name;
    Etc etc;
    std::vector<std::string> args;
    bool installed;
    std::string more = {};  ///< the lines after "Installed:"
    bool packaged = false;
};

const std::string PACKAGED_LINE = "Packaged:    " + PACKAGED + " (from the orlix package)\n";
const std::string UNITS_PACKAGED_LINE =
    "Units:       /usr/lib/systemd/user/orlix-apply@.service and the others are the orlix "
    "package's; `orlix udev install` writes none\n";
const std::string LEGACY_LINE =
    "Legacy:      " + LEGACY + " (grants nothing; `orlix udev install` removes it)\n";

const std::vector<ShowCase> SHOW_CASES = {
    {"no udev directory", Etc::NoUdevDir, {"udev", "show"}, false},
    {"empty rules directory", Etc::EmptyRulesDir, {"udev", "show"}, false},
    {"rule installed", Etc::Rule, {"udev", "show"}, true},
    {"other content counts as installed", Etc::OtherRule, {"udev", "show"}, true},
    {"dangling link", Etc::DanglingLink, {"udev", "show"}, false},
    {"link to a directory", Etc::LinkToDir, {"udev", "show"}, true},
    {"device text is not looked at", Etc::NoUdevDir, {"--device", "zz", "udev", "show"}, false},
    {"verbose", Etc::Rule, {"-vvv", "udev", "show"}, true},
    {"earlier version's rule", Etc::Legacy, {"udev", "show"}, false, LEGACY_LINE},
    {"dangling link at the earlier version's path",
     Etc::DanglingLegacy,
     {"udev", "show"},
     false,
     LEGACY_LINE},
    {"both rules", Etc::RuleAndLegacy, {"udev", "show"}, true, LEGACY_LINE},
    {"packaged rule", Etc::NoUdevDir, {"udev", "show"}, false, PACKAGED_LINE, true},
    {"packaged and earlier rule",
     Etc::Legacy,
     {"udev", "show"},
     false,
     PACKAGED_LINE + LEGACY_LINE,
     true},
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class UdevShow : public testing::TestWithParam<ShowCase> {};

TEST_P(UdevShow, BodyOnStdoutStatusOnStderr) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const ShowCase& c = GetParam();
    const Sandbox box(c.etc, {.packaged = c.packaged});
    const Completed r = box.run(Who::User, c.args, "");
    EXPECT_EQ(r.out, RULE);
    EXPECT_EQ(r.err, fmt::format("\nDestination: {}\nInstalled:   {}\n{}{}{}", RULES, c.installed,
                                 c.more, UNITS_PACKAGED_LINE, unit_lines({})));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(box.records(), "");
}

INSTANTIATE_TEST_SUITE_P(Udev, UdevShow, testing::ValuesIn(SHOW_CASES), [](const auto& info) {
    return case_name({info.param.name, {}, {}, {}});
});


TEST_P(UdevShow, JsonDocument) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    const ShowCase& c = GetParam();
    const Sandbox box(c.etc, {.packaged = c.packaged});
    std::vector<std::string> args = c.args;
    args.insert(args.end() - 1, "--json");
    const Completed r = box.run(Who::User, args, "");
    const bool legacy = c.more.find(LEGACY_LINE) != std::string::npos;
    EXPECT_EQ(nlohmann::json::parse(r.out, nullptr, false),
              state_document(c.installed, legacy, c.packaged))
        << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// ---- one machine over several runs --------------------------------------------------------

TEST(UdevRoundTrip, MigrateShowUninstallShow) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    struct Step {
        Who who;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
        int status;
    };
    const std::string shown = "\nDestination: " + RULES + "\n";
    const std::string UNITS_NONE = UNITS_PACKAGED_LINE + unit_lines({});
    const std::vector<Step> steps = {
        {Who::User,
         {"udev", "show"},
         "",
         RULE,
         shown + "Installed:   false\n" + LEGACY_LINE + UNITS_NONE,
         0},
        {Who::Root, {"udev", "install"}, "", LEGACY_REMOVED + INSTALLED, "", 0},
        {Who::User, {"udev", "show"}, "", RULE, shown + "Installed:   true\n" + UNITS_NONE, 0},
        {Who::User, {"udev", "uninstall"}, "n\n", "", ASK + REFUSED_UNINSTALL, 1},
        {Who::Root, {"udev", "install"}, "", INSTALLED, "", 0},
        {Who::Root, {"udev", "uninstall"}, "", REMOVED, "", 0},
        {Who::User, {"udev", "show"}, "", RULE, shown + "Installed:   false\n" + UNITS_NONE, 0},
        {Who::Root, {"udev", "uninstall"}, "", NOT_PRESENT, "", 0},
    };
    const Sandbox box(Etc::Legacy);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(fmt::format("step {}", i));
        const Completed r = box.run(steps[i].who, steps[i].args, steps[i].input);
        EXPECT_EQ(r.out, steps[i].out);
        EXPECT_EQ(r.err, steps[i].err);
        EXPECT_EQ(r.status, steps[i].status);
        // What show prints is byte for byte what install wrote.
        if (i == 2) {
            EXPECT_EQ(box.rule_file(), r.out);
        }
    }
    EXPECT_EQ(box.rules_dir(), EMPTY);
    EXPECT_EQ(box.records(), RELOAD_WITH_RULE + TRIGGER_WITH_RULE + RELOAD_WITH_RULE +
                                 TRIGGER_WITH_RULE + RELOAD_NO_RULE + TRIGGER_NO_RULE);
}

// With --json each action prints the state after it instead of its sentences (also the one about
// the earlier version's file); a refusal prints nothing on standard output.
TEST(UdevRoundTrip, JsonDocuments) {
    if (::geteuid() != 0) GTEST_SKIP() << NEEDS_ROOT;
    struct Step {
        Who who;
        std::vector<std::string> args;
        std::string input;
        std::optional<bool> installed;  ///< the document's state; none: no output at all
        std::string err;
        int status;
    };
    const std::vector<Step> steps = {
        {Who::Root, {"--json", "udev", "install"}, "", true, "", 0},
        {Who::User, {"udev", "uninstall", "--json"}, "n\n", std::nullopt, ASK + REFUSED_UNINSTALL, 1},
        {Who::Root, {"udev", "--json", "uninstall"}, "", false, "", 0},
        {Who::Root, {"udev", "uninstall", "--json"}, "", false, "", 0},
    };
    const Sandbox box(Etc::Legacy);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(fmt::format("step {}", i));
        const Step& step = steps[i];
        const Completed r = box.run(step.who, step.args, step.input);
        if (step.installed) {
            EXPECT_EQ(nlohmann::json::parse(r.out, nullptr, false), state_document(*step.installed))
                << r.out;
        } else {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(r.err, step.err);
        EXPECT_EQ(r.status, step.status);
    }
    EXPECT_EQ(box.records(),
              RELOAD_WITH_RULE + TRIGGER_WITH_RULE + RELOAD_NO_RULE + TRIGGER_NO_RULE);
}

}  // namespace
}  // namespace orlix::test
