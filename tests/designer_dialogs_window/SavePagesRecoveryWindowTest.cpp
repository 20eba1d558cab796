// Save Pages into a folder that an earlier save left unfinished, on the X server, driven by real
// clicks: the folder's recovery runs off the window's thread, so that while it runs the window
// is painted, a 50 ms timer of the window's thread keeps firing and the Cancel button answers.
// The folder holds 64 committed journals of the largest size a set writes (one file under 64
// names). While another program holds the folder (its own recovery of it, played by the test
// holding the folder's lock alone) Save Pages waits for it, the window live; Cancel then writes
// nothing. Once the folder is free a second Save Pages finishes the journals and writes the
// pages. The window waiting is saved as test-artifacts/designer/SavePagesFinishingEarlierSave.png.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "designer/FDesign.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbClasses.h"
#include "platform/rtl/Files.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowShot.h"

namespace {

namespace fs = std::filesystem;
using designer::TFrmDesign;
using Clock = std::chrono::steady_clock;

// Only catches a hang: the waits below end on events.
constexpr auto kHang = std::chrono::minutes(3);

// 64 committed journals of 8 MiB in `folder`, one file under 64 names, whose records name
// pages and pictures none of whose temporaries is there.
void PlantJournals(const std::string& folder)
{
    std::string text("gridweaver file set 1", 21);
    text += '\0';
    for (unsigned long long i = 0; text.size() + 64 < (std::size_t{8} << 20); ++i) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", i);
        text += std::string(hex) + (i % 2 ? " images/p" : " Sales") + std::to_string(i) + ".html";
        text += '\0';
    }
    text += std::string("COMMIT", 6) + '\0';
    const std::string first = folder + "/.gw-1000000000000000.journal";
    rtl::WriteStringToFile(first, text);
    for (int i = 1; i < 64; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/.gw-%016x.journal", 0x10000000 + i);
        ASSERT_EQ(::link(first.c_str(), (folder + name).c_str()), 0);
    }
}

int Journals(const std::string& folder)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".journal" ? 1 : 0;
    return n;
}

class SavePagesRecoveryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
        scope_.emplace(dialogs_);
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        setenv("GRIDWEAVER_HOME", root_.c_str(), 1);
        const std::string share = std::string(GW_BINARY_DIR) + "/share";
        for (const char* sub : {"ColorSchemes", "LayoutStyles"})
            fs::copy(share + "/" + sub, root_ + "/" + sub, fs::copy_options::recursive);
        fs::create_directories(root_ + "/Data");
        fs::copy_file(share + "/Data/DBSamples/Sample1.db", root_ + "/Sample1.db");
        conn_.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + root_ + "/Sample1.db"));
        conn_.SetLoginPrompt(false);
        conn_.Open();
        ui::RegisterUiClasses();
        db::RegisterDbClasses();
        designer::RegisterDesignClasses();
        frame_ = new ui::TForm(&ui::Application());
        frame_->SetFormStyle(ui::fsMDIForm);
        frame_->SetBounds(20, 20, 1000, 820);
        ui::Application().SetMainForm(frame_);
        frame_->Show();
        designer::TDesignHost host;
        host.appDir = root_ + "/";
        host.dataDir = root_ + "/Data";
        host.layoutStylesDir = root_ + "/LayoutStyles";
        host.setStatus = [this](const std::string& text) { status_ = text; };
        w_ = new TFrmDesign(nullptr, host);
        w_->Query()->SetConnection(&conn_);
        w_->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM products");
        w_->Show();
        w_->C<ui::TPageControl>("pc_main")->SetActivePageIndex(1);
        w_->C<ui::TPageControl>("pc_preview")->SetActivePageIndex(TFrmDesign::pgPreview);
        Settle();
    }
    void TearDown() override
    {
        for (const std::string& u : dialogs_.Unexpected()) ADD_FAILURE() << "unexpected: " << u;
        delete w_;
        delete frame_;
        unsetenv("GRIDWEAVER_HOME");
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // A real left click in the middle of `control`.
    void Click(const char* control)
    {
        QWidget* widget = ui::qt::WidgetOf(*w_->C<ui::TControl>(control));
        ASSERT_NE(widget, nullptr) << control;
        ASSERT_TRUE(widget->isVisible()) << control;
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Handles the window's events until `done` answers true (false: a hang, after kHang).
    static bool RunUntil(const std::function<bool()>& done)
    {
        const auto until = Clock::now() + kHang;
        while (!done()) {
            if (Clock::now() > until) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    QTemporaryDir dir_;
    std::string root_;
    ui::TScriptedDialogs dialogs_;
    std::optional<ui::TDialogServiceScope> scope_;
    db::TADOConnection conn_{nullptr};
    ui::TForm* frame_ = nullptr;
    TFrmDesign* w_ = nullptr;
    std::string status_;
};

// A 50 ms timer of the window's thread: its ticks and the longest time between two.
struct TTicks {
    QTimer timer;
    int count = 0;
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    std::mutex mutex;
    std::condition_variable ticked;

    TTicks()
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
            std::lock_guard lock(mutex);
            ++count;
            ticked.notify_all();
        });
        timer.start();
    }
    int Count()
    {
        std::lock_guard lock(mutex);
        return count;
    }
};

