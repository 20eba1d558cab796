// The rich-text edit control on the Qt document (offscreen): its Lines view, stored forms,
// formatting operations, searching, links, clipboard, context menu and measurement texts,
// and the data-aware control over a memory data set.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QTextFrame>
#include <QTest>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editctrls/gkDBRichEdit.h"
#include "gkshared/Intl.h"
#include "platform/classes/Font.h"
#include "platform/classes/Streaming.h"
#include "platform/ui/Bitmap.h"
#include "platform/rtl/Log.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FindDialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/qt/RichDocument.h"
#include "tests/db/MemDataSet.h"

namespace {

using namespace editctrls;
namespace rtf = ui::rtf;

// Answers every message box with OK and remembers the texts.
class TRecordingDialogs : public ui::TStandardDialogs {
public:
    // Records the request's text before answering, so a test can check both that a message
    // appeared and which one it was. Every box gets mrOk, so no dialog waits for input during a
    // run.
    int Message(const ui::TMessageRequest& request) override
    {
        texts.push_back(request.text);
        return ui::mrOk;
    }
    // Message texts in the order they were shown; tests compare its size and entries with the
    // localized message texts.
    std::vector<std::string> texts;
};

// A font dialog that shows what it was given and answers with `answer` (or cancels).
class TFontAnswer : public TRecordingDialogs {
public:
    // Copies the font the control offers into `given` before answering, so a test can check what
    // the control put in the dialog. An empty `answer` returns false without touching `font`,
    // which is how a Cancel is played.
    bool FontDialog(classes::TFont& font) override
    {
        given.Assign(font);
        if (!answer) return false;
        font.Assign(**answer);
        return true;
    }
    classes::TFont given;
    // Points to the font to answer with; reset() makes the next FontDialog call a cancel. The
    // pointed-to font must outlive the call.
    std::optional<classes::TFont*> answer;
};

class RichEditTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any fixture builds a form, so the platform backend and
    // the control's registration are in place for every test, including those that read stored
    // form text.
    static void SetUpTestSuite()
    {
        ui::qt::Install();
        RegisterRichEditClasses();
    }
    // Each test starts with a fresh form holding one rich edit named "notes"; the stored-form
    // tests find the control by that name.
    void SetUp() override
    {
        form = std::make_unique<ui::TForm>(nullptr);
        // The edit gets the form as owner and as parent; the fixture keeps only a raw pointer and
        // never deletes it itself.
        edit = new TgkDBRichEdit(form.get());
        edit->SetName("notes");
        edit->SetParent(form.get());
        // The previous service is kept so TearDown can put it back; while the test runs, every
        // message box lands in `dialogs`.
        previousDialogs = ui::SetDialogService(&dialogs);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the dialog service first, then the form with its edit.
        ui::SetDialogService(previousDialogs);
        form.reset();
    }
    // The one-argument StreamIn replaces the whole content; the form with a second argument of
    // true, which inserts at the selection, is tried in the stream-in test.
    void Load(const std::string& rtfText) { edit->StreamIn(rtfText); }

    TRecordingDialogs dialogs;
    ui::IDialogService* previousDialogs = nullptr;
    std::unique_ptr<ui::TForm> form;
    TgkDBRichEdit* edit = nullptr;
};

TEST_F(RichEditTest, LinesArePargraphsReadWhole)
{
    // 5000 characters is more than the 4096 bytes named below, so a reader that cut lines at a
    // fixed buffer would fail the second expectation.
    const std::string longLine(5000, 'w');
    edit->SetPlainTextContent("first\r\n" + longLine + "\r\nlast");
    TgkRichEditStrings& lines = *edit->Lines();
    // The paragraphs are separated by CR LF and the text ends without one, so there are exactly
    // three lines.
    EXPECT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Strings(1), longLine);  // no 4096-byte cut
    EXPECT_EQ(edit->PlainTextContent(), "first\r\n" + longLine + "\r\nlast");
    lines.Put(0, "one");
    lines.Delete(2);
    EXPECT_EQ(edit->PlainTextContent(), "one\r\n" + longLine);
}

TEST_F(RichEditTest, InsertAtCountAppendsAndAddKeepsItsText)
{
    // Each case sets a starting text, runs one TStrings call on the Lines view, and checks the
    // stored text and the line count afterwards.
    struct Case {
        std::string before;
        std::function<void(rtl::TStrings&)> act;
        std::string after;
        int count;
    } const cases[] = {
        {"", [](rtl::TStrings& l) { l.Add("a"); }, "a", 1},
        {"a", [](rtl::TStrings& l) { l.Add("b"); }, "a\r\nb", 2},
        // An empty last line takes the appended line.
        {"a\r\n", [](rtl::TStrings& l) { l.Insert(l.Count(), "b"); }, "a\r\nb", 2},
        {"a\r\nb", [](rtl::TStrings& l) { l.Insert(1, "x"); }, "a\r\nx\r\nb", 3},
        {"a\r\nb", [](rtl::TStrings& l) { l.Insert(0, "x"); }, "x\r\na\r\nb", 3},
        {"a\r\n", [](rtl::TStrings& l) { EXPECT_EQ(l.Count(), 1); }, "a\r\n", 1},
        {"a\r\nb", [](rtl::TStrings& l) { l.Delete(1); }, "a", 1},
        {"a\r\nb", [](rtl::TStrings& l) { l.SetText("x\ny"); }, "x\r\ny", 2},
    };
    // SCOPED_TRACE labels a failure with the case's before and after texts, since all the cases
    // share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " -> " + c.after);
        // A trailing CR LF leaves an empty last paragraph. The cases starting from "a\r\n" show
        // that it is not counted as a line and that an insert at Count fills it.
        edit->SetPlainTextContent(c.before);
        c.act(*edit->Lines());
        EXPECT_EQ(edit->PlainTextContent(), c.after);
        EXPECT_EQ(edit->Lines()->Count(), c.count);
    }
}

TEST_F(RichEditTest, StreamInReadsRtfElsePlainTextAndPlainTextModeReadsText)
{
    // The text is RTF, so the bold group gives up only its formatting and just "bold plain"
    // reaches the text.
    edit->StreamIn("{\\rtf1 {\\b bold} plain}");
    EXPECT_EQ(edit->PlainTextContent(), "bold plain");
    // Input without the RTF header is taken literally, braces and backslashes included.
    edit->StreamIn("not rtf {\\b}");
    EXPECT_EQ(edit->PlainTextContent(), "not rtf {\\b}");
    // In plain-text mode even a valid RTF header is kept as text.
    edit->SetPlainText(true);
    edit->StreamIn("{\\rtf1 x}");
    EXPECT_EQ(edit->PlainTextContent(), "{\\rtf1 x}");
    edit->SetPlainText(false);
    edit->StreamIn("{\\rtf1 start end}");
    // Puts the caret at 6, just before "end"; StreamIn with true inserts at the selection, so
    // "middle " lands between "start " and "end" instead of replacing everything.
    edit->SetSel(6, 0);
    edit->StreamIn("{\\rtf1 {\\i middle }}", true);
    EXPECT_EQ(edit->PlainTextContent(), "start middle end");
}

