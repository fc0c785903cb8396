#include "init_settings.h"

#include <limits>
#include <optional>

#include "ini_file.h"
#include "number_text.h"
#include "product_profile.h"
#include "run_control.h"
#include "test_settings.h"

namespace kadra {

namespace {

constexpr wchar_t kInit[] = L"INIT";
// Capacity of the short texts of [INIT] (drive letters, sizes, the window position).
constexpr std::size_t kShortText = 40;
// Characters of a short edit field that are read.
constexpr std::size_t kShortField = 19;

constexpr wchar_t kDefaultDrive[] = L"R";
constexpr int32_t kDefaultFileSize = 100;
constexpr int32_t kDefaultFileSize2 = 500;
constexpr int32_t kDefaultQueueLength = 10;
constexpr int32_t kQueueLengthLimit = 39;

class InitReader {
  public:
    explicit InitReader(std::vector<KText>* warnings) : warnings_(warnings) {}

    KText Text(const wchar_t* key, const KText& defaultValue, std::size_t capacity) const {
        return ReadIniString(kInit, key, defaultValue, testSettings.iniPath, capacity);
    }

    // The key's text as written; empty when it is missing.
    KText Written(const wchar_t* key) const { return Text(key, L"", kTextCapacity); }

    // An integer key; a value that does not start with a number gives the default.
    int32_t Int(const wchar_t* key, int32_t defaultValue) const {
        const KText written = Written(key);
        if (written.empty()) return defaultValue;
        if (!textnum::ReadLeadingNumber(written, 10).found) {
            Warn(key, written, L"is not a number", std::to_wstring(defaultValue));
            return defaultValue;
        }
        return ReadIniInt(kInit, key, defaultValue, testSettings.iniPath);
    }

    // A check box state kept as 0 or 1.
    int Flag(const wchar_t* key, int defaultValue) const {
        return Int(key, defaultValue) != 0 ? 1 : 0;
    }

    // The text of a count key (a size in MB); one that does not hold a count from 0 to the
    // 32-bit limit gives the default.
    KText Count(const wchar_t* key, int32_t defaultValue) const {
        const KText fallback = std::to_wstring(defaultValue);
        const KText text = Text(key, fallback, kShortText);
        int64_t value = 0;
        if (ReadDecimalNumber(text, &value) && value >= 0) return text;
        Warn(key, text, L"is not a number of MB", fallback);
        return fallback;
    }

    // The text of a drive key; one that does not start with a letter gives the default.
    KText Drive(const wchar_t* key) const {
        const KText text = Text(key, kDefaultDrive, kShortText);
        uint32_t drive = 0;
        if (ReadDriveNumber(text, &drive)) return text;
        Warn(key, text, L"is not a drive letter", kDefaultDrive);
        return kDefaultDrive;
    }

    // The queue length: one without a number, or a negative one, gives the default; 40 and
    // more, however large, give 39.
    KText QueueLength() const {
        const KText fallback = std::to_wstring(kDefaultQueueLength);
        const KText text = Text(L"QLen", fallback, kShortText);
        const textnum::LeadingNumber n = textnum::ReadLeadingNumber(text, 10);
        if (!n.found || (n.negative && n.magnitude != 0)) {
            Warn(L"QLen", text, L"is not a queue length from 0 to 39", fallback);
            return fallback;
        }
        if (n.overflow || n.magnitude > kQueueLengthLimit) {
            const KText limit = std::to_wstring(kQueueLengthLimit);
            Warn(L"QLen", text, L"is more than 39", limit);
            return limit;
        }
        return text;
    }

    // The physical address; one that is not a hexadecimal number of 32 bits gives 0.
    KText Phys() const {
        const KText text = Text(L"Phys", L"0", kShortText);
        uint32_t address = 0;
        if (ReadPhysAddress(text.substr(0, kShortField), &address)) return text;
        Warn(L"Phys", text, L"is not a hexadecimal address", L"0");
        return L"0";
    }

