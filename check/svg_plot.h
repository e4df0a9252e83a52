#pragma once

#include <string>
#include <vector>

#include "check/data_file.h"

// A picture of the configuration: the bodies seen from +z (the x-y plane) and from -y (the
// x-z plane, x to the right and z up), side by side, on one scale in the file's length unit,
// with a velocity arrow on every body and the central body marked.

// The step between axis ticks for an axis from -extent to +extent: 1, 2 or 5 times a power
// of ten, the smallest that gives at most `maxTicksEachSide` ticks on either side of 0.
// REQUIRES: extent > 0 and finite.
double chooseTickStep(double extent, int maxTicksEachSide);

// Paths of the bodies to draw under them: per body, positions in the file's length unit, and
// what they show ("paths over 1 period").
struct PlotPaths {
  std::vector<std::vector<Vector>> points;
  std::string caption;
};

// The self-contained SVG document. `name` titles the picture; `paths`, when given, are drawn
// as lines under the bodies, and the scale takes them in.
std::string renderPlot(const InitialData& data, const std::string& name,
                       const PlotPaths* paths = nullptr);