TEST_F(RichEditTest, RemoveHighlightClearsOnlyTheSelectionsBackground)
{
    // The colour table holds one yellow entry. "\\highlight1" marks "one two" and "\\highlight0"
    // ends the mark; the escaped backslash keeps "\highlight" as typed text rather than a control
    // word.
    Load("{\\rtf1{\\colortbl ;\\red255\\green255\\blue0;}\\highlight1 one two\\highlight0  \\\\highlight}");
    // Selects only "one" (0 to 3), so the run splits at 3, separating the cleared part from "
    // two", which keeps its highlight.
    edit->SetSel(0, 3);
    edit->RemoveHighlight();
    // Reads the saved RTF back with the shared reader, so the check sees what a save writes and
    // not only the live document.
    const rtf::Document d = rtf::ReadRtf(edit->SaveRtf());
    ASSERT_GE(d.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(d.paragraphs[0].runs[0].text, "one");
    EXPECT_EQ(d.paragraphs[0].runs[0].format.highlight, 0);
    EXPECT_EQ(d.paragraphs[0].runs[1].text, " two");
    EXPECT_NE(d.paragraphs[0].runs[1].format.highlight, 0);
    EXPECT_EQ(edit->PlainTextContent(), "one two \\highlight");  // the typed word stays
}

// What a selection holds: text, objects, more than one of either; nothing when empty.
TEST_F(RichEditTest, SelectionTypeSaysWhatTheSelectionHolds)
{
    // "ab" (0-1), an object (2), "c" (3), an object (4), a note (5), "d" (6).
    Load("{\\rtf1 ab{\\object\\objemb{\\*\\objdata 0105}}c{\\object\\objemb{\\*\\objdata 0105}}"
         "{\\*\\footnote\\pard note}d}");
    // Seven positions: four characters plus two objects and one note, each of which counts as one
    // position.
    ASSERT_EQ(edit->Document().Length(), 7);
    // Each case selects start and length and names the expected set of types; only the empty
    // selection expects an empty set.
    const struct {
        int start, length;
        TgkSelectionTypes types;
    } cases[] = {
        {1, 0, {}},
        {0, 1, {sltText}},
        {0, 2, {sltText, sltMultiChar}},
        {2, 1, {sltObject}},
        {2, 2, {sltText, sltObject}},
        {2, 3, {sltText, sltObject, sltMultiObject}},
        {1, 4, {sltText, sltMultiChar, sltObject, sltMultiObject}},
        {5, 1, {sltText}},  // a note is no object
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
        edit->SetSel(c.start, c.length);
        // For example, {0,2} is two characters and adds MultiChar, {2,2} holds one object plus "c"
        // and gives Text and Object, and {2,3} reaches both objects and adds MultiObject.
        EXPECT_EQ(edit->SelectionType(), c.types);
    }
}

// The control's commands that change the selection's text or characters ask OnProtectChange
// with the range before they touch protected text, and change nothing unless it allows; with
// no handler protected text stays as it is. Text around it changes freely.
TEST_F(RichEditTest, TheControlsCommandsAskBeforeChangingProtectedText)
{
    // "free " is 0-4, "locked" 5-10 and " end" 11-14, so every case's range starting at 6 or 8
    // lies inside the protected run.
    const std::string text = "{\\rtf1 free {\\protect locked} end}";  // "locked" is 5 to 11
    // Each case holds a name, a selection, the command to run, and the range the handler must be
    // asked about. The end is start plus length, or the end of the match for find and replace:
    // "ock" starts at 6 and ends at 9.
    const struct {
        const char* name;
        int start, length;
        std::function<void(TgkDBRichEdit&)> command;
        std::pair<int, int> asked;
    } cases[] = {
        {"bold", 6, 2, [](TgkDBRichEdit& e) { e.ToggleStyle(0); }, {6, 8}},
        {"background", 6, 2, [](TgkDBRichEdit& e) { e.SetSelBackground(rtl::clYellow); }, {6, 8}},
        {"cut", 6, 2, [](TgkDBRichEdit& e) { e.CutToClipboard(); }, {6, 8}},
        {"paste", 8, 0,
         [](TgkDBRichEdit& e) {
             ui::Clipboard().SetAsText("pasted");
             e.PasteFromClipboard();
         },
         {8, 8}},
        {"find and replace", 0, 0, [](TgkDBRichEdit& e) { e.FindReplace("ock", "OCK", {}); }, {6, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Handler 0 leaves OnProtectChange empty, 1 refuses and 2 allows. Only 2 may change the
        // saved RTF, and only 1 and 2 record a question.
        for (const int handler : {0, 1, 2}) {  // none, refusing, allowing
            SCOPED_TRACE(handler);
            Load(text);
            // The save taken before the command is the reference; any change to text or format
            // shows up as a different save.
            const std::string before = edit->SaveRtf();
            std::vector<std::pair<int, int>> asked;
            // Cleared in every round so that a handler from an earlier round, which captures that
            // round's locals, is never called again.
            edit->OnProtectChange = nullptr;
            if (handler > 0)
                edit->OnProtectChange = [&](classes::TObject*, int start, int end, bool& allow) {
                    asked.emplace_back(start, end);
                    allow = handler == 2;
                };
            edit->SetSel(c.start, c.length);
            c.command(*edit);
            // Paste with length 0 at 8 still asks about the empty range 8 to 8, since the
            // insertion point lies inside the protected run.
            EXPECT_EQ(edit->SaveRtf() != before, handler == 2) << edit->SaveRtf();
            const std::vector<std::pair<int, int>> expected =
                handler == 0 ? std::vector<std::pair<int, int>>{} : std::vector<std::pair<int, int>>{c.asked};
            EXPECT_EQ(asked, expected);
        }
    }
    // Outside it nothing is asked.
    Load(text);
    // This handler refuses everything, so any question asked would both count and block the
    // change.
    int asks = 0;
    edit->OnProtectChange = [&](classes::TObject*, int, int, bool& allow) {
        ++asks;
        allow = false;
    };
    // Bold on "free" (0 to 4) and a cut of "end" (12 to 15) both lie outside 5-11, so the cut goes
    // through and leaves "free locked ".
    edit->SetSel(0, 4);
    edit->ToggleStyle(0);
    edit->SetSel(12, 3);
    edit->CutToClipboard();
    EXPECT_EQ(edit->PlainTextContent(), "free locked ");
    EXPECT_EQ(asks, 0);
    // Empties the clipboard after the cut so its content does not carry over to later tests.
    ui::Clipboard().Clear();
}

TEST_F(RichEditTest, SetParagraphMapsItsMaskAndRules)
{
    using S = TgkCustomRichEdit::ParagraphSettings;
    // Builds settings with only the given fields set. The mask decides which fields
    // ParagraphChange reads, so fields outside the mask stay unset in its result.
    const auto P = [](unsigned mask, std::string alignment, int rule = 0, int spacing = 0, int after = 0,
                      int before = 0, std::vector<int> tabs = {}, int start = 0, int right = 0, int offset = 0) {
        S s;
        s.mask = mask;
        s.alignment = std::move(alignment);
        s.rule = rule;
        s.spacing = spacing;
        s.spaceAfter = after;
        s.spaceBefore = before;
        s.tabs = std::move(tabs);
        s.startIndent = start;
        s.rightIndent = right;
        s.offset = offset;
        return s;
    };
    // Alignment arrives as the localized caption text, so the mapping is checked against the same
    // texts the paragraph dialog offers.
    const auto& texts = gkshared::gkIntlDefault().RichEdit.ParagraphDialog;
    // The cases show the mapping. A caption matching none of the three known ones gives Center,
    // and mask 0 leaves alignment unset. Rule 1 gives 360 and rule 2 gives 480, both multiples
    // (1.5 and 2 times 240). Rule 4 turns spacing 300 into an exact -300, and rule 0 gives 0
    // whatever the spacing.
    struct Case {
        S settings;
        std::function<void(const ui::TRichParaChange&)> check;
    } const cases[] = {
        {P(1, texts.AlignLeft), [](const auto& c) { EXPECT_EQ(c.alignment, rtf::Alignment::Left); }},
        {P(1, texts.AlignRight), [](const auto& c) { EXPECT_EQ(c.alignment, rtf::Alignment::Right); }},
        {P(1, texts.AlignJustify), [](const auto& c) { EXPECT_EQ(c.alignment, rtf::Alignment::Justify); }},
        {P(1, "anything"), [](const auto& c) { EXPECT_EQ(c.alignment, rtf::Alignment::Center); }},
        {P(0, texts.AlignLeft), [](const auto& c) { EXPECT_FALSE(c.alignment); }},
        {P(1u << 8, "", 1), [](const auto& c) { EXPECT_EQ(c.lineSpacing, 360); EXPECT_TRUE(c.lineMultiple); }},
        {P(1u << 8, "", 2), [](const auto& c) { EXPECT_EQ(c.lineSpacing, 480); EXPECT_TRUE(c.lineMultiple); }},
        {P(1u << 8, "", 4, 300), [](const auto& c) { EXPECT_EQ(c.lineSpacing, -300); EXPECT_FALSE(c.lineMultiple); }},
        {P(1u << 8, "", 0, 999), [](const auto& c) { EXPECT_EQ(c.lineSpacing, 0); }},
        {P((1u << 6) | (1u << 7), "", 0, 0, 120, 240),
         [](const auto& c) { EXPECT_EQ(c.spaceAfter, 120); EXPECT_EQ(c.spaceBefore, 240); }},
        {P((1u << 2) | (1u << 3) | (1u << 4), "", 0, 0, 0, 0, {}, 360, 200, 720),
         [](const auto& c) {
             // Start 360 with offset 720 becomes a hanging indent: the first line sits 720 left of
             // the left indent, which is 360 + 720 = 1080. The right indent passes through as
             // given.
             EXPECT_EQ(c.firstIndent, -720);
             EXPECT_EQ(c.leftIndent, 1080);
             EXPECT_EQ(c.rightIndent, 200);
         }},
        {P(1u << 5, "", 0, 0, 0, 0, std::vector<int>(40, 100)), [](const auto& c) { EXPECT_EQ(c.tabs->size(), 32u); }},
    };
    // The index is the trace because the cases have no names. The last case's forty tabs of 100
    // come back as 32.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        cases[i].check(TgkCustomRichEdit::ParagraphChange(cases[i].settings));
    }
    // Two paragraphs: "one" at 0-2 with its end at 3, then "two" from 4, so position 5 lies in the
    // second paragraph.
    Load("{\\rtf1 one\\par two}");
    // A one-character selection in the first paragraph is enough for SetParagraph to reach that
    // paragraph and no other.
    edit->SetSel(0, 1);
    edit->SetParagraph(P(1, texts.AlignRight));
    EXPECT_EQ(edit->Document().ParagraphFormat(0).alignment, rtf::Alignment::Right);
    EXPECT_EQ(edit->Document().ParagraphFormat(5).alignment, rtf::Alignment::Left);
    // Turning bullets on also sets a first-line indent of -720 on the paragraph; turning them off
    // clears the bullet.
    edit->SetBullet(true);
    EXPECT_TRUE(edit->Document().ParagraphFormat(0).bullet);
    EXPECT_EQ(edit->Document().ParagraphFormat(0).firstIndent, -720);
    edit->SetBullet(false);
    EXPECT_FALSE(edit->Document().ParagraphFormat(0).bullet);
}

TEST_F(RichEditTest, MeasurementTextsReadAndWrite)
{
    struct Case {
        int twips;
        TgkMeasurementUnits units;
        std::string text;
    } const cases[] = {
        {1440, muInches, "1''"}, {720, muInches, "0.5''"}, {1000, muInches, "0.69''"},
        {567, muCentimeters, "1 cm"}, {-1440, muCentimeters, "-2.54 cm"}, {0, muInches, "0''"},
    };
    // Worked values: 1000 twips is 1000 / 1440 = 0.694 inch, shown to two places as "0.69''"; 567
    // twips is about 1.00 cm and shows as "1 cm"; -1440 keeps its sign as "-2.54 cm".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TgkCustomRichEdit::MeasurementText(c.twips, c.units), c.text);
    }
    struct Back {
        std::string text;
        TgkMeasurementUnits units;
        int twips;
    } const backs[] = {
        {"1''", muInches, 1440}, {"0.5 ''", muInches, 720}, {"2.54 cm", muCentimeters, 1440},
        {"1CM", muCentimeters, 566}, {"-1''", muInches, -1440},
    };
    // Reading back, "2.54 cm" gives exactly 1440, while "1CM" gives 566: 1440 / 2.54 = 566.93 is
    // cut to a whole twip, not rounded up. A space before the unit and an upper-case unit are both
    // accepted.
    for (const Back& b : backs) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(TgkCustomRichEdit::MeasurementTwips(b.text, b.units), b.twips);
    }
}

TEST_F(RichEditTest, FindWrapsOnceAndReplaceWalksTheMatches)
{
    // "cat" stands at 0, 8 and 16; "dog" at 4 and 12.
    edit->SetPlainTextContent("cat dog cat dog cat");
    edit->SetSel(8, 0);  // the second "cat"
    // BeginSearch marks the caret as the search's start; FindNext returns false once a wrapped
    // search would reach that start again.
    edit->BeginSearch();
    std::vector<int> found;
    while (edit->FindNext("cat", {})) found.push_back(edit->SelStart());
    // 8 and 16 after the caret, then 0 after wrapping; 8 again would be past the start.
    EXPECT_EQ(found, (std::vector<int>{8, 16, 0}));
    // The end of the matches is reported once, through the dialog service, when the fourth
    // FindNext returns false.
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], gkshared::gkIntlDefault().UserMessages.LocateNoMoreMatches);

    // A new BeginSearch drops the earlier wrap, so the calls below start fresh from 0.
    edit->SetSel(0, 0);
    edit->BeginSearch();
    // FindTextEx returns the match position or -1. With stMatchCase, "DOG" matches nothing in the
    // lower-case text; without it, it finds "dog" at 4.
    EXPECT_EQ(edit->FindTextEx("DOG", 0, {stMatchCase}, -1), -1);
    EXPECT_EQ(edit->FindTextEx("DOG", 0, {}, -1), 4);
    // The last argument bounds the search: -1 reaches the end, while 5 from 5 leaves no room,
    // although "dog" stands at 12.
    EXPECT_EQ(edit->FindTextEx("dog", 5, {}, 5), -1);  // outside the range
    // With true every match is replaced and the count is returned, three here.
    EXPECT_EQ(edit->Replace("cat", "bird", {}, true), 3);
    EXPECT_EQ(edit->PlainTextContent(), "bird dog bird dog bird");
}

