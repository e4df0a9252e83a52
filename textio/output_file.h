#pragma once

#include <string>
#include <string_view>

#include "textio/status.h"

// Output files appear whole or not at all. A regular file, or a name under which there is no
// file yet, is written to a new temporary file created exclusively beside it, named
// ".<name>.kelvara4-XXXXXX", and commitOutputs puts every complete temporary file in place
// once every output of the run is written (the state table of the commit is in
// output_commit.cpp). A run that stops before then, or is ended by a signal it can catch,
// removes its temporary files, so every file it would have written is left exactly as it was.
//
// - A name that is a symbolic link replaces the file the link leads to; the link stays. A link
//   in a sticky directory that everyone may write is followed only when it belongs to the user
//   or to the directory's owner, as the system itself follows links there.
// - A descriptor name ("/dev/stdout", "/dev/stderr", "/dev/fd/N", "/proc/self/fd/N") is
//   written through that descriptor as it stands (an append-mode descriptor keeps what its
//   file holds), never renamed over.
// - Named pipes, devices and other files that are not regular files are written in place.
// - No output replaces a file given to keepUnwritten, nor the file another output of the
//   process goes to; this holds for the file actually replaced, checked again at the commit.

// An output file as opened.
struct OutputFile {
  int fd = -1;                // where the records go; -1 when not open
  int pending = -1;           // the replacement waiting for commitOutputs; -1 when written in place
  bool replacesFile = false;  // a file was there under the name when it was opened
};

// Opens `name` for output: in place when it is a descriptor name, a named pipe or a device
// (write-only, waiting as pipes do for a reader), else through a new temporary file beside the
// file it replaces, with the permission bits of that file (of a new file, when there is none:
// 0666 less the umask). An existing file that the user may not write is not replaced: the open
// fails with EACCES. Returns fd -1 and fills `error` when the output cannot be opened.
OutputFile openOutputFile(const std::string& name, Status& error);

// Closes the file. A temporary file whose records all reached it (`complete`, and a close
// that succeeds) waits for commitOutputs; any other stays only until discardOutputs. Returns
// the failure of the close, if any.
Status closeOutputFile(OutputFile& file, const std::string& name, bool complete);

// Puts every complete temporary file in place under its name, in the order the files were
// opened (the initial-data file before the report), with every ending signal held: one that
// arrives meanwhile ends the process once every output is in place. Returns the first failure;
// the outputs this call put in place then go back to what they were (the old file under its
// name, or no file), and the temporary files are removed.
Status commitOutputs();

// Removes every temporary file not yet put in place. Called by every stop.
void discardOutputs();

// Writes `text` to the file `name`, byte for byte (no line ends added), whole or not at all:
// opened as openOutputFile opens it, then put in place by commitOutputs. REQUIRES:
// prepareForOutputs was called, and no other output is pending. Returns the first failure
// (of kind Open, Write, Close or Replace, with the system's reason); the file under the name is
// then as it was (a named pipe, a device or a descriptor may have taken part of the text), and
// no temporary file is left.
Status writeWholeFile(const std::string& name, std::string_view text);

// From now on no output of the process replaces the file open as `handle` (an input; the
// handle stays the caller's), called `name` in messages. Holds the file open, so that its
// identity stays its own; the latest few files are kept.
void keepUnwritten(int handle, const std::string& name);

// Prepares the process for writing outputs: a signal that ends the process and can be caught
// (SIGHUP, SIGINT, SIGTERM, SIGUSR1, the real-time signals, ...) removes the temporary files
// first; SIGPIPE and SIGXFSZ are ignored, so that a write to a pipe whose reader has gone, or
// past the file-size limit, fails with its reason (EPIPE, EFBIG) like any other failed write.
void prepareForOutputs();
