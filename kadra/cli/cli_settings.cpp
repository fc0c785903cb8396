#include "cli_settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <filesystem>

#include "block_sizes.h"
#include "ini_search.h"
#include "init_settings.h"
#include "number_text.h"
#include "product_profile.h"
#include "results_text.h"
#include "test_settings.h"

namespace kadra {

namespace {

bool SameText(const KText& a, const KText& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

// The INI file of the run and its profiles: --ini, else beside the program, else in the user's
// or the system's configuration folder.
void LoadProfiles(const CliOptions& options, const KText& programFile,
                  std::vector<KText>* warnings) {
    if (options.ini.empty()) {
        testSettings.programFolder = FolderOfPath(programFile);
        testSettings.iniPath =
            FromUtf8(FindKadraIni(ProcessIniSearchPlaces(ToUtf8(testSettings.programFolder))));
    } else {
        testSettings.iniPath = FromUtf8(options.ini);
        testSettings.programFolder = FolderOfPath(testSettings.iniPath);
    }
    CheckIniUsable(warnings);
    ReadProductProfiles(testSettings.iniPath, warnings);
}

// The profile of --product over the INI's.
bool SelectProductOption(const CliOptions& options, std::string* error) {
    if (options.product.empty()) return true;
    const int product = FindProduct(options.product);
    if (product < 0) {
        *error = "no product " + options.product + "; the profiles are:";
        for (int i = 0; i < productTable.count; ++i)
            *error += "\n  " + std::to_string(i) + " " + ToUtf8(productTable.profiles[i].name);
        return false;
    }
    testSettings.productIndex = product;
    SelectProduct(product);
    return true;
}

// Quick mode tests only the product's block sizes: one of them must be in the series.
bool CheckQuickSelection(std::string* error) {
    if (!testSettings.quick) return true;
    for (int k = 0; k < kBlockSizeCount; ++k) {
        if (BlockSizeSelected(BlockSizeAt(k), true, testSettings.selectedBlockSizes)) return true;
    }
    *error = "no block size selected: the block sizes of product " +
             ToUtf8(SelectedProduct().name) +
             " are none of 16 to 2048 kB; use --all-sizes or another --product";
    return false;
}

// The switches of the options over the INI's, and what the native program always has.
void ApplySwitchOptions(const CliOptions& options, InitTexts* texts) {
    if (options.powerUser) testSettings.powerUser = 1;
    // As the window program shows the settings to a user who is not a power user.
    if (testSettings.powerUser == 0) ApplyNonExpertSettings(texts);
    if (options.unbuffered) testSettings.unbuffered = *options.unbuffered ? 1 : 0;
    if (options.quick) testSettings.quick = *options.quick ? 1 : 0;
    // The log as the window program writes it, into LogPath or else the current folder; the
    // curves are drawn (off screen) for the log and the PNG files.
    if (options.log) testSettings.logfile = *options.log ? 1 : 0;
    if (testSettings.logPath.empty()) {
        std::error_code failed;
        testSettings.logPath = std::filesystem::current_path(failed).wstring();
        if (!testSettings.logPath.empty() && testSettings.logPath.back() != kPathSeparator)
            testSettings.logPath += kPathSeparator;
    }
    testSettings.graphEnabled = testSettings.logfile || !options.graphPrefix.empty() ? 1 : 0;
    testSettings.bufferPerRequest = options.bufferPerRequest ? 1 : 0;
    testSettings.osFamily = kOsFamilyNt;
}

// The start values: the INI's texts read by the run control's rules, the options' numbers on
// top.
bool ReadStartValues(const CliOptions& options, const InitTexts& texts, StartValues* values,
                     std::string* error) {
    StartInputs in;
    in.size = options.command == CliCommand::Data ? texts.size2 : texts.size;
    in.queueLength = texts.queueLength;
    in.phys = texts.phys;
    in.description =
        options.description.empty() ? texts.description : FromUtf8(options.description);
    in.fileName = FromUtf8(options.path);
    if (!options.dir.empty()) {
        in.rootFolder = FromUtf8(options.dir);
        if (in.rootFolder.back() != kPathSeparator) in.rootFolder += kPathSeparator;
    }
    *values = StartValues{};
    ClearResults();
    const bool read = options.command == CliCommand::File   ? ReadFileInputs(in, values)
                      : options.command == CliCommand::Data ? ReadDataInputs(in, values)
                                                            : ReadDiskInputs(in, values);
    if (!read) {
        *error = ToUtf8(testSettings.iniPath) + ": " + ResultsForTerminal(ResultsText());
        if (!error->empty() && error->back() == '\n') error->pop_back();
        ClearResults();
        return false;
    }
    if (options.sizeMB) values->sizeMB = EvenSizeMB(*options.sizeMB);
    if (options.queueLength) values->queueLength = *options.queueLength;
    if (options.physAddress) values->physAddress = *options.physAddress;
    return true;
}

}  // namespace

bool CheckRunFolder(const std::string& dir, std::string* error) {
    std::error_code failed;
    if (std::filesystem::is_block_file(dir, failed)) {
        *error = dir +
                 " is a block device: the disk and data tests write files into a folder and "
                 "would destroy the data of a device; kadra file " +
                 dir + " measures it read-only";
        return false;
    }
    if (!std::filesystem::is_directory(dir, failed)) {
        *error = dir + ": " + (failed ? failed.message() : "not a folder");
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        *error = dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int FindProduct(const std::string& nameOrIndex) {
    if (const auto index = textnum::ReadWholeNumber(nameOrIndex, 10, 0, kMaxProductProfiles - 1))
        return static_cast<int>(*index) < productTable.count ? static_cast<int>(*index) : -1;
    const KText name = FromUtf8(nameOrIndex);
    for (int i = 0; i < productTable.count; ++i) {
        if (SameText(productTable.profiles[i].name, name)) return i;
    }
    return -1;
}

bool PrepareCliRun(const CliOptions& options, const KText& programFile, StartValues* values,
                   std::vector<KText>* warnings, std::string* error) {
    LoadProfiles(options, programFile, warnings);
    InitTexts texts = LoadInitSettings(warnings);
    if (!SelectProductOption(options, error)) return false;
    ApplySwitchOptions(options, &texts);
    if (!CheckQuickSelection(error)) return false;
    return ReadStartValues(options, texts, values, error);
}

}  // namespace kadra