TEST_F(RichEditTest, FindReplaceReplacesTheFirstMatchAfterTheCaret)
{
    // Each case gives the caret, the search text, the options, the expected result, the text
    // afterwards and the caret afterwards.
    const struct {
        int caret;
        const char* find;
        TgkSearchTypes types;
        bool found;
        const char* after;
        int caretAfter;
    } cases[] = {
        {0, "cat", {}, true, "bird dog Cat dog", 4},
        {1, "cat", {}, true, "cat dog bird dog", 12},      // after the caret only, letter case ignored
        {1, "cat", {stMatchCase}, false, "cat dog Cat dog", 1},
        {9, "cat", {}, false, "cat dog Cat dog", 9},       // no wrap
        {0, "do", {stWholeWord}, false, "cat dog Cat dog", 0},
    };
    // In "cat dog Cat dog", "Cat" stands at 8. From caret 0 the first "cat" becomes "bird" and the
    // caret ends after it at 4. From caret 1 the match is "Cat", with case ignored, and the caret
    // ends at 8 + 4 = 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.find) + " from " + std::to_string(c.caret));
        edit->SetPlainTextContent("cat dog Cat dog");
        edit->SetSel(c.caret, 0);
        // A failed case leaves the text and the caret unchanged: from 9 nothing matches ahead, and
        // "do" with stWholeWord matches no whole word.
        EXPECT_EQ(edit->FindReplace(c.find, "bird", c.types), c.found);
        EXPECT_EQ(edit->PlainTextContent(), c.after);
        EXPECT_EQ(edit->SelStart(), c.caretAfter);
    }
    // Unlike FindNext above, which reports the end of matches with a message box, FindReplace
    // fails silently.
    EXPECT_TRUE(dialogs.texts.empty()) << "FindReplace shows no message";
}

// The dialogs' own widgets, driven with real key and mouse events.
class SearchDialogDriver {
public:
    // Drives a find or replace dialog by the component names of its controls, using real Qt
    // events.
    explicit SearchDialogDriver(ui::TFindDialog& d) : dialog(d) {}
    QLineEdit* Edit(const char* name) { return qobject_cast<QLineEdit*>(Widget(name)); }
    QWidget* Widget(const char* name)
    {
        // Get<TWinControl> finds the named control on the dialog's window, and WidgetOf gives the
        // Qt widget behind it that QTest needs.
        return ui::qt::WidgetOf(*dialog.Window()->Get<ui::TWinControl>(name));
    }
    // Selecting all before typing makes the keystrokes replace the field's text instead of
    // appending to it.
    void Type(const char* name, const char* text)
    {
        QLineEdit* line = Edit(name);
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    // QTest clicks the middle of the widget when no position is given.
    void Press(const char* button) { QTest::mouseClick(Widget(button), Qt::LeftButton); }
    ui::TFindDialog& dialog;
};

TEST_F(RichEditTest, TheFindAndReplaceDialogsSearchTheControlThroughTheirButtons)
{
    // The form is shown so the dialogs have a real window that takes focus and key events.
    form->Show();
    // With each paragraph end counted as one position, "cat" stands at 4, 12 and 20, and "two" at
    // 8.
    edit->SetPlainTextContent("one cat\r\ntwo cat\r\nred cat");
    // The selection becomes the dialog's text, the search starting at the caret.
    edit->SetSel(4, 3);
    edit->FindDialog();
    // Finder is the control's own find dialog, opened by FindDialog; it is checked to be showing
    // before it is driven.
    ui::TFindDialog& finder = *edit->Finder();
    ASSERT_TRUE(finder.Showing());
    SearchDialogDriver find(finder);
    EXPECT_EQ(find.Edit("FindText")->text(), "cat");
    // isVisibleTo asks about the dialog window itself, so the check holds whether or not the
    // dialog is on screen.
    EXPECT_FALSE(find.Widget("MatchCase")->isVisibleTo(find.Widget("FindText")->window()));
    find.Press("FindNext");
    EXPECT_EQ(edit->SelStart(), 12);  // the next line's cat (paragraph ends count one)
    find.Press("FindNext");
    EXPECT_EQ(edit->SelStart(), 20);
    find.Press("FindNext");  // wraps to the start, but the first cat is before the start
    EXPECT_EQ(edit->SelStart(), 4);
    find.Press("FindNext");  // past the start once wrapped: no more
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], gkshared::gkIntlDefault().UserMessages.LocateNoMoreMatches);
    // A typed text is searched and remembered for the next opening.
    edit->SetSel(0, 0);
    // BeginSearch restarts from caret 0, so Return on "two" finds it at 8.
    edit->BeginSearch();
    find.Type("FindText", "two");
    QTest::keyClick(find.Edit("FindText"), Qt::Key_Return);
    EXPECT_EQ(edit->SelStart(), 8);
    EXPECT_EQ(finder.FindText(), "two");
    // Esc closes the dialog, and FindText keeps "two" for the next opening, as the replace dialog
    // shows.
    QTest::keyClick(find.Edit("FindText"), Qt::Key_Escape);
    EXPECT_FALSE(finder.Showing());

    // A selection spanning lines is not offered: the last search text is.
    edit->SetSel(0, 12);
    // The 12-character selection crosses the first paragraph end, so the replace dialog takes the
    // last search text, "two", instead.
    edit->ReplaceDialog();
    ui::TReplaceDialog& replacer = *edit->Replacer();
    SearchDialogDriver replace(replacer);
    EXPECT_EQ(replace.Edit("FindText")->text(), "two");
    replace.Type("FindText", "cat");
    replace.Type("ReplaceText", "dog");
    // The caret returns to 0 and the search start is reset, so the dialog's FindNext begins at the
    // first "cat".
    edit->SetSel(0, 0);
    edit->BeginSearch();
    replace.Press("FindNext");
    EXPECT_EQ(edit->SelStart(), 4);
    replace.Press("Replace");  // replaces the found cat, selects the next
    EXPECT_EQ(edit->PlainTextContent(), "one dog\r\ntwo cat\r\nred cat");
    EXPECT_EQ(edit->SelStart(), 12);
    // ReplaceAll changes the two remaining cats, and the dialog's options keep frReplaceAll set
    // afterwards.
    replace.Press("ReplaceAll");
    EXPECT_EQ(edit->PlainTextContent(), "one dog\r\ntwo dog\r\nred dog");
    EXPECT_TRUE(replacer.Options().Contains(ui::frReplaceAll));
    replace.Press("Cancel");
    EXPECT_FALSE(replacer.Showing());
}

TEST_F(RichEditTest, PopupShowsWhatTheOptionsAndStateAllow)
{
    // The expected lists use the localized captions, with "-" standing for separators.
    const auto& l = gkshared::gkIntlDefault().RichEdit.PopupMenuLabels;
    // Collects the caption of each visible item, in order, from the control's own list of menu
    // entries.
    const auto visible = [&] {
        std::vector<std::string> shown;
        for (const TgkRichEditMenuItem& item : edit->PopupItems())
            if (item.visible) shown.push_back(item.caption);
        return shown;
    };
    edit->SetPlainTextContent("text");
    EXPECT_EQ(visible(), (std::vector<std::string>{l.EditCaption, "-", l.CutCaption, l.CopyCaption, l.PasteCaption, "-",
                                                   l.FontCaption, l.BulletStyleCaption, l.ParagraphCaption, l.TabsCaption,
                                                   "-", l.FindCaption, l.ReplaceCaption}));
    // DB read-only replaces the Edit caption with View and hides the formatting items and Replace;
    // Cut and Paste stay listed, since only visibility is checked here.
    edit->SetDBReadOnly(true);
    EXPECT_EQ(visible(), (std::vector<std::string>{l.ViewCaption, "-", l.CutCaption, l.CopyCaption, l.PasteCaption, "-",
                                                   l.FindCaption}));
    edit->SetDBReadOnly(false);
    // The options choose the items, so bold and find alone give bold, a separator and find.
    edit->SetPopupOptions({rpoPopupBold, rpoPopupFind});
    EXPECT_EQ(visible(), (std::vector<std::string>{l.BoldCaption, "-", l.FindCaption}));
    edit->SetSel(0, 4);
    // Style 0 is bold, as the SelectionHasStyle(0) check after the menu click shows; the bold
    // item's checked state follows the selection.
    edit->ToggleStyle(0);
    for (const TgkRichEditMenuItem& item : edit->PopupItems()) {
        if (item.option == rpoPopupBold) {
            EXPECT_TRUE(item.checked);
        }
    }
    // The control's own menu shows the same when it pops up, and its items act.
    ui::TPopupMenu* menu = edit->OwnPopupMenu();
    ASSERT_EQ(edit->PopupMenu(), menu);
    // Called directly, as showing the menu would, so the items are current without opening a
    // window.
    menu->OnPopup(menu);
    std::vector<std::string> shown;
    ui::TMenuItem* bold = nullptr;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        ui::TMenuItem* item = menu->Items()->Items(i);
        if (item->Visible()) shown.push_back(item->Caption());
        if (item->Caption() == l.BoldCaption) bold = item;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{l.BoldCaption, "-", l.FindCaption}));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->Checked());
    // Clicking the checked bold item takes bold off the selection.
    bold->Click();
    EXPECT_FALSE(edit->SelectionHasStyle(0));
    // Whatever items this raw option set leaves, any Cut or Copy item must be disabled while
    // nothing is selected.
    edit->SetPopupOptions(TgkRichEditPopupOptions::FromBits(0x7F8F));
    edit->SetSel(0, 0);
    for (const TgkRichEditMenuItem& item : edit->PopupItems()) {
        if (item.option == rpoPopupCut || item.option == rpoPopupCopy) {
            EXPECT_FALSE(item.enabled);
        }
    }
}

