/*
 * Checks how KADRA.INI is read into the shared settings: each test writes a file into a scratch
 * folder, loads the product profiles and then the [INIT] keys in the order a program does, and
 * compares testSettings, the returned page texts and the warning lines. Values outside a range are
 * brought to its floor or ceiling with a warning, values without a number take the default, and a
 * file with neither an [INIT] nor a [PRODUCT] section gives exactly one warning.
 */
#include "init_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadra_test_support.h"
#include "product_profile.h"
#include "test_settings.h"

namespace kadra::testing {
namespace {

class InitSettingsTest : public ::testing::Test {
  protected:
    // The shared state is reset before and after each test, so no setting carries over from one
    // test to the next.
    void SetUp() override {
        ResetKadraState();
        testSettings.iniPath = folder.File("KADRA.INI");
    }
    void TearDown() override { ResetKadraState(); }

    // KADRA.INI with these lines in [INIT] and two profiles; loaded as a program loads it.
    InitTexts Load(const std::string& init) {
        // Two profiles are always written, so PRODUCT=1 names a profile and PRODUCT=2 does not
        // ("there are 2").
        folder.Write("KADRA.INI", "[INIT]\n" + init + "\n[PRODUCT0]\nNAME=A\n[PRODUCT1]\nNAME=B\n");
        ReadProductProfiles(testSettings.iniPath);
        // Cleared before each load, so a test that loads twice sees only the second load's
        // warnings.
        warnings.clear();
        return LoadInitSettings(&warnings);
    }

    std::string Warnings() const {
        // One line per warning, each ending in a newline, so a test can compare all warnings as a
        // single text.
        std::string out;
        for (const KText& w : warnings)
            out += ToUtf8(w) + "\n";
        return out;
    }

