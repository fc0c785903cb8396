/*
 * Tests for reading product profiles from an INI file into the process-wide productTable, for
 * selecting a profile into testSettings, and for the sample KADRA.INI. Each test writes an INI
 * text into a scratch folder and calls ReadProductProfiles or LoadProductProfiles on it. It then
 * checks the packed table, the defaults of missing or unusable keys, the play-out limits derived
 * from ring size and rate, and the warnings. productTable and testSettings are globals, so the
 * fixture resets them before and after every test, and each test's outcome depends on nothing an
 * earlier one left behind.
 */
#include "product_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "ini_file.h"
#include "kadra_test_support.h"

namespace kadra {
namespace {

using testing::ScratchFolder;

// Resetting in both SetUp and TearDown keeps a failed test's productTable and testSettings from
// reaching the next test or any later suite in the process.
class ProductProfileTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::ResetKadraState(); }
    void TearDown() override { testing::ResetKadraState(); }

    // Holds the INI files a test writes; File gives a path inside it whether or not the file
    // exists.
    ScratchFolder folder;
};

// The fallback profile the table holds when no section has a name: every rate and stream count is
// 1 and every limit is 200 ms. Its block sizes (16384, 262144, 1048576, 1048576) differ from the
// 524288/65536 defaults a named profile gets.
void ExpectNoneProfile(const ProductProfile& p) {
    EXPECT_EQ(p.name, L"none");
    EXPECT_EQ(p.videoReadRate, 1.0);
    EXPECT_EQ(p.videoWriteRate, 1.0);
    EXPECT_EQ(p.audioReadRate, 1.0);
    EXPECT_EQ(p.audioWriteRate, 1.0);
    EXPECT_EQ(p.videoReadStreams, 1);
    EXPECT_EQ(p.videoWriteStreams, 1);
    EXPECT_EQ(p.audioReadStreams, 1);
    EXPECT_EQ(p.audioWriteStreams, 1);
    EXPECT_EQ(p.videoReadBlockSize, 16384u);
    EXPECT_EQ(p.videoWriteBlockSize, 262144u);
    EXPECT_EQ(p.audioReadBlockSize, 1048576u);
    EXPECT_EQ(p.audioWriteBlockSize, 1048576u);
    EXPECT_EQ(p.videoReadLimitMs, 200.0);
    EXPECT_EQ(p.videoWriteLimitMs, 200.0);
    EXPECT_EQ(p.audioReadLimitMs, 200.0);
    EXPECT_EQ(p.audioWriteLimitMs, 200.0);
}

TEST_F(ProductProfileTest, WithoutProfilesTheTableHoldsNone) {
    // No file at all, and a file with settings but no profile sections.
    ReadProductProfiles(folder.File("absent.ini"));
    ASSERT_EQ(productTable.count, 1);
    ExpectNoneProfile(productTable.profiles[0]);

    // [INIT] is not a profile section, and a [PRODUCT1] whose NAME is empty is not a profile
    // either, so this file also yields only "none".
    folder.Write("KADRA.INI", "[INIT]\r\nPRODUCT=3\r\n[PRODUCT1]\r\nNAME=\r\n");
    ReadProductProfiles(folder.File("KADRA.INI"));
    ASSERT_EQ(productTable.count, 1);
    ExpectNoneProfile(productTable.profiles[0]);
}

TEST_F(ProductProfileTest, SectionsWithNamesArePackedInOrder) {
    // Section and key names match in any case and the name is trimmed ("Name = two " gives "two").
    // Profiles are packed by section number, 0, 2 and 5, not by file order, skipping the nameless
    // PRODUCT1; PRODUCT40 lies beyond the sections that are read.
    folder.Write("KADRA.INI",
                 "[PRODUCT5]\nNAME=five\n"
                 "[product0]\nname=zero\n"
                 "[PRODUCT1]\nVIDEO_READ_RATE=9\n"  // no name: not a profile
                 "[Product2]\nName = two \n"
                 "[PRODUCT40]\nNAME=never read\n");
    ReadProductProfiles(folder.File("KADRA.INI"));
    ASSERT_EQ(productTable.count, 3);
    EXPECT_EQ(productTable.profiles[0].name, L"zero");
    EXPECT_EQ(productTable.profiles[1].name, L"two");
    EXPECT_EQ(productTable.profiles[2].name, L"five");
    // Records past count stay empty rather than holding stale or default profiles.
    EXPECT_TRUE(productTable.profiles[3].name.empty());
}