TEST_F(RichEditTest, LinksOpenOnlyTheirOwnSchemes)
{
    std::vector<std::string> opened;
    // The opener is set for the whole class, not for one control; the previous one is kept and put
    // back at the end.
    const TgkCustomRichEdit::TOpener previous =
        TgkCustomRichEdit::SetURLOpener([&](const std::string& a) { opened.push_back(a); return true; });
    // With detection on, addresses typed in the text become links.
    edit->SetAutoURLDetect(true);
    edit->SetPlainTextContent("see www.example.com, https://x.org/a?b=1 or javascript:alert(1) and mailto:me@x.org\r\n"
                              "ftp://files.example.com/f.txt file:///etc/passwd");
    struct Case {
        std::string word;
        std::string opens;  // empty: nothing opens
    } const cases[] = {
        {"www.example.com", "http://www.example.com"}, {"https://x.org", "https://x.org/a?b=1"},
        {"javascript", ""}, {"mailto:me", "mailto:me@x.org"}, {"ftp://files", "ftp://files.example.com/f.txt"},
        {"file:///", ""}, {"see", ""},
    };
    const std::string text = edit->PlainTextContent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        opened.clear();
        const std::size_t at = text.find(c.word);
        ASSERT_NE(at, std::string::npos);
        // The document counts CR LF as one position, so a word on the second line sits one
        // position before its index in the string.
        const int position = at > text.find("\r\n") ? static_cast<int>(at) - 1 : static_cast<int>(at);  // CR LF counts one
        // Adding one clicks inside the word; ClickLink returns true only when the opener ran.
        EXPECT_EQ(edit->ClickLink(position + 1), !c.opens.empty());
        EXPECT_EQ(opened, c.opens.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opens});
    }
    // OnURLOpen comes first and may keep the address from opening.
    std::string asked;
    edit->OnURLOpen = [&](classes::TObject*, const std::string& url, bool& openDefault) {
        asked = url;
        openDefault = false;
    };
    opened.clear();
    EXPECT_FALSE(edit->ClickLink(static_cast<int>(text.find("www.")) + 1));
    EXPECT_EQ(asked, "www.example.com");
    EXPECT_TRUE(opened.empty());
    // With detection off, the same position is no link at all, and the handler is no longer there.
    edit->SetAutoURLDetect(false);
    edit->OnURLOpen.Clear();
    EXPECT_FALSE(edit->ClickLink(static_cast<int>(text.find("www.")) + 1));
    // Puts the class-wide opener back for other tests.
    TgkCustomRichEdit::SetURLOpener(previous);
}

// A hyperlink is a link to its field's address, not to the text it shows, where the control
// shows links: OnURLOpen hears the address, the opener gets it; its neighbours are no link.
TEST_F(RichEditTest, AHyperlinkOpensItsFieldsAddressWhereLinksShow)
{
    std::vector<std::string> opened;
    const TgkCustomRichEdit::TOpener previous =
        TgkCustomRichEdit::SetURLOpener([&](const std::string& a) { opened.push_back(a); return true; });
    std::vector<std::string> asked;
    // This handler leaves openDefault alone, so each address it hears goes on to the opener unless
    // its scheme is refused.
    edit->OnURLOpen = [&](classes::TObject*, const std::string& url, bool&) { asked.push_back(url); };
    // In the shown text "Read the site or this.", the field's text "the site" spans 5-12 and
    // "this" spans 17-20.
    edit->StreamIn("{\\rtf1 Read {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}{\\fldrslt the site}} "
                   "or {\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt this}}.}");
    ASSERT_EQ(edit->PlainTextContent(), "Read the site or this.");
    // Before SetAutoURLDetect(true) the control shows no links, so even a field's text does not
    // open.
    EXPECT_FALSE(edit->ClickLink(6));  // links do not show
    edit->SetAutoURLDetect(true);
    EXPECT_TRUE(edit->ClickLink(6));
    EXPECT_TRUE(edit->ClickLink(12));
    EXPECT_FALSE(edit->ClickLink(4));
    EXPECT_FALSE(edit->ClickLink(13));
    EXPECT_FALSE(edit->ClickLink(17));  // a scheme the program does not open
    // The opener ran twice, once per click on "the site"; OnURLOpen was asked three times, so it
    // is asked about the javascript address before that address is refused.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a?b=1", "https://example.org/a?b=1"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"https://example.org/a?b=1", "https://example.org/a?b=1", "javascript:alert(1)"}));
    // Saved, the link goes back as it came.
    EXPECT_NE(edit->SaveRtf().find("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}{\\fldrslt the site}}"),
              std::string::npos) << edit->SaveRtf();
    // Clears the handler and restores the opener so neither outlives this test.
    edit->OnURLOpen.Clear();
    TgkCustomRichEdit::SetURLOpener(previous);
}

TEST_F(RichEditTest, ClipboardCarriesRtfAndTextAndNeverPastesHtml)
{
    // "plain " covers 0-5, the bold "bold" 6-9 and " end" 10-13, so the selection 6+4 is exactly
    // the bold word.
    Load("{\\rtf1 plain {\\b bold} end}");
    edit->SetSel(6, 4);
    edit->CopyToClipboard();
    // Reads the Qt clipboard directly to see which formats the control put there.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("text/rtf"));
    EXPECT_EQ(mime->text().toStdString(), "bold");
    // The caret goes to the end (14), and the paste appends the copied word at 14-17.
    edit->SetSel(edit->Document().Length(), 0);
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->PlainTextContent(), "plain bold endbold");
    edit->SetSel(14, 4);
    EXPECT_TRUE(edit->SelectionHasStyle(0));  // bold came back

    // HTML with plain text beside it: the paste takes the text and leaves out the HTML's bold. The
    // clipboard takes ownership of the QMimeData given to setMimeData.
    auto* html = new QMimeData;
    html->setHtml("<b>loud</b>");
    html->setText("loud");
    QGuiApplication::clipboard()->setMimeData(html);
    edit->SetPlainTextContent("x");
    edit->SetSel(1, 0);
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->PlainTextContent(), "xloud");
    edit->SetSel(1, 4);
    EXPECT_FALSE(edit->SelectionHasStyle(0));

    // With only HTML on the clipboard, nothing there is a format CanPaste accepts.
    auto* onlyHtml = new QMimeData;
    onlyHtml->setHtml("<b>x</b>");
    QGuiApplication::clipboard()->setMimeData(onlyHtml);
    EXPECT_FALSE(edit->CanPaste());
}

TEST_F(RichEditTest, FontDialogShowsTheSelectionsFontAndAppliesTheAnswer)
{
    // The first four characters are Arial, \fs28 (28 half-points, so 14 pt), bold and blue from
    // colour table entry 1; after \b0\cf0 the rest is plain.
    Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}\\f0\\fs28\\b\\cf1 blue bold\\b0\\cf0  plain}");
    // Dialog requests go to `fonts` while `scope` lives.
    TFontAnswer fonts;
    ui::TDialogServiceScope scope(fonts);
    edit->SetSel(0, 4);
    classes::TFont courier;
    courier.SetName("Courier New");
    courier.SetSize(10);
    courier.SetColor(rtl::RGB(0, 0, 255));  // the same colour: left alone
    courier.SetStyle(classes::TFontStyles{classes::fsItalic});
    fonts.answer = &courier;
    ASSERT_TRUE(edit->FontDialog());
    EXPECT_EQ(fonts.given.Name(), "Arial");
    // 14 comes from the 28 half-points in the RTF.
    EXPECT_EQ(fonts.given.Size(), 14);
    EXPECT_TRUE(fonts.given.Style().Contains(classes::fsBold));
    EXPECT_EQ(rtl::ColorToRGB(fonts.given.Color()), rtl::RGB(0, 0, 255));
    const ui::TRichCharState now = edit->Document().CharsAt(0, 4);
    EXPECT_EQ(now.fontName, "Courier New");
    // The answered 10 pt gives 20 half-points; bold is gone because the answer's style holds only
    // italic.
    EXPECT_EQ(now.halfPoints, 20);
    EXPECT_TRUE(now.italic);
    EXPECT_FALSE(now.bold);
    EXPECT_EQ(now.color, 0x0000FFu);
    EXPECT_TRUE(edit->Modified());
    fonts.answer.reset();  // Cancel changes nothing
    edit->SetSel(10, 5);
    // A cancelled dialog must leave the saved RTF exactly as it was.
    const std::string before = edit->SaveRtf();
    EXPECT_FALSE(edit->FontDialog());
    EXPECT_EQ(edit->SaveRtf(), before);
}

TEST_F(RichEditTest, CopyRichTextCopiesFormattingOrPlainTextThroughMemory)
{
    Load("{\\rtf1 {\\b bold} text}");
    // The target gets the form as owner, like the fixture's edit.
    auto* target = new TgkDBRichEdit(form.get());
    target->SetPlainTextContent("old");
    TgkCustomRichEdit::CopyRichText(*edit, *target);
    // In rich mode the copy carries the formatting, so both controls save the same RTF.
    EXPECT_EQ(target->SaveRtf(), edit->SaveRtf());
    // With the source in plain-text mode only the text crosses over, so the target's "bold" loses
    // its bold.
    edit->SetPlainText(true);
    target->SetPlainTextContent("old");
    TgkCustomRichEdit::CopyRichText(*edit, *target);
    EXPECT_EQ(target->PlainTextContent(), "bold text");
    target->SetSel(0, 4);
    EXPECT_FALSE(target->SelectionHasStyle(0));
}

// ---- Stored forms ----------------------------------------------------------------------------

std::string DataValue(const std::string& bytes, std::uint32_t count)
{
    // Builds a stored Data value: a four-byte count, lowest byte first, then the bytes, all
    // written as upper-case hex inside braces. A count of 3 gives the prefix "03000000". The count
    // is taken separately so a test can claim more bytes than it passes.
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) data[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    data += bytes;
    std::string hex;
    static const char* digits = "0123456789ABCDEF";
    // Each byte becomes two hex digits, high nibble first.
    for (const unsigned char c : data) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return "{" + hex + "}";
}

std::string FormText(const std::string& properties)
{
    // Wraps the given property lines in a form text holding one TgkDBRichEdit named notes; the
    // lines must bring their own indentation and line ends.
    return "object F: TForm\n  object notes: TgkDBRichEdit\n" + properties + "  end\nend\n";
}

