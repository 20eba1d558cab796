#pragma once
// A window manager for window tests on the X server: openbox, started for as long as the
// object lives, when it is installed and no other window manager runs (it then leaves at
// once, saying so, and the one that runs serves). A test that needs one asks Present() and
// stops with GW_MISSING(gwtest::kWindowManager, Why()) without it. Header-only; the window
// tests include it.

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>

#include "tests/support/Waits.h"

namespace gwtest {

class TWindowManager {
public:
    TWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty()) {
            why_ = "openbox is not installed (a package of scripts/gw)";
            return;
        }
        // Openbox says why it left on its standard output.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(openbox, {"--sm-disable"});
        if (!process_.waitForStarted(kHangMs)) {
            why_ = "openbox did not start: " + process_.errorString().toStdString();
            return;
        }
        running_ = ServesWindows();
        if (running_ || !why_.empty()) return;
        const QString said = QString::fromLocal8Bit(process_.readAll());
        other_ = said.contains("already running", Qt::CaseInsensitive);
        if (!other_) why_ = "openbox left at once: " + said.trimmed().toStdString();
    }
    ~TWindowManager()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(kHangMs)) process_.kill();
        process_.waitForFinished(kHangMs);
    }
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;
    // True while the window manager this object started runs.
    bool Running() const { return running_ && process_.state() == QProcess::Running; }
    // True when a window manager serves the X server: the one this object started, or one
    // that ran before.
    bool Present() const { return Running() || other_; }
    // Why none is present.
    const std::string& Why() const { return why_; }

private:
    // Whether the window manager started serves: a probe window shown comes back in its frame.
    // Until then a window shown may be mapped before the manager takes the screen, or its map
    // request may wait on a manager still starting; once the probe is framed, the manager has
    // also taken in the windows that were shown before it started (it does that first). False
    // when the process ended (another manager ran, or it failed), or, with `why_` said, when it
    // runs but frames nothing: a wait for its event, not for a time a busy machine can exceed.
    bool ServesWindows()
    {
        if (QGuiApplication::platformName() != "xcb") {
            // No X server of this process's own to probe through: the manager serves others.
            QTest::qWait(500);
            return process_.state() == QProcess::Running;
        }
        QWidget probe;
        probe.setGeometry(0, 0, 48, 32);
        probe.show();
        // The platform window's margins, read from the server: the widget's own frame geometry
        // is brought up to date only when the window is moved, and the manager keeps a window
        // that asked for its place where it asked.
        const bool settled = QTest::qWaitFor(
            [&] {
                return process_.state() != QProcess::Running ||
                       (probe.windowHandle() != nullptr && !probe.windowHandle()->frameMargins().isNull());
            },
            kHangMs);
        if (process_.state() != QProcess::Running) return false;
        if (!settled) why_ = "openbox runs but framed no window within its bound";
        return settled;
    }

    QProcess process_;
    bool running_ = false;
    bool other_ = false;
    std::string why_;
};

// Waits until the window manager has put `window` (a top-level widget) in its frame: until
// then the window's place and size on the screen are not those it ends up with. A window
// manager that has just started takes its time on a busy machine.
inline bool Framed(QWidget* window)
{
    return QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, kHangMs);
}

}  // namespace gwtest
