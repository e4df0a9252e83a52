#pragma once

// The decimal form of a double, 0.d1d2...d17 x 10^exponent, from which every real the program
// writes takes its digits.
struct DecimalDigits {
  bool negative = false;  // the value is below zero
  char digits[17] = {};   // the 17 leading significant digits, "1".."9" first; zero is all "0"
  int count = 0;          // the digits without trailing zeros: at least 1 ("0" for zero)
  int exponent = 0;       // decimal exponent; 0 for zero
};

// The 17 leading significant digits of a finite value, correctly rounded to nearest; when that
// rounding carries past the first digit the digits are "1" and zeros and the exponent is one
// higher. Zero of either sign gives all "0", count 1, exponent 0, not negative.
//   1.5 -> "15000000000000000", count 2, exponent 1
//   -6.67259e-11 -> "66725899999999997", count 17, exponent -10, negative
// REQUIRES: value is finite.
DecimalDigits toDecimalDigits(double value);

// The digits rounded half up to n significant digits (n >= 1; from 17 on nothing changes): only
// digit n + 1 decides,
// not the exact value of the double; digits from n + 1 on become "0". A carry out of the
// first digit gives "1" and zeros and raises the exponent by one; *carried (if not null) tells
// whether that happened.
//   "12345650000000000" to 6 -> "12345700000000000"; "99999996000000000" to 6 -> "1", +1
DecimalDigits roundDigits(const DecimalDigits& value, int n, bool* carried = nullptr);
