#pragma once

// What the drivers that end runs at random moments share (signal_soak.cpp on Linux,
// wine_ctrl_c.cpp under Wine): whole files in and out, what a run left in its folder, and a
// run started in a folder of its own with its standard streams on /dev/null.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace soak {

// What slurp gives for a file that is not there.
inline const std::string kMissing = "<missing>";

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kMissing;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void spill(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What an output holds after a run: "old" (what was there before), "new" (what a complete
// run writes), "missing" or "torn" (anything else).
inline const char* stateOf(const std::string& text, const std::string& old,
                           const std::string& now) {
  return text == old ? "old" : text == now ? "new" : text == kMissing ? "missing" : "torn";
}

// How many temporary files of an output the run left in `dir`.
inline int temporaryFilesIn(const std::filesystem::path& dir) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".kelvara4-") != std::string::npos) ++count;
  }
  return count;
}

// Starts `command` (looked up in PATH when it names no folder) in `dir`, reading and writing
// /dev/null; returns its process id.
inline pid_t startInFolder(const std::filesystem::path& dir,
                           const std::vector<std::string>& command) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  if (chdir(dir.c_str()) != 0) _exit(127);
  std::vector<char*> arguments;
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  execvp(arguments[0], arguments.data());
  _exit(127);
}

}  // namespace soak
