#pragma once

// Files and directories for tests: a scratch directory, whole-file reads and writes, a
// scope in which files are opened as an unprivileged user, and copies of the programs that
// user can run.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// A fresh directory under the system's temporary directory, open to every user, removed with
// its content at the end of the scope.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvara4-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ::chmod(pattern.c_str(), 0777);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// While it lives, files are opened as an unprivileged user (nobody, 65534), so that permission
// bits bind even when the tests run as root; the effective user is switched back at the end.
// Under another user nothing changes: check bound() and skip where it matters.
class UnprivilegedScope {
 public:
  UnprivilegedScope() : switched_(::geteuid() == 0 && ::seteuid(65534) == 0) {}
  ~UnprivilegedScope() {
    if (switched_ && ::seteuid(0) != 0) std::abort();
  }
  UnprivilegedScope(const UnprivilegedScope&) = delete;
  UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;
  // Whether permission bits bind for the effective user: not root.
  static bool bound() { return ::geteuid() != 0; }

 private:
  bool switched_;
};

// "" when every folder from / down to `dir` (itself included) lets other users pass, so that
// an unprivileged user reaches what lies in it; else which folder stops them.
inline std::string whyUnreachableByOthers(const std::filesystem::path& dir) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
  if (error) return dir.string() + ": " + error.message();
  for (std::filesystem::path at = absolute;; at = at.parent_path()) {
    struct stat status {};
    if (::stat(at.c_str(), &status) != 0) return at.string() + " cannot be examined";
    if ((status.st_mode & S_IXOTH) == 0) {
      return "the folder " + at.string() + " lets no other user through";
    }
    if (at == at.root_path()) return "";
  }
}

// A copy of the program file `program` that an unprivileged user can run (a checkout may lie
// in a folder only its owner may enter, as mktemp -d makes and as /root is): in a folder of
// mode 755 under the system's temporary directory, made once per program and test process
// and removed at the end of the process. Empty when no such copy can be had.
inline std::string reachableCopy(const std::string& program) {
  struct Copies {
    std::filesystem::path folder;
    pid_t owner = ::getpid();
    std::map<std::string, std::string> made;  // program -> its copy
    ~Copies() {
      // a forked child that ends normally must not take the copies from its parent
      if (folder.empty() || ::getpid() != owner) return;
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  };
  static Copies copies;
  if (const auto found = copies.made.find(program); found != copies.made.end()) {
    return found->second;
  }
  if (copies.folder.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvara4-programs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return "";
    copies.folder = pattern;
    if (::chmod(pattern.c_str(), 0755) != 0) return "";
  }
  if (!whyUnreachableByOthers(copies.folder).empty()) return "";
  const std::filesystem::path copy = copies.folder / std::filesystem::path(program).filename();
  std::error_code error;
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error || ::chmod(copy.c_str(), 0755) != 0) return "";
  return copies.made[program] = copy.string();
}
