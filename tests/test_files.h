#pragma once

// Files and directories for tests: a scratch directory, whole-file reads and writes, and a
// scope in which files are opened as an unprivileged user.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
