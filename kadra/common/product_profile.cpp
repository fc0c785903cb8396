/*
 * Reads up to kMaxProductProfiles PRODUCT<n> sections of an INI file into the global productTable.
 * Each value is checked against bounds and falls back to its key's default with a warning, and
 * each stream's time limit is derived from its ring size and rate. ReadProductProfiles clears the
 * table, packs named sections into consecutive slots and puts in NoneProfile when no section has a
 * name. LoadProductProfiles sets the program folder and INI path in testSettings before reading.
 * SelectProduct and SelectedProduct then index the table and fall back to profile 0.
 */
#include "product_profile.h"

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "ini_file.h"
#include "number_text.h"
#include "program_path.h"
#include "test_settings.h"

namespace kadra {
namespace {

// What a profile's values may be: more streams, faster ones or larger blocks than these are no
// product's, and would only overflow the usage and the limits computed from them.
constexpr double kMaxRate = 100000.0;  // MB/s of one stream
constexpr int64_t kMaxStreams = 1000;
// 4194303 kB times 1024 is 4294966272 bytes, under 2^32; one more kB would give exactly 2^32,
// which wraps to 0 in uint32_t.
constexpr int64_t kMaxBlockSizeKB = 4194303;  // the largest that fits 32 bits in bytes
constexpr int64_t kMaxRingSizeKB = 2147483647;

// Reads the keys of one [PRODUCT<n>] section; a value the profile cannot mean gets the key's
// default, and a warning names the section, the profile, the key and the value.
class ProfileReader {
  public:
    // Only references are kept, so the reader must not outlive the section, name and path it was
    // built from.
    ProfileReader(const KText& section, const KText& name, const KText& iniPath,
                  std::vector<KText>* warnings)
        : section_(section), name_(name), iniPath_(iniPath), warnings_(warnings) {}

    // A stream's data rate: a finite number above 0 ("%lf"); every limit is divided by it.
    double Rate(const wchar_t* key, double defaultValue) const {
        // The empty default tells a missing or empty key apart from one that was given.
        const KText text = ReadIniString(section_, key, L"", iniPath_);
        if (text.empty()) return defaultValue;
        const std::optional<double> value = textnum::ReadLeadingDouble(text);
        if (!value) return Warn(key, text, L"is not a number", defaultValue);
        // NaN and infinity fail isfinite; 0 is excluded because every limit divides by the rate.
        if (!std::isfinite(*value) || *value <= 0.0 || *value > kMaxRate)
            return Warn(key, text, L"lies outside 0 to 100000 MB/s", defaultValue);
        return *value;
    }

    // A count or a size in kB ("%d") from low to high.
    int64_t Integer(const wchar_t* key, int64_t defaultValue, int64_t low, int64_t high,
                    const wchar_t* unit) const {
        const KText text = ReadIniString(section_, key, L"", iniPath_);
        if (text.empty()) return defaultValue;
        const textnum::LeadingNumber number = textnum::ReadLeadingNumber(text, 10);
        if (!number.found) return Warn(key, text, L"is not a number", defaultValue);
        // A number that is found but lies outside low to high gets the default; for example
        // VIDEO_READ_STREAMS=1500 warns "lies outside 0 to 1000" and uses 2.
        const std::optional<int64_t> value = number.Within(low, high);
        if (!value) {
            return Warn(
                key, text,
                L"lies outside " + std::to_wstring(low) + L" to " + std::to_wstring(high) + unit,
                defaultValue);
        }
        return *value;
    }

    int32_t Streams(const wchar_t* key, int32_t defaultValue) const {
        return static_cast<int32_t>(Integer(key, defaultValue, 0, kMaxStreams, L""));
    }

    uint32_t BlockSize(const wchar_t* key, uint32_t defaultKB) const {
        // The size in kB becomes bytes: the default 512 gives 524288.
        return static_cast<uint32_t>(Integer(key, defaultKB, 0, kMaxBlockSizeKB, L" kB")) * 1024u;
    }

    double Limit(const wchar_t* key, double rate) const {
        // The ring size defaults to 4096 kB; at the default 6.25 MB/s that gives 4096 / 6400 *
        // 1000 = 640 ms.
        return RingLimitMs(static_cast<double>(Integer(key, 4096, 1, kMaxRingSizeKB, L" kB")),
                           rate);
    }

  private:
    // Returns the value used, so a caller can return the call directly. A warning reads like
    // "[PRODUCT3] X: VIDEO_READ_RATE=abc is not a number; 6.25 is used".
    template <typename Value>
    Value Warn(const wchar_t* key, const KText& text, const KText& what, Value used) const {
        if (warnings_ != nullptr) {
            std::wostringstream line;
            line << L"[" << section_ << L"] " << name_ << L": " << key << L"=" << text << L" "
                 << what << L"; " << used << L" is used";
            warnings_->push_back(line.str());
        }
        return used;
    }

