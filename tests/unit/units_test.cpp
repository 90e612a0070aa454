// The systemd units' texts: the program's path as systemd reads it, and the lines that decide
// what runs and when.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "units.hpp"

namespace orlix {
namespace {

struct PathCase {
    const char* path;
    const char* written;
};

TEST(Units, ExecPathIsQuotedAndEscapedAsSystemdReadsIt) {
    const PathCase cases[] = {
        {"/usr/bin/orlix", "/usr/bin/orlix"},
        {"/opt/orlix-1.2_x+y/bin/orlix", "/opt/orlix-1.2_x+y/bin/orlix"},
        {"/home/a user/.local/bin/orlix", "\"/home/a user/.local/bin/orlix\""},
        // A specifier otherwise; quotes are not needed for it.
        {"/srv/100%/orlix", "/srv/100%%/orlix"},
        // systemd expands no variables in the program's path: $ stays.
        {"/srv/$HOME/orlix", "\"/srv/$HOME/orlix\""},
        {"/srv/a\"b\\c/orlix", "\"/srv/a\\\"b\\\\c/orlix\""},
        {"/srv/a\tb\nc/orlix", "\"/srv/a\\x09b\\x0ac/orlix\""},
        {"/srv/caf\xc3\xa9/orlix", "\"/srv/caf\xc3\xa9/orlix\""},
        {"/srv/caf\xe9/orlix", "\"/srv/caf\\xe9/orlix\""},
    };
    for (const PathCase& c : cases) EXPECT_EQ(exec_path(c.path), c.written) << c.path;
}

bool has_line(const std::string& text, const std::string& line) {
    return text.starts_with(line + "\n") || text.find("\n" + line + "\n") != std::string::npos;
}

TEST(Units, UserUnitsRunTheGivenProgram) {
    const std::string login = login_unit("/home/a user/bin/orlix");
    const std::string plug = plug_unit("/usr/bin/orlix");
    EXPECT_TRUE(has_line(login, "ExecStart=\"/home/a user/bin/orlix\" apply")) << login;
    EXPECT_TRUE(has_line(login, "WantedBy=default.target")) << login;
    EXPECT_TRUE(has_line(plug, "ExecStart=/usr/bin/orlix apply --node %I --watch")) << plug;
    // A watcher may stay as long as its receiver is plugged in: its start must not wait for its
    // end, or the start timeout would kill it. The login unit applies once and ends.
    EXPECT_TRUE(has_line(plug, "Type=exec")) << plug;
    EXPECT_TRUE(has_line(login, "Type=oneshot")) << login;
    // The plug-in unit is started by udev's request only.
    EXPECT_EQ(plug.find("[Install]"), std::string::npos) << plug;
    for (const std::string& unit : {login, plug}) {
        // A run refused by the seat's late access grant is run again, for about 10 s.
        EXPECT_TRUE(has_line(unit, "Restart=on-failure")) << unit;
        EXPECT_TRUE(has_line(unit, "RestartSec=1s")) << unit;
        EXPECT_TRUE(has_line(unit, "StartLimitBurst=10")) << unit;
        // hidraw must stay visible.
        EXPECT_EQ(unit.find("PrivateDevices="), std::string::npos) << unit;
        EXPECT_TRUE(has_line(unit, "ConditionPathExists=%E/orlix/profile.toml")) << unit;
    }
}

TEST(Units, ResumeUnitRunsAfterEverySleepTargetThatWantsIt) {
    const std::string resume = resume_unit();
    const std::string targets =
        "suspend.target hibernate.target hybrid-sleep.target suspend-then-hibernate.target";
    EXPECT_TRUE(has_line(resume, "After=" + targets)) << resume;
    EXPECT_TRUE(has_line(resume, "WantedBy=" + targets)) << resume;
    EXPECT_NE(resume.find("--user --machine=$$user@ --no-block start orlix-apply.service"),
              std::string::npos)
        << resume;
}

/// The shell command of the resume unit's ExecStart= as systemd hands it to /bin/sh: the text in
/// single quotes, with $$ read as $.
std::string resume_script() {
    const std::string unit = resume_unit();
    const std::string key = "\nExecStart=/bin/sh -c '";
    const std::size_t from = unit.find(key);
    if (from == std::string::npos) return {};
    const std::size_t begin = from + key.size();
    const std::size_t end = unit.find("'\n", begin);
    std::string script = unit.substr(begin, end - begin);
    for (std::size_t at = 0; (at = script.find("$$", at)) != std::string::npos; ++at) {
        script.erase(at, 1);
    }
    return script;
}

// The commands the resume unit runs, against fake loginctl and systemctl: every user listed by
// logind whose service manager runs gets the login unit started by that manager; a user without
// one is passed over; a failed start is the unit's failure once every user had a turn.
TEST(Units, ResumeScriptStartsEachRunningUserManagersLoginUnit) {
    const std::string script = resume_script();
    ASSERT_FALSE(script.empty()) << resume_unit();
    char tmpl[] = "/tmp/orlix-resume-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const auto tool = [&](const std::string& name, const std::string& body) {
        std::ofstream(dir + "/" + name) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(dir + "/" + name, std::filesystem::perms(0755));
    };
    tool("loginctl",
         "[ \"$*\" = 'list-users --no-legend' ] || exit 9\n"
         "printf ' 1000 alice\\n 1001 bob\\n 1002 carol   active\\n'\n");
    tool("systemctl",
         "echo \"$*\" >>\"${0%/*}/records\"\n"
         "case \"$*\" in\n"
         "*user@1001.service) exit 3 ;;\n"
         "*carol@*) exit 1 ;;\n"
         "esac\n");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string path = "PATH=" + dir;
        const char* env[] = {path.c_str(), nullptr};
        const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
        ::execve("/bin/sh", const_cast<char* const*>(argv), const_cast<char* const*>(env));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::ifstream in(dir + "/records");
    std::stringstream records;
    records << in.rdbuf();
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(records.str(),
              "--quiet is-active user@1000.service\n"
              "--user --machine=alice@ --no-block start orlix-apply.service\n"
              "--quiet is-active user@1001.service\n"
              "--quiet is-active user@1002.service\n"
              "--user --machine=carol@ --no-block start orlix-apply.service\n");
}

TEST(Units, OwnUnitsAreKnownByTheirFirstLine) {
    for (std::string_view unit : {LOGIN_UNIT, PLUG_UNIT, RESUME_UNIT}) {
        EXPECT_TRUE(is_orlix_unit(unit, unit_text(unit, "/old/place/orlix"))) << unit;
        EXPECT_FALSE(is_orlix_unit(unit, "[Unit]\nDescription=someone else's\n")) << unit;
    }
    EXPECT_FALSE(is_orlix_unit(LOGIN_UNIT, resume_unit()));
}

TEST(Units, PathsInTheOrderTheyAreWritten) {
    std::string listing;
    for (const UnitPath& u : unit_paths()) {
        listing +=
            u.path + (u.link ? " -> " + u.target : "") + (u.system ? " (system)" : "") + "\n";
    }
    EXPECT_EQ(listing,
              "/etc/systemd/user/orlix-apply.service\n"
              "/etc/systemd/user/orlix-apply@.service\n"
              "/etc/systemd/user/default.target.wants/orlix-apply.service -> "
              "/etc/systemd/user/orlix-apply.service\n"
              "/etc/systemd/system/orlix-resume.service (system)\n"
              "/etc/systemd/system/suspend.target.wants/orlix-resume.service -> "
              "/etc/systemd/system/orlix-resume.service (system)\n"
              "/etc/systemd/system/hibernate.target.wants/orlix-resume.service -> "
              "/etc/systemd/system/orlix-resume.service (system)\n"
              "/etc/systemd/system/hybrid-sleep.target.wants/orlix-resume.service -> "
              "/etc/systemd/system/orlix-resume.service (system)\n"
              "/etc/systemd/system/suspend-then-hibernate.target.wants/orlix-resume.service -> "
              "/etc/systemd/system/orlix-resume.service (system)\n");
}

}  // namespace
}  // namespace orlix