TEST_F(ProductProfileTest, MissingKeysTakeTheirDefaults) {
    folder.Write("KADRA.INI", "[PRODUCT0]\r\nNAME=defaults\r\n");
    ReadProductProfiles(folder.File("KADRA.INI"));
    ASSERT_EQ(productTable.count, 1);
    const ProductProfile& p = productTable.profiles[0];
    EXPECT_EQ(p.videoReadRate, 6.25);
    EXPECT_EQ(p.videoWriteRate, 6.25);
    EXPECT_EQ(p.audioReadRate, 0.09);
    EXPECT_EQ(p.audioWriteRate, 0.09);
    EXPECT_EQ(p.videoReadStreams, 2);
    EXPECT_EQ(p.videoWriteStreams, 1);
    EXPECT_EQ(p.audioReadStreams, 8);
    EXPECT_EQ(p.audioWriteStreams, 4);
    EXPECT_EQ(p.videoReadBlockSize, 524288u);
    EXPECT_EQ(p.videoWriteBlockSize, 524288u);
    EXPECT_EQ(p.audioReadBlockSize, 65536u);
    EXPECT_EQ(p.audioWriteBlockSize, 65536u);
    // Limit = ring kB / (rate MB/s × 1024) × 1000 ms with the default ring of 4096 kB: 4096 /
    // (6.25 × 1024) × 1000 = 640 ms for video, and 4096 / (0.09 × 1024) × 1000 ≈ 44444.44 ms for
    // audio.
    EXPECT_DOUBLE_EQ(p.videoReadLimitMs, 640.0);
    EXPECT_DOUBLE_EQ(p.videoWriteLimitMs, 640.0);
    EXPECT_NEAR(p.audioReadLimitMs, 44444.44, 0.01);
    EXPECT_NEAR(p.audioWriteLimitMs, 44444.44, 0.01);
}

TEST_F(ProductProfileTest, ValuesAreScannedAndLimitsComeFromRingsAtEachStreamsRate) {
    folder.Write("KADRA.INI",
                 "[PRODUCT0]\n"
                 "NAME=custom\n"
                 "VIDEO_READ_RATE=12.5\n"
                 "VIDEO_WRITE_RATE=25 MB/s\n"  // scanned up to the first non-number
                 "AUDIO_READ_RATE=fast\n"      // no number: the default
                 "AUDIO_WRITE_RATE=0\n"        // not above 0: the default
                 "VIDEO_READ_STREAMS=3\n"
                 "AUDIO_WRITE_STREAMS=\n"  // empty: no number, the default
                 "VIDEO_READ_BLOCKSIZE=1024\n"
                 "AUDIO_READ_BLOCKSIZE=\"16\"\n"
                 "VIDEO_READ_RINGSIZE=8192\n"
                 "VIDEO_WRITE_RINGSIZE=2048\n"
                 "AUDIO_READ_RINGSIZE=90\n");
    ReadProductProfiles(folder.File("KADRA.INI"));
    const ProductProfile& p = productTable.profiles[0];
    EXPECT_EQ(p.videoReadRate, 12.5);
    EXPECT_EQ(p.videoWriteRate, 25.0);
    EXPECT_EQ(p.audioReadRate, 0.09);
    EXPECT_EQ(p.audioWriteRate, 0.09);
    EXPECT_EQ(p.videoReadStreams, 3);
    EXPECT_EQ(p.audioWriteStreams, 4);
    // Block sizes are written in kB and stored in bytes: 1024 gives 1048576, and "16" (quotes
    // stripped) gives 16384.
    EXPECT_EQ(p.videoReadBlockSize, 1048576u);
    EXPECT_EQ(p.audioReadBlockSize, 16384u);
    // Each limit uses the rate the profile ended with, so a defaulted rate (0.09 for audio) enters
    // the division just as a scanned one does.
    EXPECT_DOUBLE_EQ(p.videoReadLimitMs, 8192 / (12.5 * 1024.0) * 1000.0);   // 640 ms
    EXPECT_DOUBLE_EQ(p.videoWriteLimitMs, 2048 / (25.0 * 1024.0) * 1000.0);  // 80 ms
    EXPECT_DOUBLE_EQ(p.audioReadLimitMs, 90 / (0.09 * 1024.0) * 1000.0);
    // AUDIO_WRITE_RINGSIZE is absent, so the default ring of 4096 kB is divided by the defaulted
    // rate 0.09.
    EXPECT_DOUBLE_EQ(p.audioWriteLimitMs, 4096 / (0.09 * 1024.0) * 1000.0);
}

