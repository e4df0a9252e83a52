#include "textio/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace {

// The system gives up on a chain of links after this many; so do we.
constexpr int kMaxLinksFollowed = 40;

}  // namespace

std::string directoryOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

std::string lastComponentOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool followLinks(const std::string& name, std::string& target) {
  target = name;
  std::vector<char> link(PATH_MAX + 1);
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0) return true;  // the open will say why
    if (static_cast<size_t>(length) >= link.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(link.data(), static_cast<size_t>(length));
    // "sub/out.dat" -> "../ring8.dat" leads to "sub/../ring8.dat".
    if (to.starts_with('/') || target.find('/') == std::string::npos) {
      target = to;
    } else {
      target = directoryOf(target) + "/" + to;
    }
  }
  errno = ELOOP;
  return false;
}

bool identifyFile(const std::string& name, FileIdentity& identity) {
  identity = FileIdentity{};
  std::string target;
  if (!followLinks(name, target)) return false;
  struct stat status;
  if (::stat(target.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return true;
  }
  if (errno != ENOENT) return false;
  if (::stat(directoryOf(target).c_str(), &status) != 0) return false;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.lastComponent = lastComponentOf(target);
  return true;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
         a.lastComponent == b.lastComponent;
}
