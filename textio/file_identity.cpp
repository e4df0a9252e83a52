/*
 * Resolves names to what the system would open. directoryOf, lastComponentOf and linkDestination
 * split and join names as text, and followLinks walks a chain of symbolic links from the working
 * directory. identifyFile then reduces the result to a FileIdentity: the entry's own id, or for a
 * missing file its directory's id plus its last component. landsOn compares two identities.
 * findDestination follows links itself, opening each directory relative to the previous one and
 * closing that one, so the handle it leaves open holds the final entry.
 */
#include "textio/file_identity.h"

#include <algorithm>
#include <cerrno>

namespace {

// The system gives up on a chain of links after this many; so do we.
constexpr int kMaxLinksFollowed = 40;

// The last separator of `name` after its root, or npos.
size_t lastSeparator(const std::string& name, size_t root) {
  // Characters inside the root are never taken as separators, so "/c" gives npos.
  for (size_t at = name.size(); at > root; --at) {
    if (platform::isSeparator(name[at - 1])) return at - 1;
  }
  return std::string::npos;
}

}  // namespace

std::string directoryOf(const std::string& name) {
  const size_t root = platform::rootLength(name);
  const size_t slash = lastSeparator(name, root);
  // No separator past the root: a bare "c" lies in ".", while "/c" or "C:c" keeps its root as its
  // directory.
  if (slash == std::string::npos) return root == 0 ? "." : name.substr(0, root);
  return name.substr(0, slash);
}

std::string lastComponentOf(const std::string& name) {
  const size_t root = platform::rootLength(name);
  const size_t slash = lastSeparator(name, root);
  return name.substr(slash == std::string::npos ? root : slash + 1);
}

std::string linkDestination(const std::string& from, const std::string& to) {
  // A rooted target stands alone, and a link named without a separator lies in the working
  // directory, where its relative text already resolves.
  if (platform::rootLength(to) > 0 ||
      std::none_of(from.begin(), from.end(), platform::isSeparator)) {
    return to;
  }
  return directoryOf(from) + "/" + to;
}

bool followLinks(const std::string& name, std::string& target, int& error) {
  target = name;
  // followed counts links taken so far; the name reached through 40 links is still inspected, and
  // if it is a link again the walk ends with ELOOP.
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    platform::EntryInfo info;
    // Inspected without following, so a link shows as a link; a failed lookup or any other kind
    // ends the walk with the name as it stands.
    if (platform::inspect(platform::kWorkingDirectory, target, false, info) != 0 ||
        info.kind != platform::EntryKind::Link) {
      return true;
    }
    std::string to;
    if (const int cause = platform::readLink(platform::kWorkingDirectory, target, to); cause != 0) {
      if (cause != ENAMETOOLONG) return true;  // the open will say why
      error = cause;
      return false;
    }
    target = linkDestination(target, to);
  }
  error = ELOOP;
  return false;
}

bool identifyFile(const std::string& name, FileIdentity& identity) {
  // Reset first, so a false return leaves nothing from an earlier call.
  identity = FileIdentity{};
  std::string target;
  int error = 0;
  if (!followLinks(name, target, error)) return false;
  platform::EntryInfo info;
  if (platform::inspect(platform::kWorkingDirectory, target, true, info) != 0) return false;
  if (info.kind != platform::EntryKind::Missing) {
    identity.exists = true;
    identity.id = info.id;
    return true;
  }
  // A file not there yet needs an existing directory: "dir/new.dat" gets dir's id and "new.dat".
  if (platform::inspect(platform::kWorkingDirectory, directoryOf(target), true, info) != 0 ||
      info.kind == platform::EntryKind::Missing) {
    return false;
  }
  identity.id = info.id;
  identity.lastComponent = lastComponentOf(target);
  return true;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  // For existing files lastComponent is empty on both sides, so the ids alone decide.
  return a.exists == b.exists && a.id == b.id &&
         platform::sameEntryName(a.lastComponent, b.lastComponent);
}

bool landsOn(const std::string& output, const std::string& other) {
  FileIdentity a;
  FileIdentity b;
  return identifyFile(output, a) && identifyFile(other, b) && sameFile(a, b);
}

namespace {

using platform::EntryInfo;
using platform::EntryKind;
using platform::Handle;

}  // namespace

Status findDestination(const std::string& name, Destination& found) {
  // name.back() needs a non-empty name; a trailing separator always fails, with the lookup's
  // error, ENOENT, or EISDIR for anything present.
  if (platform::isSeparator(name.back())) {
    // "afile/" names a directory, which a file is not.
    EntryInfo info;
    const int cause = platform::inspect(platform::kWorkingDirectory, name, true, info);
    return Status::failure(Status::Kind::Open, name,
                           cause != 0                        ? cause
                           : info.kind == EntryKind::Missing ? ENOENT
                                                             : EISDIR);
  }
  std::string path = name;
  Handle base = platform::kWorkingDirectory;
  for (int followed = 0;; ++followed) {
    // A descriptor name ends the walk with no directory held.
    if (const int number = platform::descriptorNamed(path); number >= 0) {
      found.descriptor = number;
      (void)platform::closeHandle(base);
      return {};
    }
    Handle directory;
    // Opened relative to base, first the working directory, then the directory of the previous
    // link, so a relative link target resolves from where its link lies.
    const int opened = platform::openDirectory(base, directoryOf(path), directory);
    (void)platform::closeHandle(base);
    if (opened != 0) return Status::failure(Status::Kind::Open, name, opened);
    base = directory;
    found.last = lastComponentOf(path);
    found.shownPath = followed == 0 ? path : linkDestination(found.shownPath, path);
    // Not followed, so a link is examined before it is taken.
    if (const int cause = platform::inspect(directory, found.last, false, found.info); cause != 0) {
      (void)platform::closeHandle(directory);
      return Status::failure(Status::Kind::Open, name, cause);
    }
    if (found.info.kind != EntryKind::Link) break;
    if (followed == kMaxLinksFollowed) {
      (void)platform::closeHandle(directory);
      return Status::failure(Status::Kind::Open, name, ELOOP);
    }
    if (platform::mayFollowLink(directory, found.info) != 0) {
      (void)platform::closeHandle(directory);
      return Status::failure(
          Status::Kind::Open, name, EACCES,
          "the symbolic link '" + found.shownPath + "' lies in '" + directoryOf(found.shownPath) +
              "', a sticky directory that everyone may write, and belongs neither to "
              "the user nor to the directory's owner: it is not followed");
    }
    std::string to;
    // An empty link text fails as ENOENT.
    if (const int cause = platform::readLink(directory, found.last, to); cause != 0 || to.empty()) {
      (void)platform::closeHandle(directory);
      return Status::failure(Status::Kind::Open, name, cause != 0 ? cause : ENOENT);
    }
    if (platform::isSeparator(to.back())) {
      EntryInfo info;
      const int cause = platform::inspect(directory, to, true, info);
      (void)platform::closeHandle(directory);
      return Status::failure(Status::Kind::Open, name,
                             cause != 0                        ? cause
                             : info.kind == EntryKind::Missing ? ENOENT
                                                               : EISDIR);
    }
    path = to;
  }
  // Reached only at a non-link entry, which last and info describe; the caller now owns base.
  found.directory = base;
  return {};
}
