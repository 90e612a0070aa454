#pragma once
// The files orlix-docgen writes, one function each, every one built from the grammar table (the
// commands, their arguments and options, with their help texts) and the device catalogue.
//
// A new command, option or effect needs nothing here: it is one entry in the grammar table and
// appears in every file below. A new generated file is one more function here, in a file of its
// own (docgen_<name>.cpp), and one more option of orlix-docgen.cpp.

#include <string>

namespace orlix::docgen {

/// The hand-written parts of the manual page and the values of its title line.
struct ManInputs {
    std::string version;
    std::string date;
    std::string description;  ///< roff of DESCRIPTION
    std::string examples;     ///< roff of EXAMPLES
};

/// orlix(1): docgen_man.cpp.
std::string man_page(const ManInputs& in);

/// The bash completion: docgen_bash.cpp.
std::string bash_completion();

/// The zsh completion (_orlix): docgen_zsh.cpp.
std::string zsh_completion();

/// The fish completion: docgen_fish.cpp.
std::string fish_completion();

}  // namespace orlix::docgen