    // The graph's full scale, kept within its floor and ceiling.
    int32_t DynaMaxY() const {
        const KText written = Written(L"DynaMaxY");
        if (written.empty()) return kDefaultDynaMaxY;
        const textnum::LeadingNumber n = textnum::ReadLeadingNumber(written, 10);
        if (!n.found) {
            Warn(L"DynaMaxY", written, L"is not a number", std::to_wstring(kDefaultDynaMaxY));
            return kDefaultDynaMaxY;
        }
        const int64_t value =
            n.Within(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())
                .value_or(n.negative ? std::numeric_limits<int64_t>::min()
                                     : std::numeric_limits<int64_t>::max());
        const int32_t limited = LimitDynaMaxY(value);
        if (limited != value) {
            Warn(L"DynaMaxY", written,
                 L"lies outside " + std::to_wstring(kDynaMaxYFloor) + L" to " +
                     std::to_wstring(kDynaMaxYCeiling),
                 std::to_wstring(limited));
        }
        return limited;
    }

    // A profile index; one outside the loaded table selects the first profile.
    int Product() const {
        const int32_t index = Int(L"PRODUCT", 0);
        if (index >= 0 && index < productTable.count) return index;
        Warn(L"PRODUCT", Written(L"PRODUCT"),
             L"is no profile (there are " + std::to_wstring(productTable.count) + L")", L"0");
        return 0;
    }

    void Warn(const wchar_t* key, const KText& value, const KText& what, const KText& used) const {
        if (warnings_ == nullptr) return;
        warnings_->push_back(L"[INIT] " + KText(key) + L"=" + value + L" " + what + L"; " + used +
                             L" is used");
    }

  private:
    std::vector<KText>* warnings_;
};

}  // namespace

int32_t LimitDynaMaxY(int64_t value) {
    if (value < kDynaMaxYFloor) return kDynaMaxYFloor;
    if (value > kDynaMaxYCeiling) return kDynaMaxYCeiling;
    return static_cast<int32_t>(value);
}

InitTexts LoadInitSettings(std::vector<KText>* warnings) {
    const InitReader init(warnings);
    testSettings.powerUser = static_cast<uint32_t>(init.Int(L"POWERUSER", 0));
    testSettings.notify = init.Int(L"NOTIFY", 0);
    testSettings.showTimes = init.Int(L"SHOWTIMES", 0);

    testSettings.productIndex = init.Product();
    SelectProduct(testSettings.productIndex);

    testSettings.dynaMaxY = init.DynaMaxY();
    testSettings.logPath = init.Text(L"LogPath", L"", kTextCapacity);
    if (!testSettings.logPath.empty() && testSettings.logPath.back() != L'\\' &&
        testSettings.logPath.back() != L'/') {
        testSettings.logPath += kPathSeparator;
    }

    InitTexts texts;
    texts.drive = init.Drive(L"Drive");
    texts.drive2 = init.Drive(L"Drive2");
    texts.fileName = init.Text(L"File", L"", kTextCapacity);
    texts.size = init.Count(L"FileSize", kDefaultFileSize);
    texts.size2 = init.Count(L"FileSize2", kDefaultFileSize2);
    texts.queueLength = init.QueueLength();
    texts.phys = init.Phys();
    texts.description = init.Text(L"Description", L"unknown", kTextCapacity);
    testSettings.tempFileName = init.Text(L"TempFile", L"KADRA.TMP", kTextCapacity);
    if (testSettings.tempFileName.empty()) testSettings.tempFileName = L"KADRA.TMP";

    testSettings.unbuffered = init.Flag(L"Unbuffered", 1);
    testSettings.quick = init.Flag(L"Quick", 1);
    testSettings.logfile = init.Flag(L"Logfile", 1);
    texts.graph = init.Flag(L"Graph", 0) != 0;
    texts.windowPosition = init.Text(L"WND", L"", kShortText);
    testSettings.cpuMemAccess = init.Int(L"CPUMemAccess", 0);
    return texts;
}

void ApplyNonExpertSettings(InitTexts* texts) {
    texts->phys = L"0";
    texts->queueLength = std::to_wstring(kDefaultQueueLength);
    testSettings.unbuffered = 1;
}

void CheckIniUsable(std::vector<KText>* warnings) {
    const std::optional<std::vector<KText>> sections = ReadIniSectionNames(testSettings.iniPath);
    if (!sections) return;  // no file: the defaults, as they should be
    for (const KText& name : *sections) {
        KText folded;
        for (wchar_t c : name)
            folded += (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
        if (folded == L"INIT" || folded.rfind(L"PRODUCT", 0) == 0) return;
    }
    warnings->push_back(testSettings.iniPath +
                        L": no [INIT] or [PRODUCT] section could be read (is it a text file?); "
                        L"the built-in settings and the \"none\" profile are used");
}

}  // namespace kadra