    const KText& section_;
    const KText& name_;
    const KText& iniPath_;
    std::vector<KText>* warnings_;
};

}  // namespace

double RingLimitMs(double ringSizeKB, double rate) {
    // A rate of 0 yields an infinite limit instead of dividing by it.
    if (rate == 0.0) return std::numeric_limits<double>::infinity();
    // kB divided by kB per second (MB/s times 1024) gives seconds, and times 1000 gives
    // milliseconds.
    return ringSizeKB / (rate * 1024.0) * 1000.0;
}

ProductProfile NoneProfile() {
    ProductProfile p;
    p.name = L"none";
    p.videoReadRate = p.videoWriteRate = p.audioReadRate = p.audioWriteRate = 1.0;
    p.videoReadStreams = p.videoWriteStreams = p.audioReadStreams = p.audioWriteStreams = 1;
    p.videoReadBlockSize = 16384;
    p.videoWriteBlockSize = 262144;
    p.audioReadBlockSize = 1048576;
    p.audioWriteBlockSize = 1048576;
    p.videoReadLimitMs = p.videoWriteLimitMs = p.audioReadLimitMs = p.audioWriteLimitMs = 200.0;
    return p;
}

void ReadProductProfiles(const KText& iniPath, std::vector<KText>* warnings) {
    // The reset clears every record, so a second read leaves nothing stale past the new count.
    productTable = ProductTable{};
    int count = 0;
    for (int n = 0; n < kMaxProductProfiles; ++n) {
        const KText section = L"PRODUCT" + std::to_wstring(n);
        KText name = ReadIniString(section, L"NAME", L"", iniPath);
        // A section without a NAME is skipped, and the next named one takes the next free slot: if
        // PRODUCT0 and PRODUCT2 are named, they fill slots 0 and 1.
        if (name.empty()) continue;
        const ProfileReader read(section, name, iniPath, warnings);
        // count never exceeds n, so the slot stays inside the array.
        ProductProfile& p = productTable.profiles[count];
        p.videoReadRate = read.Rate(L"VIDEO_READ_RATE", 6.25);
        p.videoWriteRate = read.Rate(L"VIDEO_WRITE_RATE", 6.25);
        p.audioReadRate = read.Rate(L"AUDIO_READ_RATE", 0.09);
        p.audioWriteRate = read.Rate(L"AUDIO_WRITE_RATE", 0.09);
        p.videoReadStreams = read.Streams(L"VIDEO_READ_STREAMS", 2);
        p.videoWriteStreams = read.Streams(L"VIDEO_WRITE_STREAMS", 1);
        p.audioReadStreams = read.Streams(L"AUDIO_READ_STREAMS", 8);
        p.audioWriteStreams = read.Streams(L"AUDIO_WRITE_STREAMS", 4);
        p.videoReadBlockSize = read.BlockSize(L"VIDEO_READ_BLOCKSIZE", 512);
        p.videoWriteBlockSize = read.BlockSize(L"VIDEO_WRITE_BLOCKSIZE", 512);
        p.audioReadBlockSize = read.BlockSize(L"AUDIO_READ_BLOCKSIZE", 64);
        p.audioWriteBlockSize = read.BlockSize(L"AUDIO_WRITE_BLOCKSIZE", 64);
        // The limits come after the rates because they are computed from them.
        p.videoReadLimitMs = read.Limit(L"VIDEO_READ_RINGSIZE", p.videoReadRate);
        p.videoWriteLimitMs = read.Limit(L"VIDEO_WRITE_RINGSIZE", p.videoWriteRate);
        p.audioReadLimitMs = read.Limit(L"AUDIO_READ_RINGSIZE", p.audioReadRate);
        p.audioWriteLimitMs = read.Limit(L"AUDIO_WRITE_RINGSIZE", p.audioWriteRate);
        // The name is moved only after the last read, because the reader refers to it for its
        // warnings.
        p.name = std::move(name);
        ++count;
    }
    // The table always ends with at least one profile, so index 0 is valid in SelectProduct and
    // SelectedProduct.
    if (count == 0) {
        productTable.profiles[0] = NoneProfile();
        count = 1;
    }
    productTable.count = count;
}

void LoadProductProfiles(const KText& programFile) {
    testSettings.programFolder = FolderOfPath(programFile);
    testSettings.iniPath = testSettings.programFolder + L"KADRA.INI";
    ReadProductProfiles(testSettings.iniPath);
}

void LoadProductProfiles() {
    LoadProductProfiles(ProgramFilePath());
}

void SelectProduct(int index) {
    // An index outside the table falls back to profile 0, which exists after any load.
    if (index < 0 || index >= productTable.count) index = 0;
    const ProductProfile& p = productTable.profiles[index];
    testSettings.selectedBlockSizes[kVideoReadBlock] = p.videoReadBlockSize;
    testSettings.selectedBlockSizes[kAudioReadBlock] = p.audioReadBlockSize;
    testSettings.selectedBlockSizes[kVideoWriteBlock] = p.videoWriteBlockSize;
    testSettings.selectedBlockSizes[kAudioWriteBlock] = p.audioWriteBlockSize;
}

const ProductProfile& SelectedProduct() {
    const int index = testSettings.productIndex;
    if (index < 0 || index >= productTable.count) return productTable.profiles[0];
    return productTable.profiles[index];
}

}  // namespace kadra
