// Measures the platform's sine, cosine and real power on a list of arguments, for comparing
// platforms: built for each (e.g. with x86_64-w64-mingw32-g++ and with g++, both with
//   -std=c++20 -O2 -ffp-contract=off -DKELVARA4_REDUCED_TRIG -I. bench/math_accuracy.cpp
//   textio/trigonometry.cpp
// ) and given the same arguments (those a run computes can be logged by linking kelvara4 with
// -Wl,--wrap=sin,--wrap=cos,--wrap=sincos,--wrap=pow and logging wrappers), its outputs
// compare the platforms call by call. It reads lines "sin X", "cos X" or "pow X Y" (hexadecimal
// doubles, as printf's %a writes them) from standard input and writes each line back with
// the library's result and, for sin and cos, the result of textio/trigonometry.h's sine and
// cosine (built with KELVARA4_REDUCED_TRIG), all as hexadecimal doubles. Not part of the
// programs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "textio/trigonometry.h"

int main() {
  char function[8];
  char first[64];
  while (std::scanf("%7s %63s", function, first) == 2) {
    const double x = std::strtod(first, nullptr);
    if (std::strcmp(function, "pow") == 0) {
      char second[64];
      if (std::scanf("%63s", second) != 1) return 1;
      const double y = std::strtod(second, nullptr);
      std::printf("pow %a %a %a\n", x, y, std::pow(x, y));
    } else {
      const bool cosineWanted = std::strcmp(function, "cos") == 0;
      std::printf("%s %a %a %a\n", function, x, cosineWanted ? std::cos(x) : std::sin(x),
                  cosineWanted ? cosine(x) : sine(x));
    }
  }
  return 0;
}
