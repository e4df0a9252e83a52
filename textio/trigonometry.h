#pragma once

// The sine and cosine of every angle the program turns by. By default they are the C library's
// std::sin and std::cos, so that a build gives exactly its platform's results. Built with
// KELVARA4_REDUCED_TRIG (on by default with MinGW-w64, whose sine and cosine are the x87
// instructions: these reduce the argument with a 66-bit pi, which loses up to nine digits
// next to multiples of pi/2 and every digit for very large arguments), the argument is first
// reduced exactly: x = q pi/2 + r with |r| <= pi/4 held to 100 bits and more. Where x is
// large or next to a multiple of pi/2 (|x| > 2^10 |r|), the library is asked only for the sine
// and cosine of r, where it is accurate; elsewhere its own result for x is as good, and is
// taken. Either way each result is within an ulp of glibc's.
#ifdef KELVARA4_REDUCED_TRIG

double sine(double x);
double cosine(double x);

#else

#include <cmath>

inline double sine(double x) { return std::sin(x); }
inline double cosine(double x) { return std::cos(x); }

#endif

// The exact reduction itself, for the tests: x = quadrant pi/2 + (high + low) with
// |high + low| <= pi/4 (to within a rounding of high), |low| <= ulp(high), quadrant taken
// modulo 8. For a finite x; |x| <= pi/4 gives quadrant 0 and x itself.
struct ReducedAngle {
  int quadrant = 0;
  double high = 0.0;
  double low = 0.0;
};
ReducedAngle reduceByHalfPi(double x);
