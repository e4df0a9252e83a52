#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "textio/status.h"

// The files kelvara4 reads and writes under fixed names in its working directory, which the
// initial-data file named by record 12 must not overwrite.

// The refusals with which the run refuses `name`, record 12 without its leading and trailing
// blanks, in the run's words, e.g.
//   parameter file record 12, initialDataFileName, names 'Kelvara4Err', which is the report
//   file Kelvara4Err: the initial-data file must not overwrite it
// for a name that is the parameter, override or report file as spelled ("Kelvara4.dat",
// "./Kelvara4.dat"), and for a name holding a character of code 0. Empty otherwise, and for a
// blank name. Names that reach those files only through links or other folders are not seen
// here: the run, which knows the folder it runs in, refuses them too.
Refusals checkRecord12Name(std::string_view name);
