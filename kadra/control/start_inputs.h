// The inputs of the start commands: the texts of a test page's fields as the user entered
// them, the rules that read them (each once), and the values a command runs on.
#pragma once

#include <cstdint>

#include "ktext.h"

namespace kadra {

// The texts of a test page's fields, as the user entered them.
struct StartInputs {
    KText drive;        // disk or data test: the drive letter
    KText size;         // disk or data test: size of the temporary file in MB
    KText phys;         // physical address of the transfer buffer, hexadecimal; 0 = main memory
    KText queueLength;  // 0 = synchronous; else the number of queued requests
    KText description;  // disk test: the title of the run
    KText fileName;     // file test: the file to read
    // The folder that plays the drive's root folder (ending in a separator); empty: the root of
    // the drive letter, "x:\". With a folder the drive field is not read.
    KText rootFolder;
};

// The inputs once read: what a command runs on. The window reads them from its fields; the
// native program reads those of KADRA.INI the same way and puts its options' numbers on top.
struct StartValues {
    uint32_t driveNumber = 0;  // disk, data: 0 = A:
    int64_t sizeMB = 4;        // disk, data: even, at least 4
    uint32_t physAddress = 0;  // disk, file: 0 = main memory
    uint32_t queueLength = 0;  // disk, file: 0 = synchronous, at most 39
    KText description;         // disk: the title of the run
    KText fileName;            // file: the file to read, at most 259 characters
    KText rootFolder;          // disk, data: as StartInputs::rootFolder
};

// Input rules. Each returns false when the text does not start with what it needs.
// A decimal number as "%ld" reads it (blanks, a sign, digits), within the 32-bit range.
bool ReadDecimalNumber(const KText& text, int64_t* value);
// Size in MB: a decimal number, its lowest bit cleared, at least 4.
bool ReadSizeMB(const KText& text, int64_t* sizeMB);
// Drive number (0 = A:) from the first character, any case.
bool ReadDriveNumber(const KText& text, uint32_t* driveNumber);
// Physical address: a hexadecimal number as "%lx" reads it, within 32 bits.
bool ReadPhysAddress(const KText& text, uint32_t* physAddress);
// testSettings.queueLength from a decimal text: unchanged when the text holds no number, 39 for
// values of 40 and more however large (and negative ones).
void ReadQueueLength(const KText& text);

// The size rule on a number of MB: its lowest bit cleared, at least 4.
int64_t EvenSizeMB(int64_t sizeMB);
// The queue length rule on a number: 40 and more (as an unsigned 32-bit number) become 39.
uint32_t LimitQueueLength(int64_t value);
// The part of a file size a file test uses: whole 2 MiB pieces.
uint64_t FileTestSize(uint64_t fileBytes);

// The fields of each command read into `values`; false when one is wrong, with a line in the
// results text that tells which.
bool ReadDiskInputs(const StartInputs& inputs, StartValues* values);
bool ReadFileInputs(const StartInputs& inputs, StartValues* values);
bool ReadDataInputs(const StartInputs& inputs, StartValues* values);

}  // namespace kadra
