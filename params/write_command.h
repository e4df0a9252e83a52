#pragma once

#include "params/params_tool.h"
#include "params/tool_session.h"

// Writes the parameter file of the NAME=VALUE operands over the base (the shipped example's
// values, or the file of --from), to -o's file whole or into `out`: each value read as meant
// and converted from its unit, checked as the run checks it, written so that the run reads it
// back exactly and without notes. Nothing is written when a value is refused.
ToolOutput writeParameters(const Options& options);
