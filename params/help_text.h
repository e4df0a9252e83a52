#pragma once

#include <string>

#include "params/tool_session.h"

// The text of --help, with the values of `base` in its table of the parameters.
std::string helpText(const Base& base);