TEST_F(ProductProfileTest, ARateThatIsNoFiniteNumberAboveZeroIsTheDefault) {
    // NaN, infinities, negatives, 1e999 (which overflows to infinity) and hex zero all fall back
    // to the default, and the limit stays finite and positive because the divisor is then 6.25 or
    // 0.09.
    for (const char* rate : {"nan", "NAN(1)", "inf", "-infinity", "-3", "1e999", "0x0"}) {
        folder.Write("KADRA.INI", std::string("[PRODUCT0]\nNAME=odd\nVIDEO_READ_RATE=") + rate +
                                      "\nAUDIO_WRITE_RATE=" + rate + "\n");
        ReadProductProfiles(folder.File("KADRA.INI"));
        const ProductProfile& p = productTable.profiles[0];
        EXPECT_EQ(p.videoReadRate, 6.25) << rate;
        EXPECT_EQ(p.audioWriteRate, 0.09) << rate;
        EXPECT_TRUE(std::isfinite(p.videoReadLimitMs) && p.videoReadLimitMs > 0) << rate;
    }
}

// Values no product can have used to wrap or overflow: a block size of 4194320 kB was
// measured as 16384 bytes, 99999999999 streams made a disk "too slow", a ring of 0 kB made
// every block a hang, a rate of 1e308 an endless usage. Each gets the key's default and a
// warning that names the profile, the key and the value.
TEST_F(ProductProfileTest, AValueNoProfileCanMeanGetsTheDefaultAndAWarning) {
    // One unusable value for one key, and the exact warning text expected after the "[PRODUCT2]
    // HD: " prefix.
    struct Case {
        const char* key;
        const char* value;
        const char* warning;
    } cases[] = {
        {"VIDEO_READ_BLOCKSIZE", "4194320",
         "VIDEO_READ_BLOCKSIZE=4194320 lies outside 0 to 4194303 kB; 512 is used"},
        {"VIDEO_READ_BLOCKSIZE", "-1",
         "VIDEO_READ_BLOCKSIZE=-1 lies outside 0 to 4194303 kB; 512 is used"},
        {"VIDEO_READ_STREAMS", "99999999999",
         "VIDEO_READ_STREAMS=99999999999 lies outside 0 to 1000; 2 is used"},
        {"VIDEO_READ_RINGSIZE", "0",
         "VIDEO_READ_RINGSIZE=0 lies outside 1 to 2147483647 kB; 4096 "
         "is used"},
        {"VIDEO_READ_RINGSIZE", "-1",
         "VIDEO_READ_RINGSIZE=-1 lies outside 1 to 2147483647 kB; "
         "4096 is used"},
        {"VIDEO_READ_RATE", "1e308",
         "VIDEO_READ_RATE=1e308 lies outside 0 to 100000 MB/s; 6.25 "
         "is used"},
        {"VIDEO_READ_RATE", "0", "VIDEO_READ_RATE=0 lies outside 0 to 100000 MB/s; 6.25 is used"},
        {"VIDEO_READ_RATE", "fast", "VIDEO_READ_RATE=fast is not a number; 6.25 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        folder.Write("KADRA.INI",
                     std::string("[PRODUCT2]\nNAME=HD\n") + c.key + "=" + c.value + "\n");
        std::vector<KText> warnings;
        ReadProductProfiles(folder.File("KADRA.INI"), &warnings);
        ASSERT_EQ(productTable.count, 1);
        const ProductProfile& p = productTable.profiles[0];
        // Whichever key is bad, all four video-read values are the defaults, 512 kB being 524288
        // bytes. Each case yields one warning, so the bad value affects only its own key.
        EXPECT_EQ(p.videoReadBlockSize, 524288u);
        EXPECT_EQ(p.videoReadStreams, 2);
        EXPECT_EQ(p.videoReadRate, 6.25);
        EXPECT_DOUBLE_EQ(p.videoReadLimitMs, 640.0);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(ToUtf8(warnings[0]), std::string("[PRODUCT2] HD: ") + c.warning);
    }
    // The edges of each range are values a profile may hold, without a word.
    folder.Write("KADRA.INI",
                 "[PRODUCT0]\nNAME=edge\nVIDEO_READ_BLOCKSIZE=4194303\nAUDIO_READ_BLOCKSIZE=0\n"
                 "VIDEO_READ_STREAMS=1000\nAUDIO_READ_STREAMS=0\nVIDEO_READ_RINGSIZE=1\n"
                 "VIDEO_READ_RATE=100000\n");
    std::vector<KText> warnings;
    ReadProductProfiles(folder.File("KADRA.INI"), &warnings);
    EXPECT_TRUE(warnings.empty()) << ToUtf8(warnings.empty() ? KText() : warnings[0]);
    // 4194303 kB × 1024 = 4294966272 bytes, the largest kB count that fits 32 bits. One more,
    // 4194304 × 1024, would be 2^32 and wrap to 0.
    EXPECT_EQ(productTable.profiles[0].videoReadBlockSize, 4294966272u);
    EXPECT_EQ(productTable.profiles[0].videoReadStreams, 1000);
}

