// Loading rich text of many paragraphs into a shown rich edit: 10,000, 100,000, 1,000,000 and
// 2,000,000 empty paragraphs (`\par` after `\par`), the text a few bytes can make. The time
// that matters is the window's: it takes no input while the document is filled, so filling
// has to grow no faster than the paragraphs.
//
//   bench_rich_load [runs] [paragraph counts...]   (default 5 runs of 10000 100000 1000000
//                                                    2000000; QT_QPA_PLATFORM=offscreen is
//                                                    set when unset)
//
// Every run is a fresh process ("--child <paragraphs>"); the counts alternate round after
// round after one discarded warm-up round. Each child shows a form with the layer's rich edit
// (Qt's text window on the control's document), loads a small text first (warm-up: code,
// fonts, allocator), then times three steps, wall clock and processor time each: reading the
// RTF into the model, filling the shown control's document from the model, and the first
// painting after it (the window's next turn of its event loop). Printed per count and step:
// median (min to max), and the median fill time per paragraph; on a busy machine the
// processor time is the steadier figure.

#include "BenchSupport.h"

#include "platform/ui/Forms.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/RichText.h"
#include "platform/ui/qt/QtUi.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace rtf = ui::rtf;

// Wall clock and processor time of the whole process (every thread), in seconds.
struct TStamp {
    double wall = 0, cpu = 0;
    static TStamp Now()
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9};
    }
    TStamp operator-(const TStamp& from) const { return {wall - from.wall, cpu - from.cpu}; }
};

struct TSteps {
    TStamp read, fill, paint;
};

std::string Paragraphs(long count)
{
    std::string text = "{\\rtf1\\ansi ";
    text.reserve(text.size() + static_cast<std::size_t>(count) * 4 + 1);
    for (long i = 1; i < count; ++i) text += "\\par";
    return text + "}";
}

TSteps Load(ui::TCustomRichEdit& edit, const std::string& data)
{
    TSteps t;
    const TStamp start = TStamp::Now();
    const rtf::Document model = rtf::ReadRtf(data);
    const TStamp read = TStamp::Now();
    edit.Document().Load(model);
    const TStamp filled = TStamp::Now();
    edit.Invalidate();
    QApplication::processEvents();
    const TStamp painted = TStamp::Now();
    t.read = read - start;
    t.fill = filled - read;
    t.paint = painted - filled;
    return t;
}

int Child(int argc, char** argv, long paragraphs)
{
    QApplication app(argc, argv);
    ui::qt::Install();
    ui::TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    auto* edit = new ui::TCustomRichEdit(&form);
    edit->SetParent(&form);
    edit->SetAlign(ui::alClient);
    form.Show();
    QApplication::processEvents();
    Load(*edit, Paragraphs(1000));  // warm-up
    const std::string data = Paragraphs(paragraphs);
    const TSteps t = Load(*edit, data);
    if (edit->Document().ParagraphCount() != paragraphs) {
        std::fprintf(stderr, "the document holds %d paragraphs, not %ld\n", edit->Document().ParagraphCount(),
                     paragraphs);
        return 1;
    }
    std::printf("RESULT %.6f %.6f %.6f %.6f %.6f %.6f\n", t.read.wall, t.read.cpu, t.fill.wall, t.fill.cpu,
                t.paint.wall, t.paint.cpu);
    return 0;
}

struct Sample {
    TSteps t;
    bool ok = false;
};

void PrintStep(const char* name, const std::vector<Sample>& samples, TStamp TSteps::*step)
{
    std::vector<double> wall, cpu;
    for (const Sample& s : samples) {
        wall.push_back((s.t.*step).wall);
        cpu.push_back((s.t.*step).cpu);
    }
    std::printf("    %-6s wall %8.3f s (%.3f to %.3f)  processor %8.3f s (%.3f to %.3f)\n", name, bench::Median(wall),
                bench::Lowest(wall), bench::Highest(wall), bench::Median(cpu), bench::Lowest(cpu),
                bench::Highest(cpu));
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 3 && std::string_view(argv[1]) == "--child") return Child(argc, argv, std::atol(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<long> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(std::max(1L, std::atol(argv[i])));
    if (counts.empty()) counts = {10000, 100000, 1000000, 2000000};
    const double loadBefore = bench::LoadAverage();
    const auto results = bench::AlternateRounds<Sample>(runs, counts.size(), [&](std::size_t m) {
        const bench::TChildRun run = bench::RunChild({argv[0], "--child", std::to_string(counts[m])}, {}, true);
        Sample s;
        s.ok = run.Succeeded() && std::sscanf(run.output.c_str(), "RESULT %lf %lf %lf %lf %lf %lf", &s.t.read.wall,
                                              &s.t.read.cpu, &s.t.fill.wall, &s.t.fill.cpu, &s.t.paint.wall,
                                              &s.t.paint.cpu) == 6;
        if (!s.ok) std::fprintf(stderr, "bench_rich_load: the child of %ld paragraphs failed\n", counts[m]);
        return s;
    });
    std::printf("bench_rich_load: empty paragraphs into a shown rich edit, %d alternating runs per count after one "
                "warm-up round, load %.2f\n",
                runs, loadBefore);
    std::printf("  times: median (min to max)\n");
    for (std::size_t m = 0; m < counts.size(); ++m) {
        std::vector<Sample> ok;
        for (const Sample& s : results[m])
            if (s.ok) ok.push_back(s);
        if (ok.empty()) continue;
        std::vector<double> wall, cpu;
        for (const Sample& s : ok) {
            wall.push_back(s.t.fill.wall);
            cpu.push_back(s.t.fill.cpu);
        }
        const double perParagraph = 1e6 / static_cast<double>(counts[m]);
        std::printf("  %8ld paragraphs (%zu bytes), fill a paragraph: wall %.2f us, processor %.2f us\n", counts[m],
                    Paragraphs(counts[m]).size(), bench::Median(wall) * perParagraph,
                    bench::Median(cpu) * perParagraph);
        PrintStep("read", ok, &TSteps::read);
        PrintStep("fill", ok, &TSteps::fill);
        PrintStep("paint", ok, &TSteps::paint);
    }
    std::printf("load average at the end %.2f\n", bench::LoadAverage());
    return 0;
}
