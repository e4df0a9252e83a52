#pragma once

// The physical and numeric constants built into the run, which the checker uses too.
constexpr double kPi = 3.141592653589793;      // the double nearest pi
constexpr double kGravConst = 6.67259e-11;     // gravitational constant, m^3 kg^-1 s^-2
constexpr double kAstroUnit = 149597870691.0;  // astronomical unit, m
constexpr double kSolarMassKg = 1.98892e30;    // one solar mass, kg (a unit values may be
                                               // typed in, not used by the run)
constexpr double kSiderealYear = 365.25636042;  // sidereal year, days
constexpr double kSecondsPerDay = 86400.0;      // s
constexpr double kPairSearchStart = 1.0e99;     // start of the closest-pair minimum, m
constexpr double kThreeHalves = 1.5;            // exponent of the period formula
constexpr double kOneThird = 1.0 / 3.0;         // the double nearest one third

// Relative rounding of one double operation: eps = 2^-53.
constexpr double kRoundoff = 0x1p-53;

// Roundings (units of 2^-53) of an orbiting body's state, relative, that the run's construction
// may leave: a few per turn, up to one turn per orbiting body, and a few for the rest of the
// construction. kelvara4-check allows for them; the run notes a layout whose own formulas may
// lose more.
constexpr double constructionRoundings(int orbiterCount) { return 8.0 * orbiterCount + 24.0; }
