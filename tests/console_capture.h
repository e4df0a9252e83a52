#pragma once

// The console of a test: standard output goes to a temporary file and standard input comes
// from a text, by pointing descriptors 1 and 0 at temporary files for the capture's lifetime,
// so that the console writes and reads the process's own standard streams as in a run.
// GoogleTest prints a failed assertion's message to standard output at once: inside a capture
// it lands in the capture (and in text()), so a failure's details show best from assertions
// made after the capture's scope, on the text taken before it ended.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "textio/console.h"

class ConsoleCapture {
 public:
  // `output`: a file to write standard output to instead of a temporary file ("/dev/full");
  // then text() reads nothing.
  explicit ConsoleCapture(const std::string& input = "", const char* output = nullptr)
      : output_(output != nullptr ? std::fopen(output, "w") : std::tmpfile()),
        input_(std::tmpfile()) {
    if (output_ == nullptr || input_ == nullptr) std::abort();
    std::fwrite(input.data(), 1, input.size(), input_);
    std::fflush(input_);
    std::rewind(input_);
    // The console starts afresh: what an earlier test left unfinished goes where it went.
    (void)finishConsole();
    // Standard input unbuffered, so that no byte of an earlier capture's input stays behind.
    static const bool unbuffered = std::setvbuf(stdin, nullptr, _IONBF, 0) == 0;
    (void)unbuffered;
    savedOutput_ = dup(1);
    savedInput_ = dup(0);
    if (savedOutput_ < 0 || savedInput_ < 0 || dup2(fileno(output_), 1) < 0 ||
        dup2(fileno(input_), 0) < 0) {
      std::abort();
    }
    std::clearerr(stdin);
  }
  ~ConsoleCapture() {
    (void)finishConsole();
    std::clearerr(stdout);
    std::clearerr(stdin);
    dup2(savedOutput_, 1);
    dup2(savedInput_, 0);
    close(savedOutput_);
    close(savedInput_);
    std::fclose(output_);
    std::fclose(input_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything the console has written so far.
  std::string text() {
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    size_t n;
    std::rewind(output_);
    while ((n = std::fread(buffer, 1, sizeof buffer, output_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* output_;
  std::FILE* input_;
  int savedOutput_ = -1;
  int savedInput_ = -1;
};
