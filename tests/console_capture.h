#pragma once

// The console of a test: its output goes to a temporary file and its input comes from a text.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "textio/console.h"

// Sends the console to a temporary file and takes its input from `input`; starts the console
// afresh and puts standard output and input back at the end.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input = "")
      : output_(std::tmpfile()), input_(std::tmpfile()) {
    if (output_ == nullptr || input_ == nullptr) std::abort();
    std::fwrite(input.data(), 1, input.size(), input_);
    std::rewind(input_);
    setConsoleStreams(output_, input_);
  }
  ~ConsoleCapture() {
    setConsoleStreams(nullptr, nullptr);
    std::fclose(output_);
    std::fclose(input_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything the console has written so far.
  std::string text() {
    std::fflush(output_);
    std::rewind(output_);
    std::string text;
    int c;
    while ((c = std::getc(output_)) != EOF) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  std::FILE* output_;
  std::FILE* input_;
};
