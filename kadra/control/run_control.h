// The start commands of the three tests and the run of a disk or file test: inputs read and
// corrected, free space checked, the passes run in order, the temporary file deleted.
#pragma once

#include <cstdint>

#include "ktext.h"
#include "start_inputs.h"

namespace kadra {

enum class RunOutcome {
    Completed,   // every pass ran (a pass may have been left out by the notify option)
    Stopped,     // the stop request ended the run
    Failed,      // a pass failed (its line is in the results text), or data errors were found
    NotStarted,  // bad input, missing file or too little free space (a line tells why)
    Refused,     // a run is in progress already (nothing happened), or the test file name of
                 // KADRA.INI is no plain file name (a line tells so; nothing was created)
};

// What RunTestSeries runs on.
struct SeriesRequest {
    uint32_t driveNumber = 0;  // 0 = A:; 0 also marks the file test
    KText path;                // the test file
    uint64_t size = 0;         // bytes, a multiple of 2 MiB
    uint32_t physAddress = 0;
    KText description;  // title of a disk test
    KText rootFolder;   // where the free space is read
    KText driveName;    // the drive as the free-space message names it ("R:")
};

// The start commands on the texts of a page (the window's), and on values already read (the
// native program's): each clears the results text, reads what it needs and runs its test.
RunOutcome DiskTestCommand(const StartInputs& inputs);
RunOutcome FileTestCommand(const StartInputs& inputs);
RunOutcome DataTestCommand(const StartInputs& inputs);
RunOutcome DiskTestCommand(const StartValues& values);
RunOutcome FileTestCommand(const StartValues& values);
RunOutcome DataTestCommand(const StartValues& values);

// One disk or file test run: the write pass (not for a file test), the linear and the random
// read, each only while no stop was requested.
RunOutcome RunTestSeries(const SeriesRequest& request);

}  // namespace kadra
