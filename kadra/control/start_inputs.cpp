#include "start_inputs.h"

#include <cwctype>

#include "number_text.h"
#include "request_queue.h"
#include "results_text.h"
#include "test_settings.h"

namespace kadra {

namespace {

constexpr uint64_t kMiB = 1048576;
// Characters of a short edit field that are read.
constexpr std::size_t kShortField = 19;
// The drive number of a test on a folder given instead of a drive (Z:).
constexpr uint32_t kFolderDriveNumber = 25;

// The number a text starts with, as "%ld" or "%lx" reads it: blanks, a sign, digits (hex: an
// optional 0x). False when there is no digit or the digits leave the 32-bit range (signed for
// decimal, unsigned for hexadecimal); `tooLarge`, when given, tells the second case.
bool ScanNumber(const KText& text, int base, int64_t* value, bool* tooLarge = nullptr) {
    if (tooLarge != nullptr) *tooLarge = false;
    const textnum::LeadingNumber number = textnum::ReadLeadingNumber(text, base);
    if (!number.found) return false;
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : 0x7FFFFFFFu;
    if (number.overflow || number.magnitude > limit) {
        if (tooLarge != nullptr) *tooLarge = true;
        return false;
    }
    const auto magnitude = static_cast<int64_t>(number.magnitude);
    *value = number.negative ? -magnitude : magnitude;
    return true;
}

bool ReadDriveAndSize(const StartInputs& inputs, StartValues* values) {
    values->rootFolder = inputs.rootFolder;
    if (!inputs.rootFolder.empty()) {
        // A folder plays the drive: any drive number but 0, which marks the file test.
        values->driveNumber = kFolderDriveNumber;
    } else if (!ReadDriveNumber(inputs.drive.substr(0, kShortField), &values->driveNumber)) {
        AppendResultLine(L"Drive must be a letter: " + inputs.drive);
        return false;
    }
    if (!ReadSizeMB(inputs.size, &values->sizeMB)) {
        AppendResultLine(L"Size must be a number of MB: " + inputs.size);
        return false;
    }
    return true;
}

bool ReadPhys(const StartInputs& inputs, StartValues* values) {
    if (ReadPhysAddress(inputs.phys.substr(0, kShortField), &values->physAddress)) return true;
    AppendResultLine(L"Physical address must be a hexadecimal number: " + inputs.phys);
    return false;
}

// The queue length of a disk or file test; a field without a number is told, not ignored.
bool ReadQueue(const StartInputs& inputs, StartValues* values) {
    int64_t value = 0;
    bool tooLarge = false;
    if (!ScanNumber(inputs.queueLength.substr(0, kShortField), 10, &value, &tooLarge)) {
        if (!tooLarge) {
            AppendResultLine(L"Queue length must be a number: " + inputs.queueLength);
            return false;
        }
        // However large (or far below 0), it is 40 or more as the field's unsigned number.
        value = 40;
    }
    values->queueLength = LimitQueueLength(value);
    return true;
}

}  // namespace

bool ReadDecimalNumber(const KText& text, int64_t* value) {
    return ScanNumber(text, 10, value);
}

int64_t EvenSizeMB(int64_t sizeMB) {
    sizeMB &= ~int64_t{1};
    return sizeMB < 4 ? 4 : sizeMB;
}

bool ReadSizeMB(const KText& text, int64_t* sizeMB) {
    int64_t value = 0;
    if (!ScanNumber(text, 10, &value)) return false;
    *sizeMB = EvenSizeMB(value);
    return true;
}

bool ReadDriveNumber(const KText& text, uint32_t* driveNumber) {
    if (text.empty()) return false;
    wchar_t letter = static_cast<wchar_t>(std::towupper(text[0]));
    if (letter < L'A' || letter > L'Z') return false;
    *driveNumber = static_cast<uint32_t>(letter - L'A');
    return true;
}

bool ReadPhysAddress(const KText& text, uint32_t* physAddress) {
    int64_t value = 0;
    if (!ScanNumber(text, 16, &value)) return false;
    *physAddress = static_cast<uint32_t>(value);
    return true;
}

uint32_t LimitQueueLength(int64_t value) {
    const uint32_t length = static_cast<uint32_t>(value);
    return length >= 40 ? kMaxQueueLength : length;
}

void ReadQueueLength(const KText& text) {
    int64_t value = 0;
    bool tooLarge = false;
    if (!ScanNumber(text.substr(0, kShortField), 10, &value, &tooLarge)) {
        // However large (or far below 0), it is 40 or more as the field's unsigned number.
        if (tooLarge) testSettings.queueLength = kMaxQueueLength;
        return;
    }
    testSettings.queueLength = LimitQueueLength(value);
}

uint64_t FileTestSize(uint64_t fileBytes) {
    return fileBytes & ~uint64_t{2 * kMiB - 1};
}

bool ReadDiskInputs(const StartInputs& inputs, StartValues* values) {
    values->description = FitToCapacity(inputs.description);
    return ReadDriveAndSize(inputs, values) && ReadPhys(inputs, values) &&
           ReadQueue(inputs, values);
}

bool ReadFileInputs(const StartInputs& inputs, StartValues* values) {
    values->fileName = FitToCapacity(inputs.fileName);
    return ReadPhys(inputs, values) && ReadQueue(inputs, values);
}

bool ReadDataInputs(const StartInputs& inputs, StartValues* values) {
    return ReadDriveAndSize(inputs, values);
}

}  // namespace kadra
