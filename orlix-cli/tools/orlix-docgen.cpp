// Writes the orlix(1) manual page and the bash, zsh and fish completions from the very grammar
// table the parser uses, so that none of them can drift from what the program accepts, and the
// udev rule and systemd units of the package from the very functions `orlix udev install` uses.
//
//   orlix-docgen --version V --date YYYY-MM-DD --description FILE --examples FILE
//                [--man OUT] [--bash OUT] [--zsh OUT] [--fish OUT] [--udev-rule OUT]
//                [--lighting-table OUT] [--units DIR --orlix PATH]
//
// The description and examples are hand-written roff kept next to this file; everything else
// (synopsis, commands, arguments, defaults, options, device ids, zone names) comes from the
// grammar and the catalogue.
//
// Each file has its own source: docgen_man.cpp, docgen_bash.cpp, docgen_zsh.cpp and
// docgen_fish.cpp, over the view of the grammar in docgen_view.hpp (see docgen.hpp); what each
// model can light, for the manual page and the README, in docgen_lighting.cpp.

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "docgen.hpp"
#include "docgen_lighting.hpp"
#include "udev_rule.hpp"
#include "units.hpp"

namespace {

namespace docgen = orlix::docgen;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", path));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error(fmt::format("cannot write {}", path));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::map<std::string, std::string> opt;
        for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
        if (argc % 2 == 0) throw std::runtime_error("options come in pairs: --NAME VALUE");
        auto need = [&](const char* name) {
            auto it = opt.find(name);
            if (it == opt.end()) throw std::runtime_error(fmt::format("missing {}", name));
            return it->second;
        };
        if (opt.contains("--man")) {
            const docgen::ManInputs in{need("--version"), need("--date"),
                                       read_file(need("--description")),
                                       read_file(need("--examples"))};
            write_file(opt["--man"], docgen::man_page(in));
        }
        if (opt.contains("--lighting-table")) {
            write_file(opt["--lighting-table"], docgen::lighting_markdown());
        }
        if (opt.contains("--bash")) write_file(opt["--bash"], docgen::bash_completion());
        if (opt.contains("--zsh")) write_file(opt["--zsh"], docgen::zsh_completion());
        if (opt.contains("--fish")) write_file(opt["--fish"], docgen::fish_completion());
        // The package's rule is the very text `orlix udev install` writes.
        if (opt.contains("--udev-rule")) write_file(opt["--udev-rule"], orlix::rule_body());
        // So are its units, which run the program where the package puts it.
        if (opt.contains("--units")) {
            const std::string dir = opt["--units"];
            const std::string orlix = need("--orlix");
            write_file(fmt::format("{}/{}", dir, orlix::LOGIN_UNIT), orlix::login_unit(orlix));
            write_file(fmt::format("{}/{}", dir, orlix::PLUG_UNIT), orlix::plug_unit(orlix));
            write_file(fmt::format("{}/{}", dir, orlix::RESUME_UNIT), orlix::resume_unit());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlix-docgen: %s\n", e.what());
        return 1;
    }
}