TEST_F(RichEditTest, StoredFormsKeepTheTextAsRtf)
{
    // This test leaves the fixture's form unused and builds its own source and target forms.
    form.reset();
    ui::TForm source(nullptr);
    auto* e = new TgkDBRichEdit(&source);
    e->SetName("notes");
    e->SetParent(&source);
    // The content has a font table, a bold run and a Unicode escape, so the round trip covers all
    // three.
    e->StreamIn("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 {\\b bold} \\u1055?}");
    e->SetEditWidth(rewPrinterSize);
    // The written text must hold EditWidth, version 2 and the content as Data.
    const std::string written = classes::WriteComponentText(source);
    EXPECT_NE(written.find("EditWidth = rewPrinterSize"), std::string::npos) << written;
    EXPECT_NE(written.find("RichEditVersion = 2"), std::string::npos) << written;
    EXPECT_NE(written.find("Data = {"), std::string::npos) << written;

    ui::TForm target(nullptr);
    // Reading into a fresh form must give back the same RTF, version and EditWidth.
    classes::ReadComponentText(target, written);
    auto* read = dynamic_cast<TgkDBRichEdit*>(target.FindComponent("notes"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->RichEditVersion(), 2);
    EXPECT_EQ(read->SaveRtf(), e->SaveRtf());
    EXPECT_EQ(read->EditWidth(), rewPrinterSize);
}

TEST_F(RichEditTest, StoredFormsWithoutVersionOrWithOddData)
{
    form.reset();
    // Serves as the Data payload, with its exact size as the count.
    const std::string rtfText = "{\\rtf1 {\\b stored}}";
    struct Case {
        std::string properties;
        int version;
        std::string text;
    } const cases[] = {
        // No "RichEditVersion": version 1, and RTF held in the plain lines reads as RTF.
        {"    Lines.Strings = (\n      '{\\rtf1 {\\b old} form}')\n", 1, "old form"},
        {"    Lines.Strings = (\n      'plain line')\n", 1, "plain line"},
        {"    RichEditVersion = 2\n    Data = " + DataValue(rtfText, static_cast<std::uint32_t>(rtfText.size())) + "\n", 2,
         "stored"},
        // Data of length 0 loads nothing.
        {"    RichEditVersion = 2\n    Data = " + DataValue("", 0) + "\n", 2, ""},
        // A bound control ignores stored Data.
        {"    DataField = 'Notes'\n    RichEditVersion = 2\n    Data = " +
             DataValue(rtfText, static_cast<std::uint32_t>(rtfText.size())) + "\n",
         2, ""},
    };
    // Each case reads a form text into a new form and checks the version read and the resulting
    // text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        ui::TForm target(nullptr);
        classes::ReadComponentText(target, FormText(c.properties));
        auto* read = dynamic_cast<TgkDBRichEdit*>(target.FindComponent("notes"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->RichEditVersion(), c.version);
        EXPECT_EQ(read->PlainTextContent(), c.text);
    }
    // A count of more bytes than are present is a read error naming the property.
    ui::TForm target(nullptr);
    try {
        // The count says 1000 bytes while far fewer follow, so the read must fail with an
        // EReadError naming "notes.Data".
        classes::ReadComponentText(target, FormText("    Data = " + DataValue(rtfText, 1000) + "\n"));
        FAIL() << "over-counted Data was read";
    } catch (const classes::EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("notes.Data"), std::string::npos) << e.what();
    }
}

// ---- Bound to a data set ---------------------------------------------------------------------

class DBRichEditTest : public RichEditTest {
protected:
    // A memory data set with a blob "Notes" and a 40-character string "Title". Its three rows hold
    // an RTF blob, a plain-text blob and an empty blob. It is opened last, after the source is
    // linked.
    void SetUp() override
    {
        RichEditTest::SetUp();
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"Notes", db::ftBlob}, {"Title", db::ftString, 40}};
        ds->AddRow({db::TVariant(std::string("{\\rtf1 first {\\b record}}")), db::TVariant(std::string("one"))});
        ds->AddRow({db::TVariant(std::string("plain blob")), db::TVariant(std::string("two"))});
        ds->AddRow({db::TVariant(std::string()), db::TVariant(std::string("three"))});
        source = std::make_unique<db::TDataSource>(nullptr);
        source->SetDataSet(ds.get());
        ds->Open();
    }
    void TearDown() override
    {
        // The form goes first, so the bound control is gone before the source and data set it was
        // given; the base TearDown then restores the dialog service.
        form.reset();
        source.reset();
        ds.reset();
        RichEditTest::TearDown();
    }
    // Sets the source first and the field second; the tests expect the current record's field to
    // load once both are set.
    void Bind(const std::string& field)
    {
        edit->SetDataSource(source.get());
        edit->SetDataField(field);
    }
    // Plays a typed key. KeyPress may refuse it by setting the character to 0; only an accepted
    // character is inserted at the selection, with the caret moved past it and Change called, as
    // the window would do.
    void Press(char c)
    {
        edit->KeyPress(c);
        if (c != 0) {
            edit->Document().ReplaceText(edit->SelStart(), edit->SelLength(), std::string(1, c));
            edit->SetSel(edit->SelStart() + 1, 0);
            edit->Change();
        }
    }
    std::unique_ptr<dbtest::TMemDataSet> ds;
    std::unique_ptr<db::TDataSource> source;
};

TEST_F(DBRichEditTest, ShowsEachRecordsBlobAsRtfOrText)
{
    // The first record holds RTF and shows "first record"; the second holds plain text, shown as
    // it is; the third is empty and gives an empty text with default paragraph settings.
    Bind("Notes");
    EXPECT_EQ(edit->PlainTextContent(), "first record");
    EXPECT_TRUE(edit->MemoLoaded());
    ds->Next();
    EXPECT_EQ(edit->PlainTextContent(), "plain blob");
    ds->Next();
    EXPECT_EQ(edit->PlainTextContent(), "");
    const rtf::ParaFormat p = edit->Document().ParagraphFormat(0);
    EXPECT_EQ(p.alignment, rtf::Alignment::Left);
    EXPECT_FALSE(p.bullet);
}

TEST_F(DBRichEditTest, WithoutAutoDisplayTheLabelShowsUntilEnterOrDoubleClick)
{
    // The label set here is what the placeholder shows in parentheses.
    ds->FieldByName("Notes")->SetDisplayLabel("Notes");
    edit->SetAutoDisplay(false);
    Bind("Notes");
    EXPECT_EQ(edit->PlainTextContent(), "(Notes)");
    EXPECT_FALSE(edit->MemoLoaded());
    // Until the field loads, the control is read-only: a typed 'x' is turned to 0 and the record
    // stays in browse state.
    EXPECT_TRUE(edit->GetReadOnly());
    char x = 'x';
    edit->KeyPress(x);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(ds->State(), db::dsBrowse);
    char enter = '\r';
    // Enter loads the field. Moving to the next record brings the placeholder back, and a double
    // click loads that record too.
    edit->KeyPress(enter);
    EXPECT_EQ(edit->PlainTextContent(), "first record");
    ds->Next();
    EXPECT_EQ(edit->PlainTextContent(), "(Notes)");
    edit->DblClick();
    EXPECT_EQ(edit->PlainTextContent(), "plain blob");
}

// A control bound while hidden (as a grid binds the one it lays over a memo cell) loads its
// field as it shows, and takes keys then; without AutoDisplay it waits for Enter.
TEST_F(DBRichEditTest, AFieldBoundWhileHiddenLoadsAsTheControlShows)
{
    // The form is shown so that SetVisible(true) really shows the control.
    form->Show();
    for (const bool autoDisplay : {true, false}) {
        SCOPED_TRACE(autoDisplay ? "AutoDisplay" : "no AutoDisplay");
        edit->SetVisible(false);
        // Unbinding first means every round binds afresh while the control is hidden.
        edit->SetDataSource(nullptr);
        edit->SetAutoDisplay(autoDisplay);
        Bind("Notes");
        EXPECT_FALSE(edit->MemoLoaded());
        edit->SetVisible(true);
        // Only with AutoDisplay does showing load the field; without it the text stays the
        // placeholder and a typed key is refused.
        EXPECT_EQ(edit->MemoLoaded(), autoDisplay);
        EXPECT_EQ(edit->PlainTextContent() == "first record", autoDisplay) << edit->PlainTextContent();
        char x = 'x';
        edit->KeyPress(x);
        EXPECT_EQ(x, autoDisplay ? 'x' : 0);
        // Cancel ends any edit the key started, so the next round starts in browse state.
        ds->Cancel();
    }
}

// While a field loads, OnProtectChange allows every change (the field's text replaces what
// the control protected); the program's handler is back once it is in.
TEST_F(DBRichEditTest, WhileAFieldLoadsEveryChangeIsAllowed)
{
    // The program's handler refuses everything and counts its calls.
    int asked = 0;
    edit->OnProtectChange = [&](classes::TObject*, int, int, bool& allow) {
        ++asked;
        allow = false;
    };
    std::vector<bool> allowedWhileLoading;
    // OnLoading runs while a field loads; calling OnProtectChange from inside it shows which
    // handler is in force then. Two loads happen: one on binding, one on Next.
    edit->OnLoading = [&](classes::TObject*) {
        bool allow = false;
        edit->OnProtectChange(edit, 0, 1, allow);
        allowedWhileLoading.push_back(allow);
    };
    edit->StreamIn("{\\rtf1 {\\protect locked}}");
    Bind("Notes");
    ds->Next();
    // Both loads allowed the change, and the program's refusing handler was never called.
    EXPECT_EQ(allowedWhileLoading, (std::vector<bool>{true, true}));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(edit->PlainTextContent(), "plain blob");
    // After loading, the program's handler is back: it refuses and its count rises to 1.
    bool allow = true;
    edit->OnProtectChange(edit, 0, 1, allow);
    EXPECT_FALSE(allow);
    EXPECT_EQ(asked, 1);
}

TEST_F(DBRichEditTest, EditingWritesRtfToABlobAndTextToAString)
{
    Bind("Notes");
    edit->SetSel(0, 0);
    // Typing at 0 puts the record into edit state. DoExit hands the control's content to the
    // field, and Post stores it.
    Press('A');
    EXPECT_EQ(ds->State(), db::dsEdit);
    edit->DoExit();
    ds->Post();
    const std::string stored = ds->FieldByName("Notes")->AsString();
    // The blob field receives RTF, not plain text.
    EXPECT_TRUE(rtf::IsRtf(stored)) << stored;
    EXPECT_EQ(rtf::ReadRtf(stored).PlainText(), "Afirst record");

    // Rebinding to the string field shows "one"; a '!' typed after it is stored as plain text
    // "one!".
    edit->SetDataField("Title");
    EXPECT_EQ(edit->PlainTextContent(), "one");
    edit->SetSel(3, 0);
    Press('!');
    edit->DoExit();
    ds->Post();
    EXPECT_EQ(ds->FieldByName("Title")->AsString(), "one!");
}

// Shown, the window's own document changes with every record: that change is no edit of the
// user's, so the record stays unedited, and the window follows each record (and each field the
// control is bound to in turn).
TEST_F(DBRichEditTest, AShownEditFollowsTheRecordsOfAStringFieldWithoutEditingThem)
{
    // Gives the control a size and shows the form so its window exists and its document changes
    // with every record.
    edit->SetBounds(0, 0, 300, 120);
    form->Show();
    struct Case {
        const char* name;
        std::vector<std::string> fields;  // bound in this order
    } const cases[] = {
        {"string field", {"Title"}},
        {"memo, then string field", {"Notes", "Title"}},
    };
    // Each case starts on the first record and binds its fields in order; the second case shows
    // that after a move from memo to string field the control follows the string field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ds->First();
        for (const std::string& field : c.fields) Bind(field);
        // For each record the text must equal the title while the data set stays in browse state
        // and the control unmodified.
        for (const char* title : {"one", "two", "three"}) {
            EXPECT_EQ(edit->PlainTextContent(), title);
            EXPECT_EQ(ds->State(), db::dsBrowse);
            EXPECT_FALSE(edit->Modified());
            ds->Next();
        }
        // Going back to the first record shows "one" again, still without an edit.
        ds->First();
        EXPECT_EQ(edit->PlainTextContent(), "one");
        EXPECT_EQ(ds->State(), db::dsBrowse);
    }
}

