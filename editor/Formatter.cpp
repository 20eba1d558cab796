// The formatting engine: wrapping paragraphs into display lines, the global line numbering,
// and deciding when the work is done (at once, on demand, or in background slices).

#include "editor/ParagraphWrapper.h"
#include "editor/TextHighlighter.h"
#include "editor/TextMemo.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <climits>

namespace editor {

namespace {
// Paragraphs formatted beyond the one asked for, so that reading display lines one after the
// other does not renumber the rest of the text for every paragraph.
constexpr int kFormatLookAhead = 255;

// Widens the paragraph range first..last (empty while last < 0) to cover from..to.
void WidenRange(int& first, int& last, int from, int to)
{
    if (last < 0) {
        first = from;
        last = to;
    } else {
        first = std::min(first, from);
        last = std::max(last, to);
    }
}
}  // namespace

// ---- Measuring ----------------------------------------------------------------------------

ui::IFontMeasure& TTextMemo::StyleFont(std::uint8_t style)
{
    // The highlight bit is masked off, so highlighted text is measured with the font of its plain
    // style.
    return MeasuringCanvas()->FontOfStyle(static_cast<std::uint8_t>(style & ~fsHighlight));
}

// Caches one StyleMetrics per style, filled on first use and dropped by UpdateMetrics and
// ReformatAll. Highlighted and plain text share an entry because the highlight bit is cleared
// first.
const TTextMemo::StyleMetrics& TTextMemo::MetricsOf(std::uint8_t style)
{
    style = static_cast<std::uint8_t>(style & ~fsHighlight);
    StyleMetrics& m = styleMetrics_[style];
    if (!m.valid) {
        ui::IFontMeasure& f = StyleFont(style);
        // A single space of width w1 also carries the font's overhang, and each further space adds
        // only its advance. So overhang = 2·w1 − w2 and blank = w2 − w1. For example, w1 = 5 and
        // w2 = 8 give overhang 2 and blank 3.
        const int w2 = f.TextWidth("  ");
        const int w1 = f.TextWidth(" ");
        // A font that reports no width for a space still gets a blank of 1 and no overhang, so
        // nothing derived from the blank is zero.
        if (w1 <= 0) {
            m.blank = 1;
            m.overhang = 0;
        } else {
            m.overhang = 2 * w1 - w2;
            m.blank = w1 - m.overhang;
        }
        m.valid = true;
    }
    return m;
}

// Measures a run piece by piece: no piece is longer than one text call may be, and no piece
// ends inside a UTF-8 sequence.
int TTextMemo::MeasureRun(std::string_view run, std::uint8_t style)
{
    ui::IFontMeasure& f = StyleFont(style);
    long long w = 0;
    while (!run.empty()) {
        // Each piece is at most maxCharsPerCall_ bytes long. Only a cut before the end of the run
        // is moved back to a character start.
        std::size_t take = std::min(run.size(), static_cast<std::size_t>(maxCharsPerCall_));
        if (take < run.size()) {
            const std::size_t t = rtl::Utf8CharStartAt(run, take);
            // If moving back would reach position 0, the full take is kept, so every pass removes
            // at least one byte and the loop ends.
            if (t > 0) take = t;
        }
        w += f.TextWidth(run.substr(0, take));
        run.remove_prefix(take);
    }
    // The sum is kept in long long so that many long pieces cannot overflow. ClampInt brings the
    // total back into int.
    return ClampInt(w);
}

void TTextMemo::UpdateMetrics()
{
    // Every cached style metric is invalidated here, so MetricsOf measures again with the new font
    // or canvas.
    for (StyleMetrics& m : styleMetrics_) m.valid = false;
    IStyleMeasure* canvas = MeasuringCanvas();
    if (!canvas) {
        // Without a window the font is not measured; an automatic height follows its size.
        lineHeight_ = fixedLineHeight_ >= 1 ? fixedLineHeight_ : ui::FontPixelHeight(Font()->Size()) + 1;
        return;
    }
    ui::IFontMeasure& font = canvas->FontOfStyle(0);
    const ui::TFontMetrics m = font.Metrics();
    lineHeight_ = fixedLineHeight_ >= 1 ? fixedLineHeight_ : std::max(1, m.Height + 1);
    avgCharWidth_ = std::max(1, m.AveCharWidth);
    blankWidth_ = std::max(1, font.TextWidth(" "));
    // The limit is set so that one call spans about 16384 pixels at the widest character. For
    // example, MaxCharWidth 16 gives 1024 bytes per call. Fonts that report no maximum width use
    // 4096.
    maxCharsPerCall_ = m.MaxCharWidth > 0 ? std::max(1, 16384 / m.MaxCharWidth) : 4096;
    baselineOffset_ = BaselineOffsetFor(lineHeight_, m);
    // The underline sits one descent below the baseline.
    underlineOffset_ = baselineOffset_ + m.Descent;
}

// The text is centred in the line; a line too low for the ascent puts the baseline lower.
int BaselineOffsetFor(int lineHeight, const ui::TFontMetrics& m) noexcept
{
    // `least` is the ascent without internal leading, the lowest baseline that still shows the
    // glyphs' tops.
    const int least = m.Height - m.InternalLeading - m.Descent;
    // The spare height (lineHeight − Height) is split, with the odd pixel above. For example,
    // lineHeight 20, Height 16 and Descent 4 give 20 − 4 − 2 = 14. In a fixed 8-pixel line with
    // InternalLeading 3, this gives 7, which is below least (9). The next step then gives 5 and
    // the last one 8.
    int baseline = lineHeight - m.Descent - (lineHeight - m.Height + 1) / 2;
    if (baseline < least) baseline = lineHeight - m.InternalLeading;
    if (baseline < least) baseline = lineHeight;
    return baseline;
}

int TTextMemo::AvailableWidth() const
{
    // Unwrapped left-aligned text has no width limit. INT_MAX − rightMargin_ leaves room for the
    // right margin below INT_MAX.
    if (!wordWrap_ && alignment_ == ui::taLeftJustify) return INT_MAX - rightMargin_;
    long long w;
    // ColumnWrap of 1 or more wraps at that many average characters, for example 80 × 7 = 560
    // pixels. Otherwise the client width (or the alternate canvas width) minus both margins is
    // used.
    if (columnWrap_ < 1)
        w = static_cast<long long>(altCanvas_ ? altWidth_ : clientWidth_) - leftMargin_ - rightMargin_;
    else
        w = static_cast<long long>(columnWrap_) * avgCharWidth_;
    // A window narrower than its margins still wraps at width 1, never at zero or a negative
    // width.
    return static_cast<int>(std::clamp<long long>(w, 1, INT_MAX));
}

void TTextMemo::NoteLineWidth(int paragraph, int width)
{
    if (width > widest_) {
        widest_ = width;
        // The paragraph is recorded under the same condition that UpdateChanges and
        // AfterFormatting use to decide on calling FindWidest.
        if (!wordWrap_ || columnWrap_ >= 1) widestPara_ = paragraph;
    }
}

void TTextMemo::FindWidest()
{
    widest_ = 0;
    widestPara_ = -1;
    const int count = paragraphs_.Count();
    for (int p = 0; p < count; ++p) {
        TLinesList lines(paragraphs_[p]);
        for (int j = 0; j < lines.Count(); ++j) {
            // `widestPara_ < 0` lets the first line seen claim the paragraph even at width 0. So
            // any non-empty text leaves widestPara_ ≥ 0, while an empty paragraph list leaves −1.
            if (lines[j].FullWidth > widest_ || widestPara_ < 0) {
                widest_ = std::max(widest_, lines[j].FullWidth);
                widestPara_ = p;
            }
        }
    }
}

// ---- Wrapping -----------------------------------------------------------------------------

int TTextMemo::WrapParagraph(int paragraph, bool full, int fromLine)
{
    TParagraphRec& par = paragraphs_[paragraph];
    const bool spansActive = (applyStartStopKeys_ && startStopKeys_.Count() > 0) || highlighter_;
    // When neither start/stop keys nor a highlighter is active, there are no spans to parse, so
    // the paragraph counts as parsed at once.
    if (!par.KeysParsed && !spansActive) par.KeysParsed = true;
    if (!par.KeywordsParsed) ParseKeywords(paragraph);
    par.Formatted = true;
    par.Styles.shrink_to_fit();
    const int oldCount = par.LineCount();

    // Without a measuring canvas, a paragraph is a single line that runs from its start to its
    // length.
    if (!MeasuringCanvas()) {
        par.MoreLines.clear();
        par.Line0 = TLineRec{};
        par.Line0.Stop = par.Length();
        return 1 - oldCount;
    }

    const std::vector<TLineRec> lines = TParagraphWrapper(*this, paragraph, AvailableWidth()).Wrap(full, fromLine);
    int widestHere = 0;
    for (const TLineRec& l : lines) widestHere = std::max(widestHere, l.FullWidth);
    // Once the widest paragraph has shrunk, widest_ is stale. −1 asks for a rescan by FindWidest.
    if (paragraph == widestPara_ && widestHere < widest_) widestPara_ = -1;

    // The first line of Wrap's result becomes Line0, so Wrap must return at least one line.
    par.Line0 = lines.front();
    par.MoreLines.assign(lines.begin() + 1, lines.end());
    return static_cast<int>(lines.size()) - oldCount;
}

// ---- Pending changes ----------------------------------------------------------------------

void TTextMemo::MarkChanged(int firstParagraph, int line, int lastParagraph)
{
    // The paragraph-relative line is turned into a display line number.
    const int firstLine = paragraphs_[firstParagraph].FirstLine + line;
    // chgLastPara_ < 0 means no change is pending, so the first mark takes its line as it is
    // instead of comparing it with a stale value.
    chgFirstLine_ = chgLastPara_ < 0 ? firstLine : std::min(chgFirstLine_, firstLine);
    WidenRange(chgFirstPara_, chgLastPara_, firstParagraph, lastParagraph);
    // Span parsing must start again before the changed paragraph.
    keysParsedUpTo_ = std::min(keysParsedUpTo_, firstParagraph - 1);
}

void TTextMemo::ExtendBackgroundRange(int first, int last)
{
    WidenRange(bgNext_, bgLast_, first, last);
    // bgLowest_ remembers a paragraph queued during a formatting pass. The pass then moves bgNext_
    // back to it instead of skipping it.
    bgLowest_ = std::min(bgLowest_, first);
}

void TTextMemo::EndUpdate()
{
    if (updateCount_ == 0) return;
    // Only the outermost EndUpdate applies the changes.
    if (--updateCount_ > 0) return;
    const bool pending = chgLastPara_ >= 0;
    UpdateChanges();
    // UpdateChanges starts formatting itself when a change was pending and a window is attached.
    // Without a pending change, the queued background work has to be restarted here.
    if (!pending) ContinueFormatting();
}

void TTextMemo::UpdateChanges()
{
    // Nothing is done while no change is marked or an update is still open. The marks then keep
    // growing until the last EndUpdate.
    if (chgLastPara_ < 0 || updateCount_ > 0) return;
    const int count = paragraphs_.Count();
    const int first = std::clamp(chgFirstPara_, 0, count - 1);
    int last = std::clamp(chgLastPara_, first, count - 1);
    const bool window = WindowAttached() || altCanvas_;
    const int top = TopLine();
    const int topPara = ParagraphOfLine(top);
    const int vis = VisibleLines();

    ParseStartStopKeys(first);
    TParagraphRec& F = paragraphs_[first];
    // Only the lines of the first paragraph from the changed line on are rewrapped.
    WrapParagraph(first, false, chgFirstLine_ - F.FirstLine);
    // The spans of the paragraphs in view follow the change at once.
    for (int q = first + 1; q < count && !paragraphs_[q].KeysParsed && q <= topPara + vis; ++q) {
        ParseStartStopKeys(q);
        last = std::max(last, q);
    }
    // `oldEnd` is the display line where the range ended before this pass. Comparing it with the
    // new end gives the shift for everything after the range.
    const int oldEnd = last + 1 < count ? paragraphs_[last + 1].FirstLine : lineCount_;
    int running = F.FirstLine + F.LineCount();
    for (int p = first + 1; p <= last; ++p) {
        TParagraphRec& rec = paragraphs_[p];
        rec.FirstLine = running;
        if (!rec.Formatted) {
            // Unformatted paragraphs outside the view are only queued for background formatting,
            // unless the mode is immediate or there is no window. They keep their old line count
            // until they are formatted.
            const bool outOfView = window && updateMode_ != umImmediate && (running < top || running > top + vis);
            if (outOfView) {
                ExtendBackgroundRange(p, p);
            } else {
                ParseStartStopKeys(p);
                WrapParagraph(p, true);
            }
        }
        running += rec.LineCount();
    }
    // For example, oldEnd 120 and a new end of 123 move every later paragraph, and the total, down
    // by 3 lines.
    const int shift = running - oldEnd;
    if (shift != 0) {
        for (int p = last + 1; p < count; ++p) paragraphs_[p].FirstLine += shift;
        lineCount_ += shift;
    }
    // Navigators cache line positions, and those numbers have just moved.
    for (TTextNavigator* n : navigators_) n->DropLineCache();

    const int firstChanged = chgFirstLine_;
    // These values reset the marks to "no change". The next MarkChanged takes its own values
    // because chgLastPara_ is −1.
    chgFirstLine_ = lineCount_;
    chgFirstPara_ = count;
    chgLastPara_ = -1;
    if (window) {
        if ((!wordWrap_ || columnWrap_ >= 1) && widestPara_ < 0) FindWidest();
        UpdateVertScrollBar();
        UpdateHorzScrollBar();
        InvalidateLines(firstChanged, paragraphs_[last].FirstLine + paragraphs_[last].LineCount() - 1);
        ContinueFormatting();
        UpdateCaret();
    }
    DebugCheckStore();
    Change();
}

void TTextMemo::ContinueFormatting()
{
    // Nothing runs inside an update, without a window or alternate canvas, or with an empty queue
    // (bgLast_ < 0).
    if (updateCount_ > 0 || !(WindowAttached() || altCanvas_) || bgLast_ < 0) return;
    switch (updateMode_) {
    case umImmediate:
        while (bgLast_ >= 0 && updateCount_ == 0) BackgroundStep(false);
        break;
    case umBackground:
        // An active job has already posted its continuation, so starting a second chain is not
        // needed.
        if (!jobActive_) BackgroundStep(true);
        break;
    // In on-need mode, paragraphs are formatted only when FormatUpToLine asks for them.
    case umOnNeed: break;
    }
}

void TTextMemo::ReformatAll()
{
    widest_ = 0;
    widestPara_ = -1;
    const int count = paragraphs_.Count();
    // The whole text is marked unformatted and queued as 0..count−1, so that background or on-need
    // formatting can pick it up.
    for (int p = 0; p < count; ++p) paragraphs_[p].Formatted = false;
    bgNext_ = 0;
    bgLast_ = count - 1;
    for (StyleMetrics& m : styleMetrics_) m.valid = false;
    for (TTextNavigator* n : navigators_) n->DropLineCache();
    // While updating or loading, only the marks are set. The queued work is started later by
    // EndUpdate (through ContinueFormatting) or by a later ReformatAll.
    if (updateCount_ > 0 || ComponentState().Contains(classes::csLoading)) return;
    // An alternate canvas, and a control at design time, are formatted completely at once,
    // whatever the update mode.
    if (altCanvas_ || (WindowAttached() && ComponentState().Contains(classes::csDesigning))) {
        FormatRange(0, count - 1);
        return;
    }
    if (!WindowAttached()) return;
    switch (updateMode_) {
    case umImmediate: FormatRange(0, count - 1); break;
    case umBackground:
        jobActive_ = true;
        PostContinuation();
        break;
    case umOnNeed: break;
    }
}

void TTextMemo::SetUpdateMode(TUpdateMode mode)
{
    if (mode == updateMode_) return;
    updateMode_ = mode;
    if (!WindowAttached()) return;
    if (mode == umImmediate) {
        // On the switch to immediate mode, the rest of the queue is formatted straight away.
        // Background mode starts one slice, which then continues by posting.
        if (bgLast_ >= 0) FormatRange(bgNext_, bgLast_);
    } else if (mode == umBackground) {
        BackgroundStep(true);
    }
}

// Formats paragraphs first..last (extending `last` over unformatted paragraphs that follow
// when `extendRange`), renumbering the display lines; stops at `deadline` (when >= 0) after
// at least one paragraph. Returns the first paragraph not done.
int TTextMemo::RunFormatting(int first, int& last, bool force, bool extendRange, std::int64_t deadline)
{
    const int count = paragraphs_.Count();
    if (first >= count || first < 0) return first;
    const int top = TopLine();
    const int vis = VisibleLines();
    int running = paragraphs_[first].FirstLine;
    int delta = 0;
    int p = first;
    while (p < count && p <= last) {
        // The check skips the first paragraph, so every slice formats at least one paragraph and a
        // short deadline cannot stall the job.
        if (deadline >= 0 && p > first && Now() >= deadline) break;
        TParagraphRec& rec = paragraphs_[p];
        rec.FirstLine = running;
        // Progress stops at 99, and only the end of the queue reports 100. For example, p = 50 of
        // 200 reports 25.
        if (OnProgress && Now() - lastProgress_ > ProgressInterval)
            FireProgress(static_cast<int>(std::min<std::int64_t>(99, static_cast<std::int64_t>(p) * 100 / count)), true);
        if (!rec.Formatted || force) {
            if (!rec.KeysParsed) ParseStartStopKeys(p);
            delta += WrapParagraph(p, true);
            // Only the part that overlaps the visible lines top..top+vis is repainted.
            if (running + rec.LineCount() > top && running <= top + vis)
                InvalidateLines(running, running + rec.LineCount() - 1);
        }
        running += rec.LineCount();
        ++p;
        // `last` is a reference. Extending it here also lengthens the caller's range, such as
        // bgLast_, over unformatted paragraphs that follow.
        if (extendRange && p > last && p < count && !paragraphs_[p].Formatted) ++last;
    }
    if (delta != 0) {
        // Paragraphs before p were renumbered through `running`. Those from p on are shifted by
        // the summed change.
        for (int q = p; q < count; ++q) paragraphs_[q].FirstLine += delta;
        lineCount_ += delta;
    }
    for (TTextNavigator* n : navigators_) n->DropLineCache();
    return p;
}

void TTextMemo::AfterFormatting()
{
    if (!(WindowAttached() || altCanvas_)) return;
    // The widest paragraph is rescanned only if a wrap cleared it and lines are not bounded by the
    // window width.
    if ((!wordWrap_ || columnWrap_ >= 1) && widestPara_ < 0) FindWidest();
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
    UpdateCaret();
}

void TTextMemo::FormatRange(int first, int last, bool force)
{
    const int count = paragraphs_.Count();
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    if (first > last) return;
    // The value kNotComputed lets ExtendBackgroundRange record, during this pass, the lowest
    // paragraph it queues.
    bgLowest_ = kNotComputed;
    const int next = RunFormatting(first, last, force, false, -1);
    if (bgLast_ >= 0) {
        // If the queue's start lies inside the range just formatted, it moves past that range. A
        // paragraph queued meanwhile can pull it back again.
        if (bgNext_ >= first && bgNext_ < next) bgNext_ = next;
        bgNext_ = std::min(bgNext_, bgLowest_);
        while (bgNext_ <= bgLast_ && bgNext_ < count && paragraphs_[bgNext_].Formatted) ++bgNext_;
        if (bgNext_ > bgLast_ || bgNext_ >= count) {
            bgLast_ = -1;
            bgNext_ = count;
            jobActive_ = false;
            FireProgress(100, true);
        }
    }
    AfterFormatting();
}

void TTextMemo::FormatUpToLine(int line)
{
    // Each pass can change the line numbering, so the paragraph holding `line` is looked up again
    // until everything up to it is formatted.
    for (;;) {
        const int count = paragraphs_.Count();
        const int p = ParagraphOfLine(line);
        int f = count;
        if (bgLast_ >= 0) f = std::min(f, bgNext_);
        // Unformatted paragraphs can only be at or after the start of the background queue or of a
        // pending change. The earlier of the two is where the search begins.
        if (chgLastPara_ >= 0) f = std::min(f, chgFirstPara_);
        while (f <= p && paragraphs_[f].Formatted) ++f;
        if (f > p) return;
        // 255 paragraphs past the target are formatted as well. For example, a line in paragraph
        // 300 with f = 0 formats paragraphs 0..555 in one go.
        FormatRange(f, std::min(count - 1, p + kFormatLookAhead));
    }
}

void TTextMemo::BackgroundStep(bool continueByPosting)
{
    // Inside an update no slice runs; the job counts as stopped, so that the end of the update
    // starts it again (a continuation swallowed here would leave the rest unformatted).
    if (updateCount_ > 0) {
        jobActive_ = false;
        return;
    }
    jobActive_ = true;
    const int count = paragraphs_.Count();
    // An empty or exhausted queue is normalised to bgLast_ −1, bgNext_ = count, with the job
    // stopped.
    if (bgLast_ < 0 || bgNext_ > count - 1) {
        jobActive_ = false;
        bgLast_ = -1;
        bgNext_ = count;
        return;
    }
    const std::int64_t deadline = Now() + kFormatSliceMs;
    bgLowest_ = kNotComputed;
    const int next = RunFormatting(bgNext_, bgLast_, false, true, deadline);
    // bgLowest_ takes back any paragraph queued behind the new position during the slice.
    bgNext_ = std::min(next, bgLowest_);
    AfterFormatting();
    if (bgNext_ > bgLast_ || bgNext_ >= paragraphs_.Count()) {
        jobActive_ = false;
        bgLast_ = -1;
        bgNext_ = paragraphs_.Count();
        FireProgress(100, true);
    } else if (continueByPosting && updateMode_ == umBackground && WindowAttached() && queue_ && !queue_->Terminating()) {
        PostContinuation();
    }
}

void TTextMemo::PostContinuation()
{
    // At most one continuation is outstanding at a time. The flag blocks further posts.
    if (!queue_ || continuationPosted_) return;
    ui::TMessage m;
    m.Msg = kFormatContinueMessage;
    m.WParam = 1;
    queue_->Post(*this, m);
    continuationPosted_ = true;
}

// ---- The window ---------------------------------------------------------------------------

void TTextMemo::AttachWindow(IStyleMeasure& canvas, int clientWidth, int clientHeight, ui::IMessageQueue& queue)
{
    // Messages posted to the old queue are cancelled and the flag cleared, so that a continuation
    // can be posted on the new queue.
    if (queue_ && queue_ != &queue) {
        queue_->Cancel(*this);
        continuationPosted_ = false;
    }
    canvas_ = &canvas;
    queue_ = &queue;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    UpdateMetrics();
    ReformatAll();
}

void TTextMemo::DetachWindow()
{
    // Pending continuations are cancelled and the job marked stopped, so no slice runs without a
    // window. Metrics are then recomputed with the canvas cleared.
    if (queue_) queue_->Cancel(*this);
    continuationPosted_ = false;
    jobActive_ = false;
    canvas_ = nullptr;
    queue_ = nullptr;
    UpdateMetrics();
}

void TTextMemo::SetClientSize(int clientWidth, int clientHeight)
{
    const bool widthChanged = clientWidth != clientWidth_;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    // A new width matters only when line breaks depend on the client width. That is the case with
    // wrapping or non-left alignment, and no ColumnWrap. A change of height never rewraps.
    if (widthChanged && (wordWrap_ || alignment_ != ui::taLeftJustify) && columnWrap_ < 1 && WindowAttached())
        ReformatAll();
}

void TTextMemo::SetAltCanvas(IStyleMeasure* canvas, int width)
{
    // AvailableWidth then uses `width` in place of the client width. The metrics follow the new
    // canvas, and all text is rewrapped.
    altCanvas_ = canvas;
    altWidth_ = width;
    UpdateMetrics();
    ReformatAll();
}

int TTextMemo::VisibleLines() const noexcept
{
    // A line height below 1 would divide by zero, so 1 visible line is assumed.
    if (lineHeight_ < 1) return 1;
    // The +1 counts a partly shown line at the bottom. For example, height 100 with 16-pixel lines
    // gives 7.
    return clientHeight_ / lineHeight_ + 1;
}

int TTextMemo::TopLine() { return scroller_->TopLine(); }

void TTextMemo::ScrollToLine(int line) { scroller_->ScrollToLine(line); }

}  // namespace editor
