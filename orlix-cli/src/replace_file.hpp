#pragma once
// Replacing a file that root owns in a directory that others may read, without ever showing a
// partial file and without following links planted at its path.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "context.hpp"

namespace orlix {

/// The directory that holds `path`; a bare file name is in the working directory.
std::string directory_of(std::string_view path);

/// Writes `content` to a new temporary file beside `path` (mode 0644, created exclusively, never
/// through a link), flushes it to disk, renames it over `path` and flushes the directory. A
/// `path` that is a link, a directory or anything but a regular file is refused and left alone.
/// On failure the previous file, if any, is unchanged and the temporary file is gone. Errors
/// carry the context "write <path>". With `mode`, the new file gets exactly these permission
/// bits, whatever the umask: those of the file it replaces, say.
CommandResult replace_file(std::string_view path, std::string_view content,
                           std::optional<mode_t> mode = std::nullopt);

/// Removes the temporary files that runs of replace_file for `path` left beside it when they
/// were killed. Only for a caller that holds a lock every writer of `path` takes: then no
/// temporary file of another run can be in the making.
void remove_leftovers(std::string_view path);

/// Makes `path` a symbolic link to `target` the same way: a new link beside it renamed over it,
/// then the directory flushed. A link that already points at `target` is left as it is; anything
/// else at `path` (a file, a directory, a link elsewhere) is refused and left alone. Errors carry
/// the context "write <path>".
CommandResult replace_link(std::string_view path, std::string_view target);

}  // namespace orlix