    ScratchFolder folder;
    std::vector<KText> warnings;
};

// A full scale of -1 or 2147483647 made every reset of the graph draw tens of millions of
// scale ticks: minutes per run. The value is kept within the floor and the ceiling.
TEST_F(InitSettingsTest, TheFullScaleIsKeptWithinItsFloorAndCeiling) {
    // The expected results give a floor of 150 and a ceiling of 1000000. Text without a number
    // ("fast") takes the default 1050 with a warning; an empty value also takes 1050 but gives no
    // warning.
    struct Case {
        const char* value;
        int32_t dynaMaxY;
        bool warned;
    } cases[] = {
        {"1050", 1050, false},
        {"150", 150, false},
        {"1000000", 1000000, false},
        {"149", 150, true},
        {"-1", 150, true},
        {"0", 150, true},
        {"1000001", 1000000, true},
        {"2147483647", 1000000, true},
        {"99999999999", 1000000, true},
        {"-99999999999999999999", 150, true},
        {"fast", 1050, true},
        {"", 1050, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Load(std::string("DynaMaxY=") + c.value);
        EXPECT_EQ(testSettings.dynaMaxY, c.dynaMaxY);
        EXPECT_EQ(!warnings.empty(), c.warned) << Warnings();
        if (c.warned) {
            // rfind at position 0 checks that the warning starts with the key and the raw value as
            // written, followed by a blank.
            EXPECT_EQ(Warnings().rfind(std::string("[INIT] DynaMaxY=") + c.value + " ", 0), 0u)
                << Warnings();
        }
    }
    // The limit is applied to 64-bit values, so 2^40 and -2^40, both beyond 32 bits, still come
    // out as the ceiling and the floor.
    EXPECT_EQ(LimitDynaMaxY(int64_t{1} << 40), kDynaMaxYCeiling);
    EXPECT_EQ(LimitDynaMaxY(-(int64_t{1} << 40)), kDynaMaxYFloor);
}

// One rule for the queue length of KADRA.INI, in both programs: no number or a negative one is
// the default 10, 40 and more (however large) are 39.
TEST_F(InitSettingsTest, TheQueueLengthHasOneRule) {
    // The page text is rewritten only when the rule changes its number. "-0" and "12abc" stay
    // exactly as written, "-1" and "deep" become 10, and 40 and above become 39.
    struct Case {
        const char* value;
        const wchar_t* text;
    } cases[] = {
        {"0", L"0"},   {"39", L"39"},          {"40", L"39"},   {"100", L"39"},      {"-1", L"10"},
        {"-0", L"-0"}, {"99999999999", L"39"}, {"deep", L"10"}, {"12abc", L"12abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Load(std::string("QLen=") + c.value).queueLength, c.text);
    }
}

TEST_F(InitSettingsTest, EveryKeyGoesWhereItBelongsAndJunkGivesItsDefault) {
    // Mixes valid keys, empty keys and junk in one file. Drive keeps its lower case, LogPath gains
    // a separator, an empty TempFile takes KADRA.TMP, and only Drive2, FileSize2 and Phys give
    // warnings, in file order.
    const InitTexts texts = Load(
        "POWERUSER=1\nNOTIFY=1\nSHOWTIMES=1\nPRODUCT=1\nLogPath=/logs\nDrive=s\n"
        "Drive2=7\nFile=/data/clip\nFileSize=64\nFileSize2=-5\nPhys=zz\nDescription=RAID\n"
        "TempFile=\nUnbuffered=0\nQuick=0\nLogfile=0\nGraph=1\nWND=1 2 3 4\n"
        "CPUMemAccess=1\n");
    EXPECT_EQ(testSettings.powerUser, 1u);
    EXPECT_EQ(testSettings.notify, 1);
    EXPECT_EQ(testSettings.showTimes, 1);
    EXPECT_EQ(testSettings.productIndex, 1);
    EXPECT_EQ(testSettings.logPath, KText(L"/logs") + kPathSeparator);
    EXPECT_EQ(testSettings.tempFileName, L"KADRA.TMP");
    EXPECT_EQ(testSettings.unbuffered, 0);
    EXPECT_EQ(testSettings.quick, 0);
    EXPECT_EQ(testSettings.logfile, 0);
    EXPECT_EQ(testSettings.cpuMemAccess, 1);
    EXPECT_EQ(texts.drive, L"s");
    EXPECT_EQ(texts.drive2, L"R");
    EXPECT_EQ(texts.fileName, L"/data/clip");
    EXPECT_EQ(texts.size, L"64");
    EXPECT_EQ(texts.size2, L"500");
    EXPECT_EQ(texts.phys, L"0");
    EXPECT_EQ(texts.description, L"RAID");
    EXPECT_TRUE(texts.graph);
    EXPECT_EQ(texts.windowPosition, L"1 2 3 4");
    EXPECT_EQ(Warnings(),
              "[INIT] Drive2=7 is not a drive letter; R is used\n"
              "[INIT] FileSize2=-5 is not a number of MB; 500 is used\n"
              "[INIT] Phys=zz is not a hexadecimal address; 0 is used\n");

    // The NOTIFY warning is expected before the PRODUCT warning, even though PRODUCT comes first
    // in the file.
    Load("PRODUCT=2\nNOTIFY=yes\n");
    EXPECT_EQ(testSettings.productIndex, 0);
    EXPECT_EQ(testSettings.notify, 0);
    EXPECT_EQ(Warnings(),
              "[INIT] NOTIFY=yes is not a number; 0 is used\n"
              "[INIT] PRODUCT=2 is no profile (there are 2); 0 is used\n");
}

// Random bytes, NULs, UTF-16 without its byte-order mark, a file larger than the reader takes:
// each gave the "none" profile without a word.
TEST_F(InitSettingsTest, AFileWithoutUsableSectionsIsTold) {
    std::string random(1 << 20, '\0');
    // A fixed seed makes the same megabyte of pseudorandom bytes on every run.
    uint32_t state = 12345;
    for (char& c : random) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 24);
    }
    std::string utf16;
    // Each character is followed by a NUL, which gives little-endian UTF-16 with no byte-order
    // mark.
    for (char c : std::string("[INIT]\r\nQLen=5\r\n[PRODUCT0]\r\nNAME=A\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string unusable[] = {random, std::string(5 << 20, '\0'),
                                    utf16,  std::string(17 << 20, 'x'),
                                    "",     "; only a comment\n"};
    for (const std::string& bytes : unusable) {
        SCOPED_TRACE(bytes.size());
        folder.Write("KADRA.INI", bytes);
        std::vector<KText> told;
        CheckIniUsable(&told);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(ToUtf8(told[0]).find("no [INIT] or [PRODUCT] section"), std::string::npos);
    }
    // Either kind of section is enough on its own, and "[Product3]" in mixed case also counts as a
    // product section.
    for (const std::string bytes : {"[INIT]\nQLen=5\n", "[Product3]\nNAME=x\n"}) {
        folder.Write("KADRA.INI", bytes);
        std::vector<KText> told;
        CheckIniUsable(&told);
        EXPECT_TRUE(told.empty()) << bytes;
    }
    // A missing file is no warning: the defaults apply.
    testSettings.iniPath = folder.File("absent.ini");
    std::vector<KText> told;
    CheckIniUsable(&told);
    EXPECT_TRUE(told.empty()) << "no file: the defaults, as they should be";
}

}  // namespace
}  // namespace kadra::testing