// The program may replace the whole text while the window reports a key's change: the window
// goes on with the text and caret it was given.
TEST_F(RichEditTest, TheTextReplacedWhileTheWindowReportsAChangeIsShown)
{
    edit->SetBounds(0, 0, 300, 120);
    form->Show();
    // The Qt widget behind the control; the QTextEdit is either a child of it or the widget
    // itself.
    QWidget* window = ui::qt::WidgetOf(*edit);
    ASSERT_NE(window, nullptr);
    auto* text = window->findChild<QTextEdit*>();
    if (text == nullptr) text = qobject_cast<QTextEdit*>(window);
    ASSERT_NE(text, nullptr);
    // Focus is needed for the key clicks to reach the text widget.
    text->setFocus();
    bool replacing = false;
    edit->OnChange = [&](classes::TObject*) {
        // std::exchange raises the flag and returns its old value. The SetPlainTextContent below
        // fires OnChange again, and that nested call returns at once.
        if (std::exchange(replacing, true)) return;
        std::string upper = edit->PlainTextContent();
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        edit->SetPlainTextContent(upper + "!");
        edit->SetSel(static_cast<int>(upper.size()), 0);
        replacing = false;
    };
    // Worked: "a" becomes "A!" with the caret at 1; "b" typed at 1 makes "Ab!", which becomes
    // "AB!" + "!" = "AB!!" with the caret at 3. Both the control and the Qt widget must show it.
    QTest::keyClicks(text, "ab");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->PlainTextContent(), "AB!!");
    EXPECT_EQ(text->toPlainText(), "AB!!");
}

TEST_F(DBRichEditTest, AnEditsRememberedTextIsForgottenWhenTheEditEnds)
{
    // A fourth row whose blob equals the first row's.
    ds->AddRow({db::TVariant(std::string("{\\rtf1 first {\\b record}}")), db::TVariant(std::string("four"))});
    Bind("Notes");
    Press('x');  // remembers "first record"'s blob
    ds->Cancel();
    ds->Last();  // another record with the very same blob
    // Empties the text while on the last record. First and then Last must load the blob again,
    // although it equals the blob remembered during the cancelled edit.
    edit->Lines()->Clear();
    ds->First();
    ds->Last();
    EXPECT_EQ(edit->PlainTextContent(), "first record");
}

TEST_F(DBRichEditTest, PaintsACopyOfTheCurrentRecordIntoACell)
{
    // A fourth record with red, bold, 14 pt text, so its pixels are easy to tell apart.
    ds->AddRow({db::TVariant(std::string("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1\\b\\fs28 WWWWWWWWW}")),
                db::TVariant(std::string("four"))});
    Bind("Notes");
    ds->Last();
    ui::TBitmap cellImage;
    // A white 300 by 60 canvas; the cell spans 40-160 across and 10-40 down.
    cellImage.SetSize(300, 60);
    ui::TCanvas& canvas = *cellImage.Canvas();
    canvas.Brush()->SetColor(rtl::clWhite);
    canvas.FillRect(ui::TRect{0, 0, 300, 60});
    const ui::TRect cell{40, 10, 160, 40};
    // Paints the current record's content into the cell of another canvas, not into the control's
    // window.
    edit->PaintCopy(canvas, cell);
    int inside = 0, outside = 0;
    // Counts strongly red pixels inside and outside the cell; any red outside means the painting
    // was not cut at the cell.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const rtl::TColor c = cellImage.Pixel(x, y);
            const bool red = rtl::GetRValue(c) > 200 && rtl::GetGValue(c) < 80 && rtl::GetBValue(c) < 80;
            if (!red) continue;
            const bool in = x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom;
            ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 100);  // the record's red text, bold
    EXPECT_EQ(outside, 0);   // cut at the cell
    // Another record paints its own text: the plain blob has no red.
    ds->First();
    // Moves to the second record, whose plain blob must paint dark text with no red.
    ds->Next();
    canvas.FillRect(ui::TRect{0, 0, 300, 60});
    edit->PaintCopy(canvas, cell);
    int red = 0, dark = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
        for (int x = cell.Left; x < cell.Right; ++x) {
            const rtl::TColor c = cellImage.Pixel(x, y);
            red += rtl::GetRValue(c) > 200 && rtl::GetGValue(c) < 80 ? 1 : 0;
            dark += rtl::GetRValue(c) < 100 && rtl::GetGValue(c) < 100 && rtl::GetBValue(c) < 100 ? 1 : 0;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(dark, 20);
}

// A grid that records the keys handed to it.
class TKeyGrid : public ui::TCustomGrid {
public:
    using TCustomGrid::TCustomGrid;
    // Keys in the order the grid received them.
    std::vector<ui::TKey> keys;
    void KeyDown(ui::TKey& key, ui::TShiftState shift) override
    {
        // Records the key and then passes it on to the grid's own handling.
        keys.push_back(key);
        TCustomGrid::KeyDown(key, shift);
    }
};

TEST_F(DBRichEditTest, InsideAGridNavigationKeysGoToTheGrid)
{
    auto* grid = new TKeyGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 300, 200);
    // The edit sits inside the grid, as when the grid lays it over a cell.
    edit->SetParent(grid);
    Bind("Notes");
    form->Show();  // the grid takes the key only when it can take the focus
    // Each case gives a key, the shift state, and whether it goes to the grid. A key that goes is
    // set to 0 in the edit, and the grid records exactly that key.
    struct Case {
        ui::TKey key;
        ui::TShiftState shift;
        bool toGrid;
    } const cases[] = {
        {ui::VK_DOWN, {}, true},          {ui::VK_UP, {}, true},           {ui::VK_NEXT, {}, true},
        {ui::VK_PRIOR, {}, true},         {ui::VK_HOME, {ui::ssCtrl}, true}, {ui::VK_END, {ui::ssCtrl}, true},
        {ui::VK_ESCAPE, {}, true},        {ui::VK_DOWN, {ui::ssAlt}, false}, {ui::VK_HOME, {}, false},
        {ui::VK_LEFT, {}, false},         {ui::VK_RIGHT, {}, false},       {ui::VK_UP, {ui::ssAlt}, false},
        {ui::VK_END, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        grid->keys.clear();
        ui::TKey key = c.key;
        edit->KeyDown(key, c.shift);
        EXPECT_EQ(key == 0, c.toGrid);
        EXPECT_EQ(grid->keys, c.toGrid ? std::vector<ui::TKey>{c.key} : std::vector<ui::TKey>{});
    }
    // A changed text keeps Esc for the edit itself (it cancels the change there).
    edit->SetModified(true);
    ui::TKey escape = ui::VK_ESCAPE;
    edit->KeyDown(escape, {});
    EXPECT_EQ(escape, ui::VK_ESCAPE);
}

