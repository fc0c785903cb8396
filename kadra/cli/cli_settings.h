// What a run of the native kadra starts from: the product profiles and the [INIT] settings
// loaded as the window program loads them (the run control's loader), with the command line's
// options on top, and the start values of the run.
#pragma once

#include <string>
#include <vector>

#include "cli_options.h"
#include "ktext.h"
#include "start_inputs.h"

namespace kadra {

// Loads the profiles and the settings (from options.ini, else the first KADRA.INI of the
// search places beside programFile), applies the options and fills `values`. Values of the INI
// file that cannot be used are told in `warnings`. False with `error` set when the product is
// unknown, or none of its block sizes runs with --quick.
bool PrepareCliRun(const CliOptions& options, const KText& programFile, StartValues* values,
                   std::vector<KText>* warnings, std::string* error);

// Whether `dir` is a folder this process may create files in; else `error` tells why.
bool CheckRunFolder(const std::string& dir, std::string* error);

// Index of a product given by its index or its name (any case); -1 when there is none.
int FindProduct(const std::string& nameOrIndex);

}  // namespace kadra
