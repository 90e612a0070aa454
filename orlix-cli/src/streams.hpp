#pragma once
// The standard streams at the process boundary: made safe before anything is opened, and
// checked when the run ends, so that output that was lost never ends in a status of 0.

namespace orlix::streams {

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file opened
/// later (a mouse's hidraw node above all) can become standard input, output or error. Such
/// a descriptor is opened the wrong way round, as the C library does for set-user-id programs:
/// reads and writes on it still fail, as they would on the closed descriptor.
void occupy_closed_standard_descriptors();

/// Flushes standard output, as before writing to standard error what must follow it, and
/// keeps the reason of a failure for finish().
void flush_stdout();

/// Flushes standard output and checks both streams. A failed write to standard output gives
/// "Error: cannot write to standard output: <reason>" on standard error; a failed write to
/// either stream turns a status of 0 into 1. `write_error` is the error number of a write
/// that already failed (0: none known).
int finish(int status, int write_error);

}  // namespace orlix::streams
