// The picture-mask validator: match results, stored forms and auto-fill, as tables.

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "gkshared/PictureValidator.h"

namespace {

using namespace gkshared;

struct PictureCase {
    const char* picture;
    const char* input;
    bool autoFill;
    TPicResult result;
    const char* stored;  // the input afterwards
};

TEST(PictureValidator, MatchResultsAndStoredText)
{
    const std::vector<PictureCase> cases = {
        {"###-####", "555", true, prIncomplete, "555-"},
        {"###-####", "555", false, prIncomplete, "555"},
        {"###-####", "555-1234", true, prComplete, "555-1234"},
        {"###-####", "555-12345", true, prError, "555-1234" "5"},
        {"###-####", "555 ", false, prIncomplete, "555-"},   // a blank typed last takes the literal
        {"###-####", "55 5", false, prError, "55 5"},        // a blank elsewhere is an error
        {"&&", "ab", false, prComplete, "AB"},
        {"~", "Q", false, prComplete, "q"},
        {"!", "7", false, prComplete, "7"},
        {"!!", "éa", false, prComplete, "ÉA"},                 // case by Unicode
        {"??", "éx", false, prComplete, "éx"},                 // above ASCII counts as a letter
        {"?", "5", false, prError, "5"},
        {"*#", "12345", false, prComplete, "12345"},
        {"*#", "12a", false, prError, "12a"},
        {"{Yes,No}", "y", false, prIncomplete, "Y"},
        {"{Yes,No}", "y", true, prComplete, "Yes"},
        {"{Yes,No}", "n", true, prComplete, "No"},
        {"{Yes,No}", "x", true, prError, "x"},
        {"#[#]", "5", false, prComplete, "5"},
        {"#[#]", "55", false, prComplete, "55"},
        {"#[#]", "555", false, prError, "555"},
        {"*3#", "12", false, prIncomplete, "12"},
        {"*3#", "123", false, prComplete, "123"},
        {"abc", "ABC", false, prComplete, "abc"},               // literals stored as written
        {";*#", "*5", false, prComplete, "*5"},                  // an escaped "*" is a literal
        {"#;##", "1#2", false, prComplete, "1#2"},
        {"##", "", false, prEmpty, ""},
        // Counted repetitions whose later passes take nothing.
        {"*3[#]x", "1x", false, prComplete, "1x"},
        {"*3[#]x", "x", false, prComplete, "x"},
        {"*2{*#}-", "12-", false, prComplete, "12-"},
        {"*2{#,a}", "1a", false, prComplete, "1a"},
        {"*2{#,a}", "1", false, prIncomplete, "1"},
        // A blank standing for a literal that a repetition before it would take: the
        // answer is that of the text it makes.
        {"*15*#7", " ", false, prIncomplete, "7"},
        {"*#7", " ", true, prIncomplete, "7"},
        {"*#-#", "12 ", false, prIncomplete, "12-"},
    };
    for (const PictureCase& c : cases) {
        TgkPictureValidator v(c.picture, c.autoFill);
        EXPECT_EQ(v.Status(), 0) << c.picture;
        std::string input = c.input;
        EXPECT_EQ(v.Picture(input, c.autoFill), c.result) << c.picture << " / " << c.input;
        EXPECT_EQ(input, c.stored) << c.picture << " / " << c.input;
    }
}

// What Picture answers complete, IsValid accepts as it was stored, and a second Picture
// leaves it as it is.
TEST(PictureValidator, PictureAndIsValidGiveOneAnswer)
{
    const std::vector<const char*> pictures = {
        "*15*#7", "*#7", "*3*#-#", "###-####", "{Yes,No}", "*{#,a}b", "[#]-#", "*2[*#;*]#", "&*?", "{*#,*a}1",
    };
    const std::vector<const char*> inputs = {
        " ", "7", "77", "1 ", "12 ", "555 ", "555-1234", "y ", "a", "1b", "1*", "-1", "aB", "a1", "Yes",
    };
    for (const char* picture : pictures) {
        for (const char* input : inputs) {
            for (const bool fill : {false, true}) {
                TgkPictureValidator v(picture, fill);
                std::string stored = input;
                if (v.Picture(stored, fill) != prComplete) continue;
                EXPECT_TRUE(v.IsValid(stored)) << picture << " / " << input << " -> " << stored;
                std::string again = stored;
                EXPECT_EQ(v.Picture(again, false), prComplete) << picture << " / " << stored;
                EXPECT_EQ(again, stored) << picture << " / " << stored;
            }
        }
    }
}

// Masks whose nested or huge counts used to run every pass, each taking nothing: a check
// costs what the mask and the text are long, so each case takes microseconds of processor time
// (every pass run takes seconds for the hundred million, and for ever for the nested counts).
// The bound is the thread's processor time, which a machine busy with other work does not
// lengthen, and is generous for the sanitizers.
TEST(PictureValidator, HostileRepetitionsAreCheckedInBoundedTime)
{
    std::string deep;
    for (int i = 0; i < 30; ++i) deep += "*10";
    struct Hostile {
        std::string picture;
        const char* input;
        TPicResult result;
    };
    const std::vector<Hostile> cases = {
        {"*10*10*10*10*10*10*10[x]", "y", prError},
        {"*10*10*10*10*10*10*10[x]", "x", prIncomplete},  // a count asks for all its passes
        {"*100000000{[x]}", "y", prError},
        {"*100000000{[x]}z", "z", prComplete},
        {"*2147483647{[x]}", "x", prIncomplete},
        {deep + "[x]", "xy", prError},
        {deep + "[x]z", "z", prComplete},
        {deep + "{*#}z", "12z", prComplete},
    };
    // The processor time this thread has used.
    const auto used = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    for (const Hostile& c : cases) {
        const auto start = used();
        TgkPictureValidator v(c.picture, true);
        ASSERT_EQ(v.Status(), 0) << c.picture;
        std::string input = c.input;
        EXPECT_EQ(v.Picture(input, false), c.result) << c.picture << " / " << c.input;
        input = c.input;
        v.Picture(input, true);
        v.IsValid(c.input);
        const auto took = used() - start;
        ASSERT_LT(took, std::chrono::seconds(5)) << "processor time for " << c.picture << " / " << c.input;
    }
}

TEST(PictureValidator, BadPicturesAreSyntaxErrors)
{
    for (const char* picture : {"", "##;", "#*", "[#", "#]", "{#", "{#}}", "*99999999999#", "*4294967296#"}) {
        TgkPictureValidator v(picture, true);
        EXPECT_EQ(v.Status(), 1) << picture;
        std::string input = "1";
        EXPECT_EQ(v.Picture(input, true), prSyntax) << picture;
        if (*picture != '\0') {
            EXPECT_FALSE(v.IsValid("1")) << picture;
        }
    }
    TgkPictureValidator escaped("#;*", true);
    EXPECT_EQ(escaped.Status(), 0);  // "*" after ";" ends the picture as a literal
}

TEST(PictureValidator, IsValidAndIsValidInput)
{
    TgkPictureValidator v("###-####", true);
    EXPECT_TRUE(v.IsValid(""));
    EXPECT_TRUE(v.IsValid("555-1234"));
    EXPECT_FALSE(v.IsValid("555"));
    std::string typed = "555";
    EXPECT_TRUE(v.IsValidInput(typed, false));
    EXPECT_EQ(typed, "555-");
    typed = "555";
    EXPECT_TRUE(v.IsValidInput(typed, true));
    EXPECT_EQ(typed, "555");
    typed = "55a";
    EXPECT_FALSE(v.IsValidInput(typed, false));
}

}  // namespace
