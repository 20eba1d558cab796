#pragma once
// Keys for window tests on the X server, sent once the keyboard focus is where they are meant
// to go. A control takes a key only while its widget holds the application's focus, and that
// focus comes with the window's activation, which the server reports some time after the
// window shows; a key sent before then is dropped, or taken by the control that had the focus.
// So these helpers make the widget's window the active one and wait until the focus has
// arrived at the widget (a click or the program put it there) before they send anything, and
// fail, naming where the focus is instead, when it does not come. Header-only; the window
// tests include it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Waits.h"

namespace gwtest {

// The activation and the focus are events of the server's: waited for until only a hang is left.
inline constexpr int kFocusWaitMs = kHangMs;

// A widget as a failure message names it: its class and object name.
inline std::string Describe(const QWidget* widget)
{
    if (widget == nullptr) return "no widget";
    std::string s = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) s += " '" + widget->objectName().toStdString() + "'";
    // A widget hidden or disabled since the wait began cannot take the focus: say so, it is
    // most often why the focus went elsewhere.
    if (!widget->isVisible()) s += " (not shown)";
    if (!widget->isEnabled()) s += " (disabled)";
    return s;
}

namespace detail {

// Waits until `done`, asking the window system again every quarter of a second to make
// `window` the active one while it is not: each window of this process asks for the
// activation when it is mapped, and the server may grant one that asked earlier after the
// one that asked last.
inline bool WaitActivating(QWidget* window, const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer sinceAsked;
    return QTest::qWaitFor(
        [&] {
            if (done()) return true;
            if (QApplication::activeWindow() != window && (!sinceAsked.isValid() || sinceAsked.elapsed() >= 250)) {
                window->activateWindow();
                sinceAsked.start();
            }
            return false;
        },
        timeoutMs);
}

}  // namespace detail

// Waits until `window`, a top-level widget, is on screen and the active window: the window
// whose widgets take the keys.
inline ::testing::AssertionResult ShownActive(QWidget* window, int timeoutMs = kFocusWaitMs)
{
    if (window == nullptr) return ::testing::AssertionFailure() << "no window";
    if (!QTest::qWaitForWindowExposed(window, timeoutMs))
        return ::testing::AssertionFailure() << Describe(window) << " is not on screen";
    if (!detail::WaitActivating(window, [&] { return QApplication::activeWindow() == window; }, timeoutMs))
        return ::testing::AssertionFailure() << Describe(window) << " is not the active window; "
                                             << Describe(QApplication::activeWindow()) << " is";
    return ::testing::AssertionSuccess();
}

// Waits until `widget` (or the widget it hands its focus to) holds the application's keyboard
// focus, its window made the active one first.
inline ::testing::AssertionResult FocusArrives(QWidget* widget, int timeoutMs = kFocusWaitMs)
{
    if (widget == nullptr) return ::testing::AssertionFailure() << "no widget";
    QWidget* target = widget;
    while (target->focusProxy() != nullptr) target = target->focusProxy();
    QWidget* window = target->window();
    if (::testing::AssertionResult active = ShownActive(window, timeoutMs); !active) return active;
    if (!detail::WaitActivating(window, [&] { return QApplication::focusWidget() == target; }, timeoutMs))
        return ::testing::AssertionFailure() << "the focus is on " << Describe(QApplication::focusWidget()) << ", not on "
                                             << Describe(target);
    return ::testing::AssertionSuccess();
}

// `key` pressed and released on `widget` once the focus is there.
inline ::testing::AssertionResult KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    if (::testing::AssertionResult focus = FocusArrives(widget); !focus) return focus;
    QTest::keyClick(widget, key, modifiers);
    return ::testing::AssertionSuccess();
}

// `text` typed into `widget` once the focus is there.
inline ::testing::AssertionResult KeyClicks(QWidget* widget, const QString& text)
{
    if (::testing::AssertionResult focus = FocusArrives(widget); !focus) return focus;
    QTest::keyClicks(widget, text);
    return ::testing::AssertionSuccess();
}

// Clicks the tab of page `index` of `pages` with the mouse, as a user picks a page.
inline void ClickTab(const ui::TPageControl& pages, int index)
{
    QWidget* widget = ui::qt::WidgetOf(pages);
    ASSERT_NE(widget, nullptr);
    auto* tabs = widget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pages.Pages(index)->TabIndex()).center());
}

}  // namespace gwtest
