#pragma once

#include <string>

#include "textio/platform.h"
#include "textio/status.h"

// Which file a name stands for, judged by what the system opens rather than by how the name is
// spelled: "./ring8.dat", "sub/../ring8.dat", an absolute path, a symbolic link or a hard link
// to the same file all have one identity.

// The entry that opening `name` for output creates or replaces: `name` with every symbolic link
// at its end followed, a relative link target taken from the link's directory. A dangling link
// gives the name the link would create.
//   link "out.dat" -> "results/ring8.dat"  gives  "results/ring8.dat"
// Returns false with the reason in `error` (ELOOP for a loop of links, ENAMETOOLONG) when the
// links cannot be followed; a name that cannot be looked up (missing directory, no permission)
// is returned as it is, for its open to fail with the system's reason.
bool followLinks(const std::string& name, std::string& target, int& error);

// An existing file by its device and inode (on Windows: volume serial number and file index);
// a file not yet there by the identity of its directory and its last name component, compared
// as the system compares names (regardless of case on Windows).
struct FileIdentity {
  bool exists = false;
  platform::FileId id;
  std::string lastComponent;  // only when !exists
};

// The identity of what `name` opens, links followed as followLinks does. Returns false when it
// cannot be known (a loop of links, a directory that cannot be searched): the name then cannot
// be opened either.
bool identifyFile(const std::string& name, FileIdentity& identity);

bool sameFile(const FileIdentity& a, const FileIdentity& b);

// Whether writing `output` would land on the file `other` names, however the two are spelled
// or linked: the same existing file, or the same name in the same directory for files not
// there yet. Names whose file cannot be known are taken as different: their open fails with
// the system's reason.
bool landsOn(const std::string& output, const std::string& other);

// The directory part and the last component of a name: "a/b/c" -> "a/b" and "c", "c" -> "."
// and "c", "/c" -> "/" and "c". Separators and roots are the system's (platform.h): on
// Windows also "a\b\c" -> "a\b" and "c", "C:\c" -> "C:\" and "c", "C:c" -> "C:" and "c".
std::string directoryOf(const std::string& name);
std::string lastComponentOf(const std::string& name);

// Where the link text `to`, read from the link `from`, leads: "sub/out.dat" -> "../ring8.dat"
// leads to "sub/../ring8.dat"; an absolute `to` as it stands.
std::string linkDestination(const std::string& from, const std::string& to);

// Where an output goes: the directory, the name in it and what that name holds now.
struct Destination {
  platform::Handle directory = platform::kNoHandle;
  std::string last;
  std::string shownPath;  // the path followed so far, for messages
  platform::EntryInfo info;
  int descriptor = -1;  // a descriptor name: written through this descriptor
};

// Follows `name` to the entry it writes: links at its end are followed one by one from the
// directory that holds each (directories on the way are the system's to follow), and each
// link must be one the system itself would follow in a sticky directory everyone may write.
// Returns the failure to open `name` for output, if any, with no directory held open; else
// `found.directory` is open, and the caller closes it (unless `found.descriptor` names a
// descriptor, when no directory is opened). REQUIRES: `name` is not empty.
Status findDestination(const std::string& name, Destination& found);