TEST_F(ProductProfileTest, ProgramFolderAndIniPathComeFromTheProgramFile) {
    folder.Write("KADRA.INI", "[PRODUCT0]\r\nNAME=beside the program\r\n");
    // The program file itself is never written; only its folder is used to find KADRA.INI.
    const KText program = folder.File("kadra.exe");
    LoadProductProfiles(program);
    EXPECT_EQ(testSettings.programFolder, FolderOfPath(program));
    EXPECT_EQ(testSettings.programFolder.back(), kPathSeparator);
    EXPECT_EQ(testSettings.iniPath, testSettings.programFolder + L"KADRA.INI");
    ASSERT_EQ(productTable.count, 1);
    EXPECT_EQ(productTable.profiles[0].name, L"beside the program");
}

TEST_F(ProductProfileTest, RunningProgramHasAFolder) {
    // Without an argument the running test binary's own path is used; whether or not an INI lies
    // beside it, the table holds at least one profile.
    LoadProductProfiles();
    ASSERT_FALSE(testSettings.programFolder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(testSettings.programFolder)));
    EXPECT_GE(productTable.count, 1);
}

TEST_F(ProductProfileTest, SelectProductCopiesBlockSizesInReportOrder) {
    folder.Write("KADRA.INI",
                 "[PRODUCT0]\nNAME=a\n"
                 "[PRODUCT1]\nNAME=b\nVIDEO_READ_BLOCKSIZE=16\nAUDIO_READ_BLOCKSIZE=32\n"
                 "VIDEO_WRITE_BLOCKSIZE=256\nAUDIO_WRITE_BLOCKSIZE=1024\n");
    ReadProductProfiles(folder.File("KADRA.INI"));
    SelectProduct(1);
    EXPECT_EQ(testSettings.selectedBlockSizes[kVideoReadBlock], 16384u);
    EXPECT_EQ(testSettings.selectedBlockSizes[kAudioReadBlock], 32768u);
    EXPECT_EQ(testSettings.selectedBlockSizes[kVideoWriteBlock], 262144u);
    EXPECT_EQ(testSettings.selectedBlockSizes[kAudioWriteBlock], 1048576u);
    // An index beyond the table selects the first profile rather than a free record.
    SelectProduct(7);
    // Index 7 is past the two loaded profiles, so profile 0 "a" with its default sizes (512 kB
    // video, 64 kB audio) is copied.
    EXPECT_EQ(testSettings.selectedBlockSizes[kVideoReadBlock], 524288u);
    EXPECT_EQ(testSettings.selectedBlockSizes[kAudioWriteBlock], 65536u);
}

// The sample file shipped beside the program.
KText SampleIniPath() {
    // Three parent_path steps go from this source file up through tests and common to the kadra
    // folder, where the sample KADRA.INI is looked for.
    std::filesystem::path source(__FILE__);
    const std::filesystem::path ini =
        source.parent_path().parent_path().parent_path() / "KADRA.INI";
    KText path = ini.wstring();
#ifdef _WIN32
    // On Windows, a path that starts at a root without a drive letter is given the Z: drive.
    if (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) path = L"Z:" + path;
#endif
    return path;
}

TEST_F(ProductProfileTest, SampleFileHoldsStreamingProfilesWithinTheSeries) {
    const KText ini = SampleIniPath();
    ReadProductProfiles(ini);
    ASSERT_EQ(productTable.count, 5) << ToUtf8(ini);
    EXPECT_EQ(productTable.profiles[0].name, L"SD 625/25 uncompressed 8 bit 4:2:2");
    EXPECT_EQ(productTable.profiles[3].videoReadRate, 131.84);
    for (int i = 0; i < productTable.count; ++i) {
        const ProductProfile& p = productTable.profiles[i];
        SCOPED_TRACE(ToUtf8(p.name));
        for (uint32_t size : {p.videoReadBlockSize, p.videoWriteBlockSize, p.audioReadBlockSize,
                              p.audioWriteBlockSize}) {
            EXPECT_GE(size, 16384u);
            EXPECT_LE(size, 2097152u);
            // A power of two has one bit set, so size & (size − 1) clears it to 0; 16384 to
            // 2097152 are 16 kB to 2 MB.
            EXPECT_EQ(size & (size - 1), 0u);  // a power of two: a size of the series
        }
        // Every sample profile's video read limit must lie between 250 and 500 ms.
        EXPECT_GT(p.videoReadLimitMs, 250.0);
        EXPECT_LT(p.videoReadLimitMs, 500.0);
    }
    EXPECT_EQ(ReadIniString(L"INIT", L"TempFile", L"", ini), L"KADRA.TMP");
    EXPECT_EQ(ReadIniInt(L"INIT", L"DynaMaxY", 0, ini), 1050);
    EXPECT_EQ(ReadIniString(L"INIT", L"Description", L"", ini), L"unknown");
}

}  // namespace
}  // namespace kadra