// The keys that change the text put the record into edit state; paste with nothing to paste
// and Enter without WantReturns are dropped.
TEST_F(DBRichEditTest, KeysThatChangeTheTextEditTheRecord)
{
    Bind("Notes");
    // Each case sets the clipboard and WantReturns, presses a key at caret 3, and checks whether
    // the record went into edit state and whether the key was set to 0.
    struct Case {
        const char* name;
        ui::TKey key;
        ui::TShiftState shift;
        bool somethingToPaste;
        bool wantReturns;
        bool edits;
        bool dropped;
    } const cases[] = {
        {"Delete", ui::VK_DELETE, {}, true, true, true, false},
        {"Backspace", ui::VK_BACK, {}, true, true, true, false},
        {"Ctrl+X", 'X', {ui::ssCtrl}, true, true, true, false},
        {"X", 'X', {}, true, true, false, false},
        {"Shift+Insert", ui::VK_INSERT, {ui::ssShift}, true, true, true, false},
        {"Ctrl+V", 'V', {ui::ssCtrl}, true, true, true, false},
        {"Ctrl+V, empty clipboard", 'V', {ui::ssCtrl}, false, true, false, true},
        {"Shift+Insert, empty clipboard", ui::VK_INSERT, {ui::ssShift}, false, true, false, true},
        {"Insert", ui::VK_INSERT, {}, true, true, false, false},
        {"Enter", ui::VK_RETURN, {}, true, true, true, false},
        {"Enter without WantReturns", ui::VK_RETURN, {}, true, false, false, true},
        {"Left", ui::VK_LEFT, {}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the clipboard, since paste keys count as editing only when there is
        // something to paste.
        if (c.somethingToPaste)
            ui::Clipboard().SetAsText("pasted");
        else
            ui::Clipboard().Clear();
        edit->SetWantReturns(c.wantReturns);
        edit->SetSel(3, 0);
        ui::TKey key = c.key;
        edit->KeyDown(key, c.shift);
        EXPECT_EQ(ds->State() == db::dsEdit, c.edits);
        EXPECT_EQ(key == 0, c.dropped);
        if (c.key == ui::VK_RETURN && c.dropped) {
            EXPECT_EQ(edit->SelStart(), 0);
        }
        // Cancel returns the record to browse state before the next case.
        ds->Cancel();
    }
    // A field not loaded yet is not edited by a key.
    edit->SetAutoDisplay(false);
    ds->Next();
    ASSERT_FALSE(edit->MemoLoaded());
    ui::TKey del = ui::VK_DELETE;
    edit->KeyDown(del, {});
    EXPECT_EQ(ds->State(), db::dsBrowse);
}

TEST_F(DBRichEditTest, AMissingFieldIsEmptyAndReadOnlyAndRefusedKeysBeep)
{
    int beeps = 0;
    // SetBeepHandler returns the handler it replaces, which is restored at the end.
    const auto previous = ui::SetBeepHandler([&] { ++beeps; });
    {
        // The capture collects log lines while it is in scope; exactly one line must come from the
        // refused field name.
        rtl::TLogCapture log;  // the refused name is logged
        Bind("NoSuchField");
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_EQ(edit->PlainTextContent(), "");
    // The control for a missing field is empty and read-only; a typed key is turned to 0 and beeps
    // once.
    EXPECT_TRUE(edit->GetReadOnly());
    char c = 'q';
    edit->KeyPress(c);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(beeps, 1);
    ui::SetBeepHandler(previous);
}


// The rectangle the text is placed in, as the document's margins.
TEST_F(RichEditTest, TheEditRectangleFollowsGutterAndGridAndIgnoresPrinterSize)
{
    // No printer installed: the window system's PDF printer would count as one.
    struct TNoPrinters : ui::IPrinterBackend {
        // A printer backend that reports no printers, so rewPrinterSize has no printer to size by.
        std::vector<std::string> PrinterNames() override { return {}; }
        int DefaultPrinter() override { return -1; }
        ui::TPrinterMetrics Metrics(const ui::TPrinterSetup&) override { return {}; }
        std::unique_ptr<ui::IPrintJob> BeginDoc(const ui::TPrinterSetup&) override { return nullptr; }
    } none;
    // Installs the empty backend for this test only.
    ui::TPrinterBackendScope noPrinters(&none);
    auto* grid = new TKeyGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 300, 200);
    // Each case gives the parent kind, the border, the gutter, the edit width and the expected
    // text rectangle for a 200 by 100 control.
    const struct {
        bool inGrid;
        ui::TFormBorderStyle border;
        int gutter;
        TgkRichEditWidth width;
        ui::TRect rect;
    } cases[] = {
        {false, ui::bsSingle, 3, rewWindowSize, {1, 2, 198, 98}},
        {false, ui::bsSingle, 12, rewWindowSize, {10, 2, 198, 98}},
        {true, ui::bsNone, 3, rewWindowSize, {2, 1, 198, 100}},
        // A grid's text place is a borderless control's: with a border it is placed as elsewhere.
        {true, ui::bsSingle, 3, rewWindowSize, {1, 2, 198, 98}},
        // No printer: printer-size editing places the text as the window's size does.
        {false, ui::bsSingle, 3, rewPrinterSize, {1, 2, 198, 98}},
        {true, ui::bsNone, 0, rewPrinterSize, {-1, 1, 198, 100}},
    };
    edit->StreamIn("{\\rtf1 some text}");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inGrid) + " gutter " + std::to_string(c.gutter));
        edit->SetParent(c.inGrid ? static_cast<ui::TWinControl*>(grid) : form.get());
        edit->SetBorderStyle(c.border);
        edit->SetBounds(0, 0, 200, 100);
        edit->SetGutterWidth(c.gutter);
        edit->SetEditWidth(c.width);
        // With no printer, printer-size editing stays off in every case, including those asking
        // for rewPrinterSize.
        EXPECT_FALSE(edit->PrinterSizeEditing());
        const ui::TRect r = edit->EditRect();
        EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}),
                  (std::array{c.rect.Left, c.rect.Top, c.rect.Right, c.rect.Bottom}));
        // The root frame's margins must match the rectangle: the left one clamped at 0 (the -1
        // case gives 0), the top one as is, the right one 200 - 198 = 2, and the bottom one 100
        // minus the rectangle's bottom.
        auto& doc = dynamic_cast<ui::qt::TQtRichDocument&>(edit->Document()).Document();
        const QTextFrameFormat f = doc.rootFrame()->frameFormat();
        EXPECT_EQ((std::array{f.leftMargin(), f.topMargin(), f.rightMargin(), f.bottomMargin()}),
                  (std::array<qreal, 4>{qreal(std::max(c.rect.Left, 0)), qreal(c.rect.Top), 2.0,
                                        qreal(100 - c.rect.Bottom)}));
        // Placing the text is no edit the user could undo.
        EXPECT_FALSE(edit->Document().CanUndo());
    }
    // A new text keeps its place.
    edit->StreamIn("{\\rtf1 other}");
    auto& doc = dynamic_cast<ui::qt::TQtRichDocument&>(edit->Document()).Document();
    // The last case put the top at 1, and a newly streamed text keeps it.
    EXPECT_EQ(doc.rootFrame()->frameFormat().topMargin(), 1.0);
}

// With a frame the text lies inside the frame's margins, the gutter added; a transparent
// window (unfocused) starts it one pixel higher. Inside a grid the frame counts as off.
TEST_F(RichEditTest, TheEditRectangleFollowsTheFrame)
{
    auto* grid = new TKeyGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 300, 200);
    auto* other = new ui::TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 250, 100, 20);
    // The other edit takes the first focus, so the rich edit starts unfocused.
    other->SetTabOrder(0);  // the window's first focus
    form->SetBounds(0, 0, 400, 300);
    form->Show();
    const struct {
        const char* what;
        bool frame;
        TgkEditFocusStyle style;
        TgkEditFrameEnabledSet borders;
        bool transparent;
        bool inGrid;
        ui::TRect rect;
    } cases[] = {
        {"no frame", false, efsFrameBox, {efLeftBorder, efTopBorder, efRightBorder, efBottomBorder}, false, false, {1, 2, 198, 98}},
        {"box", true, efsFrameBox, {efLeftBorder, efTopBorder, efRightBorder, efBottomBorder}, false, false, {3, 2, 197, 98}},
        {"box without right", true, efsFrameBox, {efLeftBorder, efBottomBorder}, false, false, {3, 2, 198, 98}},
        {"sunken", true, efsFrameSunken, {efLeftBorder, efTopBorder, efRightBorder, efBottomBorder}, false, false, {4, 3, 196, 98}},
        {"raised without left", true, efsFrameRaised, {efTopBorder}, false, false, {2, 3, 196, 98}},
        {"transparent box", true, efsFrameBox, {efLeftBorder, efTopBorder, efRightBorder, efBottomBorder}, true, false, {3, 1, 197, 98}},
        {"transparent sunken", true, efsFrameSunken, {efLeftBorder}, true, false, {4, 2, 196, 98}},
        {"in a grid", true, efsFrameSunken, {efLeftBorder}, true, true, {2, 1, 198, 100}},
    };
    edit->StreamIn("{\\rtf1 some text}");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetParent(c.inGrid ? static_cast<ui::TWinControl*>(grid) : form.get());
        edit->SetBorderStyle(c.inGrid ? ui::bsNone : ui::bsSingle);  // as a grid places it
        TgkEditFrame& frame = *edit->Frame();
        frame.SetEnabled(c.frame);
        frame.SetFocusStyle(c.style);
        frame.SetFocusBorders(c.borders);
        frame.SetTransparent(c.transparent);
        // CreateTransparent is set along with Transparent, so the window is made transparent too.
        frame.CreateTransparent = c.transparent;
        // Two sizes in a row make the control place its text even when it already had 200 by 100
        // from the previous case.
        edit->SetBounds(0, 0, 150, 100);  // a new size places the text for the new frame
        edit->SetBounds(0, 0, 200, 100);
        // A transparent control outside a grid is checked focused and then unfocused, ending
        // unfocused for the check below.
        if (c.transparent && !c.inGrid) {
            // Entered, the window is opaque and the text a pixel lower; left, it is back.
            edit->SetFocus();
            EXPECT_EQ(edit->EditRect().Top, c.rect.Top + 1);
            other->SetFocus();
        }
        const ui::TRect r = edit->EditRect();
        EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}),
                  (std::array{c.rect.Left, c.rect.Top, c.rect.Right, c.rect.Bottom}));
        auto& doc = dynamic_cast<ui::qt::TQtRichDocument&>(edit->Document()).Document();
        // The document counts from inside the frame's ring, where the window's text area starts.
        const int ring = edit->FrameRingWidth();
        const auto inside = [ring](int v) { return qreal(std::max(v - ring, 0)); };
        const QTextFrameFormat f = doc.rootFrame()->frameFormat();
        EXPECT_EQ((std::array{f.leftMargin(), f.topMargin(), f.rightMargin(), f.bottomMargin()}),
                  (std::array<qreal, 4>{inside(c.rect.Left), inside(c.rect.Top), inside(200 - c.rect.Right),
                                        inside(100 - c.rect.Bottom)}));
    }
}

// A frame setting set by name (as a stored form or the designer sets it) places the text at
// once, without a resize, and the window shows the new frame on its next paint; Transparent
// set again to its value places the text again too.
TEST_F(RichEditTest, AFrameSettingTakesEffectAtOnce)
{
    auto* other = new ui::TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 250, 100, 20);
    other->SetTabOrder(0);  // the window's first focus
    form->SetBounds(0, 0, 400, 300);
    form->Show();
    edit->SetBounds(0, 0, 200, 100);
    edit->SetColor(rtl::clYellow);
    edit->StreamIn("{\rtf1 some text}");
    using V = classes::TPropValue;
    // Turns a border set into the raw set bits that SetPropValue takes.
    const auto sides = [](TgkEditFrameEnabledSet s) { return V(classes::TSetBits{s.Bits()}); };
    // Expected pixel colours, converted to RGB so they compare with the colours read from the
    // grabbed image.
    const rtl::TColor line = rtl::ColorToRGB(rtl::clWindowFrame);
    const rtl::TColor shadow = rtl::ColorToRGB(rtl::clBtnShadow);
    const rtl::TColor yellow = rtl::ColorToRGB(rtl::clYellow);
    // Each step changes one setting of the frame left by the step before; the colours are
    // those of the unfocused control's top-left pixel and the middle of its bottom row.
    const struct {
        const char* property;
        V value;
        ui::TRect rect;
        rtl::TColor topLeft, bottom;
    } steps[] = {
        {"Frame.Enabled", V(true), {3, 2, 197, 98}, yellow, line},
        {"Frame.FocusStyle", V(std::int64_t{efsFrameSunken}), {4, 3, 196, 98}, yellow, line},
        {"Frame.FocusBorders", sides({efTopBorder}), {2, 3, 196, 98}, yellow, line},
        {"Frame.FocusStyle", V(std::int64_t{efsFrameBox}), {3, 2, 198, 98}, yellow, line},
        {"Frame.NonFocusBorders", sides({efLeftBorder, efTopBorder}), {3, 2, 198, 98}, line, yellow},
        {"Frame.NonFocusStyle", V(std::int64_t{efsFrameSunken}), {3, 2, 198, 98}, shadow, yellow},
        {"Frame.NonFocusTextOffsetX", V(std::int64_t{4}), {3, 2, 198, 98}, shadow, yellow},
        {"Frame.Transparent", V(true), {3, 1, 198, 98}, shadow, yellow},
        {"Frame.Transparent", V(true), {3, 1, 198, 98}, shadow, yellow},
        {"Frame.Transparent", V(false), {3, 2, 198, 98}, shadow, yellow},
        {"Frame.Enabled", V(false), {1, 2, 198, 98}, rtl::clNone, rtl::clNone},
    };
    QWidget* window = ui::qt::WidgetOf(*edit);
    ASSERT_NE(window, nullptr);
    auto& doc = dynamic_cast<ui::qt::TQtRichDocument&>(edit->Document()).Document();
    int step = 0;
    // The steps build on each other; the trace shows the step's number and property.
    for (const auto& c : steps) {
        SCOPED_TRACE(std::to_string(step++) + " " + c.property);
        // A margin placed by hand shows whether the change placed the text anew.
        edit->Document().SetMargins(40, 40, 40, 40);
        // Sets the property by name, the way a stored form or the designer does.
        ASSERT_TRUE(classes::SetPropValue(*edit, c.property, c.value));
        const ui::TRect r = edit->EditRect();
        EXPECT_EQ((std::array{r.Left, r.Top, r.Right, r.Bottom}),
                  (std::array{c.rect.Left, c.rect.Top, c.rect.Right, c.rect.Bottom}));
        // The document counts from inside the frame's ring, where the window's text area starts.
        const int ring = edit->FrameRingWidth();
        const auto inside = [ring](int v) { return qreal(std::max(v - ring, 0)); };
        const QTextFrameFormat f = doc.rootFrame()->frameFormat();
        EXPECT_EQ((std::array{f.leftMargin(), f.topMargin(), f.rightMargin(), f.bottomMargin()}),
                  (std::array<qreal, 4>{inside(c.rect.Left), inside(c.rect.Top), inside(200 - c.rect.Right),
                                        inside(100 - c.rect.Bottom)}));
        // The steps whose expected colours are clNone are those with the frame disabled, where the
        // window draws no frame over its content.
        EXPECT_EQ(edit->PaintsOver(), c.topLeft != rtl::clNone);
        if (c.topLeft == rtl::clNone) continue;
        // grab renders the widget; (0,0) is its top-left pixel, and (100,99) lies in the middle of
        // its bottom row.
        const QImage shot = window->grab().toImage();
        EXPECT_EQ(ui::qt::FromQColor(shot.pixelColor(0, 0)), c.topLeft);
        EXPECT_EQ(ui::qt::FromQColor(shot.pixelColor(100, 99)), c.bottom);
    }
}

