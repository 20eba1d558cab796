/*
 * Tests a scheme of twelve colours, numbered 1 to 12, that reads and writes one colour per line as
 * a name or a $-prefixed hex value. The tests cover indexing, parsing single strings, loading
 * files that are short, long or bad, writing files, and the string-list forms. They also cover
 * failures on load and save. Fixture tests keep each file in a temporary folder that is created
 * fresh for every test.
 */
#include "designer/ExpHtml.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "tests/rtl/FailingSaves.h"
#include "tests/support/Requires.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

using namespace designer;

namespace {

class ExpHtmlFiles : public ::testing::Test {
protected:
    // Joins the fixture's temporary folder with a bare file name; nothing is created until the
    // path is written.
    std::string PathOf(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = PathOf(name);
        rtl::WriteStringToFile(path, text);
        return path;
    }
    QTemporaryDir dir_;
};

// A scheme with a different colour on every line, as the pickers would leave it.
TExpHtml SampleScheme()
{
    TExpHtml scheme;
    const rtl::TColor colors[TExpHtml::ColorCount] = {
        rtl::clWhite, rtl::clSilver, rtl::clBlack, rtl::clNavy,   rtl::clBlue, rtl::clPurple,
        rtl::clRed,   0x00336699,    rtl::clWindow, rtl::clCream, 0x00EEEEEE, rtl::clWindowText};
    // Indexes are 1-based, so colour k takes colors[k - 1].
    for (int k = 1; k <= TExpHtml::ColorCount; ++k) scheme.SetColor(k, colors[k - 1]);
    return scheme;
}

// The expected text uses a name where the colour has one and eight hex digits after $ otherwise,
// and ends every line with CRLF, including the last.
const char* const kSampleFile =
    "clWhite\r\nclSilver\r\nclBlack\r\nclNavy\r\nclBlue\r\nclPurple\r\nclRed\r\n$00336699\r\n"
    "clWindow\r\nclCream\r\n$00EEEEEE\r\nclWindowText\r\n";

TEST(ExpHtml, StartsBlackAndChecksIndexes)
{
    TExpHtml scheme;
    for (int k = 1; k <= TExpHtml::ColorCount; ++k) EXPECT_EQ(scheme.Color(k), rtl::clBlack);
    // Both 0 and 13 fall outside 1..12 and raise, for reads and writes alike.
    EXPECT_THROW(scheme.Color(0), rtl::EListError);
    EXPECT_THROW(scheme.SetColor(13, rtl::clRed), rtl::EListError);
}

TEST(ExpHtml, StringToColorIsTolerant)
{
    struct Case {
        const char* text;
        rtl::TColor color;
    };
    // Names ignore case and surrounding spaces, "255" is read as decimal and equals clRed, and
    // short hex such as "$00FF" still parses. Unknown names, bad hex and '#' syntax all give
    // clDefault.
    const Case cases[] = {
        {"$000000FF", rtl::clRed},    {"clRed", rtl::clRed},         {"CLRED", rtl::clRed},
        {"255", rtl::clRed},          {" clBlue ", rtl::clBlue},     {"clWindow", rtl::clWindow},
        {"red", rtl::clDefault},      {"", rtl::clDefault},          {"$GG", rtl::clDefault},
        {"#FF0000", rtl::clDefault},  {"clDefault", rtl::clDefault}, {"$00FF", 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TExpHtml::StringToColor(c.text), c.color);
    }
}

TEST_F(ExpHtmlFiles, TwelveLinesRoundTripUnchanged)
{
    const std::string path = Write("Ocean.htf", kSampleFile);
    TExpHtml scheme;
    scheme.LoadFromFile(path);
    EXPECT_EQ(scheme.Color(pcPageBackground), rtl::clWhite);
    EXPECT_EQ(scheme.Color(pcHeaderBackground), 0x00336699);
    EXPECT_EQ(scheme.Color(pcDataText), rtl::clWindowText);

    const std::string copy = PathOf("Copy.htf");
    scheme.SaveToFile(copy);
    EXPECT_EQ(rtl::ReadFileToString(copy), kSampleFile);

    SampleScheme().SaveToFile(PathOf("Sample.htf"));
    EXPECT_EQ(rtl::ReadFileToString(PathOf("Sample.htf")), kSampleFile);
}

TEST_F(ExpHtmlFiles, ShortLongAndBadFiles)
{
    struct Case {
        const char* name;
        std::string text;
        rtl::TColor expected[TExpHtml::ColorCount];
    };
    const rtl::TColor D = rtl::clDefault;
    // Colours missing from the file become clDefault rather than keeping the old value. Lines
    // after the twelfth are dropped, LF-only endings and a final line without an ending are read,
    // and blank or unparsable lines give clDefault.
    const Case cases[] = {
        {"five lines", "clRed\r\nclLime\r\nclBlue\r\nclWhite\r\nclBlack\r\n",
         {rtl::clRed, rtl::clLime, rtl::clBlue, rtl::clWhite, rtl::clBlack, D, D, D, D, D, D, D}},
        {"empty", "", {D, D, D, D, D, D, D, D, D, D, D, D}},
        {"fourteen lines, LF only",
         "clRed\nclRed\nclRed\nclRed\nclRed\nclRed\nclRed\nclRed\nclRed\nclRed\nclRed\nclLime\nclBlue\nclBlue\n",
         {rtl::clRed, rtl::clRed, rtl::clRed, rtl::clRed, rtl::clRed, rtl::clRed, rtl::clRed,
          rtl::clRed, rtl::clRed, rtl::clRed, rtl::clRed, rtl::clLime}},
        {"bad lines", "$000000FF\r\nred\r\n\r\n#00FF00\r\nclAqua",
         {rtl::clRed, D, D, D, rtl::clAqua, D, D, D, D, D, D, D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the sample scheme shows that loading overwrites all twelve colours, not
        // only those the file names.
        TExpHtml scheme = SampleScheme();
        scheme.LoadFromFile(Write("case.htf", c.text));
        for (int k = 1; k <= TExpHtml::ColorCount; ++k) EXPECT_EQ(scheme.Color(k), c.expected[k - 1]) << "colour " << k;
    }
}

TEST_F(ExpHtmlFiles, MissingFileRaisesAndKeepsColours)
{
    TExpHtml scheme = SampleScheme();
    // The open fails before any colour is touched, so the sample values survive.
    EXPECT_THROW(scheme.LoadFromFile(PathOf("nosuch.htf")), rtl::EFOpenError);
    EXPECT_EQ(scheme.Color(pcHeaderBackground), 0x00336699);
    EXPECT_EQ(scheme.Color(pcPageBackground), rtl::clWhite);
}

TEST_F(ExpHtmlFiles, FailedSaveRaisesAndLeavesTheOldFile)
{
    EXPECT_THROW(SampleScheme().SaveToFile(PathOf("no/such/folder/x.htf")), rtl::Exception);

    const std::string path = Write("Old.htf", kSampleFile);
    TExpHtml other;
    other.SaveToFile(path);  // replaces the file as a whole
    // A default scheme starts with clBlack, and 7 characters plus CRLF make 9, so the old sample
    // text must be gone.
    EXPECT_EQ(rtl::ReadFileToString(path).substr(0, 9), "clBlack\r\n");
}

// A scheme that the disk cannot take (a file-size limit, a full file system) raises and
// leaves the scheme file as it was.
TEST_F(ExpHtmlFiles, SchemeThatDoesNotFitRaisesAndKeepsTheFile)
{
    // Turns the outcome into a string so it can be returned from the limited-resource wrappers and
    // compared.
    const auto save = [](const std::string& path) {
        try {
            SampleScheme().SaveToFile(path);
            return std::string("saved");
        } catch (const rtl::Exception&) {
            return std::string("raised");
        }
    };
    const std::string path = PathOf("Old.htf");
    TExpHtml().SaveToFile(path);
    const std::string before = rtl::ReadFileToString(path);
    // With a zero file-size limit the sample cannot be written, and the old default-scheme file
    // must stay byte for byte as it was.
    EXPECT_EQ(gwtest::WithFileSizeLimit(0, [&] { return save(path); }), "raised");
    EXPECT_EQ(rtl::ReadFileToString(path), before);

    const std::string folder = PathOf("small");
    ASSERT_TRUE(rtl::CreateDir(folder));
    // Inside a small file system, the test writes a default file, fills the disk, then tries the
    // sample save. The report joins the outcome with the file's contents after the attempt.
    const std::string report = gwtest::InSmallFileSystem(folder, [&] {
        const std::string inside = folder + "/Old.htf";
        TExpHtml().SaveToFile(inside);
        gwtest::FillFileSystem(folder);
        return save(inside) + " " + gwtest::Contents(inside);
    });
    // Where no small file system can be mounted, the case goes to GW_MISSING instead of being
    // compared.
    if (report == gwtest::kNoFileSystem) GW_MISSING(gwtest::kMountNamespace, "cannot mount a small file system here");
    EXPECT_EQ(report, "raised " + before);
}

TEST(ExpHtml, StringsForm)
{
    rtl::TStringList lines;
    SampleScheme().SaveToStrings(lines);
    ASSERT_EQ(lines.Count(), 12);
    EXPECT_EQ(lines.Text(), kSampleFile);

    // Appends: the caller clears first.
    SampleScheme().SaveToStrings(lines);
    EXPECT_EQ(lines.Count(), 24);

    rtl::TStringList empty;
    TExpHtml scheme = SampleScheme();
    scheme.LoadFromStrings(empty);
    // LoadFromStrings writes into the list it reads, filling missing entries with "clDefault", so
    // an empty list comes back with 13 lines and every colour at clDefault.
    ASSERT_EQ(empty.Count(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(empty.Strings(i), "clDefault");
    for (int k = 1; k <= TExpHtml::ColorCount; ++k) EXPECT_EQ(scheme.Color(k), rtl::clDefault);

    rtl::TStringList full;
    full.SetText(kSampleFile);
    TExpHtml loaded;
    loaded.LoadFromStrings(full);
    EXPECT_EQ(full.Count(), 13);  // padded to 13 even when 12 were there
    // Loading the saved text through a string list gives back every sample colour.
    for (int k = 1; k <= TExpHtml::ColorCount; ++k) EXPECT_EQ(loaded.Color(k), SampleScheme().Color(k));
}

}  // namespace
