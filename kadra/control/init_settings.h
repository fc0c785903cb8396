// The settings of [INIT] in KADRA.INI, read with one set of rules for both programs: the
// window shows them in its fields and switches, the native kadra starts its runs from them.
// LoadInitSettings fills testSettings and gives back the texts of the test pages' fields;
// every value the program cannot use gives way to its default (a number key without a number,
// a drive without a letter, a size or queue length that is no count), and the graph's full
// scale stays within its floor and ceiling.
#pragma once

#include <cstdint>
#include <vector>

#include "ktext.h"

namespace kadra {

// Graph full scale (tenths of MB/s): the default, the step of the resolution buttons, and the
// range it is kept in. Each full scale of 10 MB/s is one tick of the scale, drawn at every
// reset of the graph: the ceiling (100000 MB/s) keeps that to 10000 ticks.
inline constexpr int32_t kDefaultDynaMaxY = 1050;
inline constexpr int32_t kDynaMaxYStep = 100;
inline constexpr int32_t kDynaMaxYFloor = 150;
inline constexpr int32_t kDynaMaxYCeiling = 1000000;

// A full scale kept within floor and ceiling.
int32_t LimitDynaMaxY(int64_t value);

// The field texts of the test pages and what else [INIT] holds for the window.
struct InitTexts {
    KText drive;           // $Drive
    KText drive2;          // $Drive2
    KText fileName;        // $FileName
    KText size;            // $Size, MB
    KText size2;           // $Size2, MB
    KText queueLength;     // $QLen
    KText phys;            // $Phys, hexadecimal
    KText description;     // $Description
    bool graph = false;    // $CurveChk
    KText windowPosition;  // "WND": top, left, bottom, right; empty when not saved
};

// Reads [INIT] of testSettings.iniPath into testSettings (powerUser, notify, showTimes,
// productIndex and the selected block sizes, dynaMaxY, logPath, tempFileName, unbuffered,
// quick, logfile, cpuMemAccess) and returns the field texts. A value that was not usable is
// told in `warnings` ("[INIT] DynaMaxY=-1 ...") when given.
InitTexts LoadInitSettings(std::vector<KText>* warnings = nullptr);

// What a user who is not a power user gets, whatever [INIT] says: main memory, a queue of 10
// and no system caching.
void ApplyNonExpertSettings(InitTexts* texts);

// Whether the INI file holds an [INIT] section or a profile section; when the file exists and
// holds neither (text that is no INI file, a file too large to read), `warnings` is told so.
void CheckIniUsable(std::vector<KText>* warnings);

}  // namespace kadra