// The window draws the focused frame while the control has the focus, the unfocused one
// after it left; inside a grid no frame is drawn and the text is placed as without one.
TEST_F(RichEditTest, TheFrameFollowsTheFocusAndIsOffInsideAGrid)
{
    auto* other = new ui::TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 250, 100, 20);
    other->SetTabOrder(0);  // the window's first focus
    auto* grid = new TKeyGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(220, 0, 170, 200);
    form->SetBounds(0, 0, 400, 300);
    form->Show();
    edit->SetBounds(0, 0, 200, 100);
    edit->SetColor(rtl::clYellow);
    edit->Frame()->SetEnabled(true);
    const rtl::TColor line = rtl::ColorToRGB(rtl::clWindowFrame);
    const rtl::TColor yellow = rtl::ColorToRGB(rtl::clYellow);
    // Reads three pixels: the top-left corner, the middle of the right edge and the middle of the
    // bottom row.
    const auto pixels = [&] {
        const QImage shot = ui::qt::WidgetOf(*edit)->grab().toImage();
        return std::array{ui::qt::FromQColor(shot.pixelColor(0, 0)), ui::qt::FromQColor(shot.pixelColor(199, 50)),
                          ui::qt::FromQColor(shot.pixelColor(100, 99))};
    };
    // Unfocused, only the bottom line shows and the rest is the control's yellow; focused, all
    // three pixels are the frame colour.
    EXPECT_EQ(pixels(), (std::array{yellow, yellow, line}));
    edit->SetFocus();
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(pixels(), (std::array{line, line, line}));
    other->SetFocus();
    EXPECT_EQ(pixels(), (std::array{yellow, yellow, line}));

    // Inside a grid the ring is 0, nothing is drawn over the content, and the text starts at 1.
    edit->SetParent(grid);
    edit->SetBorderStyle(ui::bsNone);  // as a grid places it
    edit->SetBounds(0, 0, 150, 100);
    EXPECT_EQ(edit->FrameRingWidth(), 0);
    EXPECT_FALSE(edit->PaintsOver());
    EXPECT_EQ(edit->EditRect().Top, 1);
    const QImage shot = ui::qt::WidgetOf(*edit)->grab().toImage();
    EXPECT_NE(ui::qt::FromQColor(shot.pixelColor(75, 99)), line);
    // Flat in the cell: no frame and no edge, the control's colour to its corner.
    EXPECT_EQ(ui::qt::FromQColor(shot.pixelColor(0, 0)), yellow);
}

// An enabled frame's NonFocusColor is the background while the control is unfocused, from
// the window's making on; entering gives Color back. Never transparent, never in a grid.
TEST_F(RichEditTest, TheNonFocusColorShowsWhileUnfocused)
{
    // Each case gives the frame settings and the colour the control must report and show while
    // unfocused.
    const rtl::TColor aqua = rtl::clAqua, yellow = rtl::clYellow;
    const struct {
        const char* name;
        bool enabled, transparent, inGrid;
        rtl::TColor nonFocus, unfocused;
    } cases[] = {
        {"shown", true, false, false, aqua, aqua},
        {"frame off", false, false, false, aqua, yellow},
        {"no colour", true, false, false, rtl::clNone, yellow},
        {"transparent", true, true, false, aqua, yellow},
        {"in a grid", true, false, true, aqua, yellow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host per case, so each case sees the colour from the making of the window on.
        ui::TForm host(nullptr);
        host.SetBounds(0, 0, 400, 300);
        auto* other = new ui::TEdit(&host);
        other->SetParent(&host);
        other->SetBounds(0, 250, 100, 20);
        auto* grid = new TKeyGrid(&host);
        grid->SetParent(&host);
        grid->SetBounds(220, 0, 170, 200);
        auto* e = new TgkDBRichEdit(&host);
        e->SetParent(c.inGrid ? static_cast<ui::TWinControl*>(grid) : &host);
        e->SetBounds(0, 0, 150, 100);
        e->SetColor(yellow);
        e->Frame()->SetEnabled(c.enabled);
        e->Frame()->SetTransparent(c.transparent);
        e->Frame()->NonFocusColor = c.nonFocus;
        host.Show();
        const auto window = [&] {
            // Reads the background from the Qt text widget's palette, or gives clNone if the
            // widget is not a QTextEdit.
            auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*e));
            return text == nullptr ? rtl::clNone : ui::qt::FromQColor(text->palette().color(QPalette::Base));
        };
        // While unfocused, Color reports the colour in force; entering gives yellow back, and
        // leaving restores the unfocused colour.
        EXPECT_EQ(e->Color(), c.unfocused);
        EXPECT_EQ(window(), rtl::ColorToRGB(c.unfocused));
        e->SetFocus();
        ASSERT_TRUE(e->Focused());
        EXPECT_EQ(e->Color(), yellow);
        EXPECT_EQ(window(), rtl::ColorToRGB(yellow));
        other->SetFocus();
        EXPECT_EQ(e->Color(), c.unfocused);
    }
}

// A panel that counts its layouts.
class TLayoutCountingPanel : public ui::TPanel {
public:
    using TPanel::TPanel;
    // Each call to AlignRect is counted as one layout of the panel.
    ui::TRect AlignRect() const override
    {
        ++layouts;
        return TPanel::AlignRect();
    }
    // Mutable because AlignRect is const.
    mutable int layouts = 0;
};

// Shown inside a visible parent that has no width or no height yet, the control asks the
// parent to lay it out again, unless switch 2 is set; with room, or while the parent stays
// hidden, nothing is asked.
TEST_F(RichEditTest, ShownInsideAParentWithoutRoomItHasTheParentLayItOutUnlessSwitchTwo)
{
    const struct {
        const char* name;
        int width, height;
        bool parentVisible;
        bool switch2;
        bool laidOut;
    } cases[] = {
        {"no width", 0, 80, true, false, true},
        {"no height", 200, 0, true, false, true},
        {"no width, switch 2", 0, 80, true, true, false},
        {"room", 200, 80, true, false, false},
        {"a hidden parent", 0, 80, false, false, false},
    };
    form->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each case; the edit moves back to the form before the panel is deleted,
        // so it never keeps a deleted parent.
        auto* panel = new TLayoutCountingPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(0, 0, c.width, c.height);
        panel->SetVisible(c.parentVisible);
        // The edit is hidden before it changes parent, so the SetVisible(true) below is the
        // showing under test.
        edit->SetVisible(false);
        edit->SetParent(panel);
        edit->Switches()[2] = c.switch2;
        // The count is reset just before showing, so only what the showing asks for is counted.
        panel->layouts = 0;
        edit->SetVisible(true);
        EXPECT_EQ(panel->layouts > 0, c.laidOut);
        edit->SetParent(form.get());
        delete panel;
    }
}

// Version 1, or switch 1, has no background colours and no paragraph spacing.
TEST_F(RichEditTest, VersionOneOrSwitchOneDropsBackgroundsAndSpacing)
{
    // Seven switches, of which switch 5 holds an integer; switches 1 and 2 are set as booleans in
    // these tests.
    ASSERT_EQ(edit->Switches().size(), 7u);
    EXPECT_EQ(edit->Switches()[5].Type(), db::TVarType::Integer);
    const struct {
        int version;
        bool switch1;
        bool version1;
    } cases[] = {{2, false, false}, {1, false, true}, {2, true, true}, {1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.switch1 ? " with switch 1" : ""));
        // Version 1 or switch 1, alone or together, makes the control act as version 1; only
        // version 2 without switch 1 does not.
        edit->SetRichEditVersion(c.version);
        edit->Switches()[1] = c.switch1;
        EXPECT_EQ(edit->ActsAsVersion1(), c.version1);
        edit->SetPlainTextContent("some text");
        edit->SetSel(0, 4);
        edit->SetSelBackground(rtl::clRed);
        // Acting as version 1, the control ignores the background, and the selection reports
        // white.
        EXPECT_EQ(edit->SelBackground(), c.version1 ? rtl::clWhite : rtl::clRed);
        TgkCustomRichEdit::ParagraphSettings s;
        // The mask lets through the right indent and both spacings; the right indent always holds,
        // while the spacings become 0 when acting as version 1.
        s.mask = (1u << 3) | (1u << 6) | (1u << 7);
        s.rightIndent = 100;
        s.spaceBefore = 240;
        s.spaceAfter = 120;
        edit->SetParagraph(s);
        const rtf::ParaFormat p = edit->Document().ParagraphFormat(0);
        EXPECT_EQ(p.rightIndent, 100);
        EXPECT_EQ(p.spaceBefore, c.version1 ? 0 : 240);
        EXPECT_EQ(p.spaceAfter, c.version1 ? 0 : 120);
    }
    // Without the switches (a control that made none) nothing acts as version 1.
    edit->SetRichEditVersion(2);
    // Switches cleared and version 2 set: the control does not act as version 1.
    edit->Switches().clear();
    EXPECT_FALSE(edit->ActsAsVersion1());
}

}  // namespace
