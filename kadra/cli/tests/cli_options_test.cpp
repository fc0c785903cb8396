/*
 * Tests the command-line parser, the run-folder check and PrepareCliRun, which merges the options
 * with KADRA.INI into StartValues and the global testSettings. The parser tests trace each option
 * form, the edges of each range and the exact error messages. The PrepareCliRun fixture resets the
 * shared kadra state before and after each test, since PrepareCliRun writes globals such as
 * testSettings and productTable. A last test covers the line endings ResultsForTerminal gives.
 */
#include "cli_options.h"

#include "cli_settings.h"

#include <gtest/gtest.h>

#include "kadra_test_support.h"

namespace kadra::testing {
namespace {

TEST(CliOptionsTest, ReadsCommandsAndOptions) {
    CliOptions o;
    std::string error;
    // --buffered clears unbuffered and --all-sizes clears quick; --phys is read as hexadecimal
    // without a 0x prefix, so d0000000 becomes 0xD0000000.
    ASSERT_TRUE(ParseCliOptions(
        {"disk", "--dir", "/mnt/x", "--size", "8", "--description", "array", "--queue", "0",
         "--buffered", "--all-sizes", "--product", "HD", "--phys", "d0000000", "--power-user"},
        &o, &error))
        << error;
    EXPECT_EQ(o.command, CliCommand::Disk);
    EXPECT_EQ(o.dir, "/mnt/x");
    EXPECT_EQ(o.sizeMB, 8);
    EXPECT_EQ(o.description, "array");
    EXPECT_EQ(o.queueLength, 0u);
    EXPECT_EQ(o.unbuffered, false);
    EXPECT_EQ(o.quick, false);
    EXPECT_EQ(o.product, "HD");
    EXPECT_EQ(o.physAddress, 0xD0000000u);
    EXPECT_TRUE(o.powerUser);

    // The same CliOptions is parsed into again; powerUser being false afterwards shows that a
    // parse keeps nothing from the previous call.
    ASSERT_TRUE(ParseCliOptions({"file", "/data/clip.avi", "--unbuffered", "--quick"}, &o, &error));
    EXPECT_EQ(o.command, CliCommand::File);
    EXPECT_EQ(o.path, "/data/clip.avi");
    EXPECT_EQ(o.unbuffered, true);
    EXPECT_EQ(o.quick, true);
    EXPECT_FALSE(o.powerUser);
}

TEST(CliOptionsTest, RejectsBadCommandLines) {
    // Each case breaks one rule: no command, an unknown command, a missing value or path, an
    // option the command does not take, or a number out of range or not wholly a number (a
    // trailing space, a unit, a minus sign, 40 for the queue, 2147483648 for the size).
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"speed"},
        {"disk"},                       // no --dir
        {"disk", "--dir"},              // no value
        {"file"},                       // no path
        {"file", "/x", "--dir", "/y"},  // not an option of file
        {"data", "--dir", "/y", "--description", "x"},
        {"disk", "--dir", "/y", "--fast"},
        {"disk", "--dir", "/y", "--queue", "abc"},
        {"disk", "--dir", "/y", "--queue", "99999999999"},
        {"disk", "--dir", "/y", "--queue", "40"},
        {"disk", "--dir", "/y", "--queue", "-1"},
        {"disk", "--dir", "/y", "--queue", "4 "},
        {"disk", "--dir", "/y", "--size", "0"},
        {"disk", "--dir", "/y", "--size", "12MB"},
        {"data", "--dir", "/y", "--size", "2147483648"},
        {"file", "/x", "--phys", "zz"},
        {"file", "/x", "--phys", "100000000"},
        {"file", "/" + std::string(259, 'p')},  // 260 characters: more than a path may hold
    };
    // Each case gets a fresh CliOptions and error, and every refusal must come with a message.
    for (const auto& args : bad) {
        CliOptions o;
        std::string error;
        EXPECT_FALSE(ParseCliOptions(args, &o, &error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
    CliOptions o;
    std::string error;
    EXPECT_FALSE(ParseCliOptions({"disk", "--dir", "/y", "--queue", "abc"}, &o, &error));
    // The queue message states the accepted range 0 to 39 and quotes the rejected text.
    EXPECT_EQ(error, "--queue needs a number from 0 to 39, not \"abc\"");
    // The edges of each range are taken.
    EXPECT_TRUE(ParseCliOptions(
        {"disk", "--dir", "/y", "--queue", "39", "--size", "2147483647", "--phys", "0xFFFFFFFF"},
        &o, &error))
        << error;
    // "/" plus 258 characters makes 259, one below the 260 refused above, so this path is
    // accepted.
    EXPECT_TRUE(ParseCliOptions({"file", "/" + std::string(258, 'p'), "--queue", "0"}, &o, &error))
        << error;
}

// An empty path names no file: refused with the option's name rather than taken as "not given"
// (which for --json and --csv wrote nothing and still ended as a success).
TEST(CliOptionsTest, EmptyPathsAreRefused) {
    // An empty value is refused with a message naming its option; an empty path of the file
    // command gets that command's own message.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"disk", "--dir", "/y", "--json", ""}, "option --json needs a path, not an empty text"},
        {{"file", "/x", "--csv", ""}, "option --csv needs a path, not an empty text"},
        {{"disk", "--dir", "/y", "--graph", ""}, "option --graph needs a path, not an empty text"},
        {{"disk", "--dir", ""}, "option --dir needs a path, not an empty text"},
        {{"data", "--dir", "/y", "--ini", ""}, "option --ini needs a path, not an empty text"},
        {{"file", ""}, "kadra file needs the path of the file to read"},
    };
    for (const auto& [args, message] : cases) {
        CliOptions o;
        std::string error;
        EXPECT_FALSE(ParseCliOptions(args, &o, &error)) << args.back();
        EXPECT_EQ(error, message);
    }
}

// The forms every native program takes: "--dir=d1" used to be an unknown option.
TEST(CliOptionsTest, OptionsTakeEveryFormOfTheSharedParser) {
    CliOptions o;
    std::string error;
    // After "--" every argument is positional, and disk takes none, so the second "--" is refused
    // as unexpected.
    EXPECT_FALSE(ParseCliOptions(
        {"disk", "--dir=d1", "--size=6", "-q", "--queue", "3", "--desc", "x", "--", "--"}, &o,
        &error));
    EXPECT_EQ(error, "unexpected argument \"--\" for kadra disk");
    // Without the trailing "--" the same line parses: "=" joins a value to its option, -q sets
    // quiet and --desc sets the description.
    ASSERT_TRUE(ParseCliOptions(
        {"disk", "--dir=d1", "--size=6", "-q", "--queue", "3", "--desc", "x"}, &o, &error))
        << error;
    EXPECT_EQ(o.dir, "d1");
    EXPECT_EQ(o.sizeMB, 6);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.queueLength, 3u);
    EXPECT_EQ(o.description, "x");
    // A leading "--" lets a path starting with a dash be taken as the path rather than as an
    // option.
    ASSERT_TRUE(ParseCliOptions({"file", "--", "-odd name"}, &o, &error)) << error;
    EXPECT_EQ(o.path, "-odd name");
    // file takes exactly one path; a second is refused.
    EXPECT_FALSE(ParseCliOptions({"file", "/x", "/y"}, &o, &error));
    EXPECT_EQ(error, "unexpected argument \"/y\" for kadra file");
    EXPECT_FALSE(ParseCliOptions({"disk", "--dir", "/y", "--queue"}, &o, &error));
    EXPECT_EQ(error, "option --queue needs a value");
    // --dir is refused for file with the general unknown-option message.
    EXPECT_FALSE(ParseCliOptions({"file", "/x", "--dir", "/y"}, &o, &error));
    EXPECT_EQ(error, "unknown option --dir");
}

TEST(CliOptionsTest, TheTestFolderMustExistAndBeWritable) {
    ScratchFolder folder;
    std::string error;
    // An existing scratch folder passes; a missing one reports its path followed by the system's
    // error text; a plain file is refused as not a folder.
    EXPECT_TRUE(CheckRunFolder(folder.path().string(), &error)) << error;
    const std::string missing = (folder.path() / "missing").string();
    EXPECT_FALSE(CheckRunFolder(missing, &error));
    EXPECT_EQ(error, missing + ": No such file or directory");
    folder.Write("plain", "x");
    EXPECT_FALSE(CheckRunFolder((folder.path() / "plain").string(), &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

// PrepareCliRun writes global state, so it is reset on both sides of each test to keep the tests
// independent of their order.
class PrepareCliRunTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetKadraState(); }
    void TearDown() override { ResetKadraState(); }
    ScratchFolder folder;
};

TEST_F(PrepareCliRunTest, DefaultsComeFromTheIniBesideTheProgram) {
    // The INI lies beside the program path given to PrepareCliRun (folder.File("kadra")), so it is
    // found without --ini.
    folder.Write("KADRA.INI",
                 "[INIT]\nFileSize=64\nFileSize2=32\nQLen=5\nDescription=RAID 0\nQuick=0\n"
                 "TempFile=BENCH.TMP\nPRODUCT=1\n"
                 "[PRODUCT0]\nNAME=SD\n[PRODUCT1]\nNAME=HD 10 bit\nVIDEO_READ_BLOCKSIZE=1024\n");
    CliOptions o;
    std::string error;
    ASSERT_TRUE(ParseCliOptions({"disk", "--dir", "/tmp/t"}, &o, &error));
    StartValues in;
    std::vector<KText> warnings;
    ASSERT_TRUE(PrepareCliRun(o, folder.File("kadra"), &in, &warnings, &error)) << error;
    EXPECT_TRUE(warnings.empty());
    // A disk test takes FileSize=64; the data test below takes FileSize2=32 from the same file.
    EXPECT_EQ(in.sizeMB, 64);
    EXPECT_EQ(in.description, L"RAID 0");
    EXPECT_EQ(in.queueLength, 10u) << "not a power user: the INI's queue length is not used";
    // "/tmp/t" is given a trailing slash.
    EXPECT_EQ(in.rootFolder, L"/tmp/t/");
    EXPECT_EQ(testSettings.quick, 0);
    // Quick=0 clears quick; unbuffered is 1 because no --buffered was given.
    EXPECT_EQ(testSettings.unbuffered, 1);
    EXPECT_EQ(testSettings.tempFileName, L"BENCH.TMP");
    EXPECT_EQ(testSettings.productIndex, 1);
    // Product 1's VIDEO_READ_BLOCKSIZE=1024 gives 1048576, that is 1024 times 1024, as the first
    // selected block size.
    EXPECT_EQ(testSettings.selectedBlockSizes[0], 1048576u);

    // "sd" picks the product named SD (index 0); --ini names the file because "/nowhere/kadra" has
    // no INI beside it.
    ASSERT_TRUE(ParseCliOptions({"data", "--dir", "/tmp/t/", "--power-user", "--product", "sd",
                                 "--ini", ToUtf8(folder.File("KADRA.INI"))},
                                &o, &error));
    ASSERT_TRUE(PrepareCliRun(o, L"/nowhere/kadra", &in, &warnings, &error)) << error;
    EXPECT_EQ(in.sizeMB, 32);
    EXPECT_EQ(in.rootFolder, L"/tmp/t/");
    EXPECT_EQ(testSettings.productIndex, 0);
    // A power user's queue length comes from the INI; an option's number goes on top.
    ASSERT_TRUE(ParseCliOptions(
        {"file", "/x", "--power-user", "--ini", ToUtf8(folder.File("KADRA.INI"))}, &o, &error));
    ASSERT_TRUE(PrepareCliRun(o, L"/nowhere/kadra", &in, &warnings, &error)) << error;
    EXPECT_EQ(in.queueLength, 5u);
    EXPECT_EQ(in.fileName, L"/x");
    // --queue=0 beats the INI's QLen=5 even when written before the path.
    ASSERT_TRUE(ParseCliOptions(
        {"file", "--queue=0", "/x", "--power-user", "--ini", ToUtf8(folder.File("KADRA.INI"))}, &o,
        &error));
    ASSERT_TRUE(PrepareCliRun(o, L"/nowhere/kadra", &in, &warnings, &error)) << error;
    EXPECT_EQ(in.queueLength, 0u);

    // There is no product 7: the error lists the known products by index and name, as "1 HD 10
    // bit".
    ASSERT_TRUE(ParseCliOptions({"disk", "--dir", "/t", "--product", "7"}, &o, &error));
    EXPECT_FALSE(PrepareCliRun(o, folder.File("kadra"), &in, &warnings, &error));
    EXPECT_NE(error.find("1 HD 10 bit"), std::string::npos) << error;
}

TEST_F(PrepareCliRunTest, QuickWithoutABlockSizeOfTheSeriesIsRefused) {
    // The one product's block sizes leave --quick with no block size selected, which is refused;
    // --all-sizes with the same INI is accepted.
    folder.Write("KADRA.INI",
                 "[PRODUCT0]\nNAME=Tiny\nVIDEO_READ_BLOCKSIZE=4\nAUDIO_READ_BLOCKSIZE=8\n"
                 "VIDEO_WRITE_BLOCKSIZE=4\nAUDIO_WRITE_BLOCKSIZE=8\n");
    CliOptions o;
    std::string error;
    StartValues in;
    std::vector<KText> warnings;
    ASSERT_TRUE(ParseCliOptions({"disk", "--dir", "/t", "--quick"}, &o, &error));
    EXPECT_FALSE(PrepareCliRun(o, folder.File("kadra"), &in, &warnings, &error));
    EXPECT_NE(error.find("no block size selected"), std::string::npos) << error;
    ASSERT_TRUE(ParseCliOptions({"disk", "--dir", "/t", "--all-sizes"}, &o, &error));
    EXPECT_TRUE(PrepareCliRun(o, folder.File("kadra"), &in, &warnings, &error)) << error;
}

// The same KADRA.INI gives the same settings as the window program's, and every value that
// cannot be used is named: DynaMaxY=-1 once hung the native program for minutes.
TEST_F(PrepareCliRunTest, UnusableValuesAreWarnedAndGiveWayToTheWindowsRules) {
    // Three unusable values: DynaMaxY below its range, a QLen over 39 for a power user, and a ring
    // size of 0; each gives way to a fallback and is named in a warning.
    folder.Write("KADRA.INI",
                 "[INIT]\nDynaMaxY=-1\nPOWERUSER=1\nQLen=99999999999\n"
                 "[PRODUCT0]\nNAME=HD\nVIDEO_READ_RINGSIZE=0\n");
    CliOptions o;
    std::string error;
    ASSERT_TRUE(ParseCliOptions({"disk", "--dir", "/t"}, &o, &error));
    StartValues in;
    std::vector<KText> warnings;
    ASSERT_TRUE(PrepareCliRun(o, folder.File("kadra"), &in, &warnings, &error)) << error;
    EXPECT_EQ(testSettings.dynaMaxY, 150);
    EXPECT_EQ(in.queueLength, 39u);
    // With the ring size fallen back to 4096, the video read limit is expected to be 640 ms.
    EXPECT_DOUBLE_EQ(productTable.profiles[0].videoReadLimitMs, 640.0);
    std::string told;
    for (const KText& w : warnings)
        told += ToUtf8(w) + "\n";
    // The product's warning comes before those of [INIT]; each names section, key and value, the
    // allowed range or limit, and the value used instead.
    EXPECT_EQ(told,
              "[PRODUCT0] HD: VIDEO_READ_RINGSIZE=0 lies outside 1 to 2147483647 kB; 4096 is used\n"
              "[INIT] DynaMaxY=-1 lies outside 150 to 1000000; 150 is used\n"
              "[INIT] QLen=99999999999 is more than 39; 39 is used\n");
}

TEST(CliOutputTest, ResultsGetLineFeeds) {
    // CR LF pairs become LF, and text that does not end in a line feed gets one added.
    EXPECT_EQ(ResultsForTerminal(L"Disk: x\r\nBlock\r\n"), "Disk: x\nBlock\n");
    EXPECT_EQ(ResultsForTerminal(L"\r\nNo data errors found."), "\nNo data errors found.\n");
}

}  // namespace
}  // namespace kadra::testing
