#pragma once

#include <string>

#include "check/findings.h"
#include "check/preview.h"

// The preview's section of the summary, from what the integration found: how it ran, its
// error, the encounters, collisions and time scale, the bodies that leave, and the drift table.

// "1 period", "2.5 periods".
std::string periodsText(double periods);

// Adds the lines of `result` after the section's title. REQUIRES: result.integrated.
void reportPreview(const PreviewResult& result, Findings& found);