TEST_F(SavePagesRecoveryWindow, TheWindowStaysLiveWhileTheFolderIsRecoveredAndCancelAnswers)
{
    const std::string out = root_ + "/out";
    fs::create_directories(out);
    PlantJournals(out);

    // Another program recovers the folder: it holds the folder alone until the test lets it go
    // (or, in a window that froze, until the hang bound).
    const int held = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    TTicks ticks;
    bool letGo = false;
    int ticksWhileHeld = -1;
    std::thread other([&] {
        std::unique_lock lock(ticks.mutex);
        ticks.ticked.wait_for(lock, kHang, [&] { return letGo; });
        ticksWhileHeld = ticks.count;
        ::flock(held, LOCK_UN);
    });
    const int before = ticks.Count();
    dialogs_.AnswerFile(out + "/shop.html", 1);
    Click("bt_save");
    ASSERT_TRUE(RunUntil([&] { return ticks.Count() >= before + 3; }));
    EXPECT_EQ(status_, designer::kFinishingEarlierSave);
    EXPECT_TRUE(w_->ExportRunning());
    QWidget* cancel = ui::qt::WidgetOf(*w_->C<ui::TControl>("bt_cancelexport"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    const gwtest::TShot shot = gwtest::ShootWindow(ui::qt::WidgetOf(*frame_), "designer", "SavePagesFinishingEarlierSave");
    EXPECT_TRUE(shot.Taken());

    // Cancel answers while the recovery waits: nothing is written, the window is given back.
    Click("bt_cancelexport");
    EXPECT_EQ(status_, designer::kFolderRecoveryCancelled);
    EXPECT_FALSE(w_->ExportRunning());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(w_->C<ui::TPageControl>("pc_main")->Enabled());
    EXPECT_FALSE(rtl::FileExists(out + "/shop.html"));
    {
        std::lock_guard lock(ticks.mutex);
        letGo = true;
        ticks.ticked.notify_all();
    }
    other.join();
    EXPECT_GE(ticksWhileHeld, before + 3) << "the window's timer stopped while Save Pages waited";
    ::close(held);

    // The folder free: the journals are read and finished off the window's thread, then the
    // pages are written; the timer goes on meanwhile.
    dialogs_.AnswerFile(out + "/shop.html", 1);
    const Clock::time_point start = Clock::now();
    ticks.last = start;
    ticks.longest = {};
    Click("bt_save");
    ASSERT_TRUE(RunUntil([&] { return !w_->ExportRunning(); }));
    EXPECT_EQ(status_, "25 records are exported!");
    EXPECT_TRUE(rtl::FileExists(out + "/shop.html"));
    EXPECT_EQ(Journals(out), 0);
    std::printf("[ figures  ] Save Pages with 64 journals to finish: %.3f s, the 50 ms timer's longest gap %.3f s\n",
                std::chrono::duration<double>(Clock::now() - start).count(),
                std::chrono::duration<double>(ticks.longest).count());
}

}  // namespace
