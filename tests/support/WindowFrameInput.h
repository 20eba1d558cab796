#pragma once
// Clicks on what the window manager draws around a window (its title bar's buttons), sent
// through the X server's test extension as the user's pointer would: the window manager, not
// the program, sees them. The X libraries are opened at run time (libX11 and libXtst, which
// every X server host has), so the tests build without their development files. Header-only;
// the window tests include it.
//
// Made for openbox's frames: a frame window holds a title window whose small square children
// are the buttons; those shown on the title's right half stand in the order of the title
// layout, NLIMC by default (iconify, maximise, close).

#include <QWidget>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gwtest {

class TFrameInput {
public:
    TFrameInput()
    {
        x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11_ == nullptr || xtst_ == nullptr) {
            why_ = "libX11.so.6 or libXtst.so.6 cannot be opened";
            return;
        }
        Bind(x11_, "XOpenDisplay", open_);
        Bind(x11_, "XCloseDisplay", close_);
        Bind(x11_, "XFlush", flush_);
        Bind(x11_, "XFree", free_);
        Bind(x11_, "XQueryTree", tree_);
        Bind(x11_, "XGetGeometry", geometry_);
        Bind(x11_, "XTranslateCoordinates", translate_);
        Bind(xtst_, "XTestFakeMotionEvent", motion_);
        Bind(xtst_, "XTestFakeButtonEvent", button_);
        if (!why_.empty()) return;
        display_ = open_(nullptr);
        if (display_ == nullptr) why_ = "the X server cannot be opened";
    }
    ~TFrameInput()
    {
        if (display_ != nullptr) close_(display_);
        if (xtst_ != nullptr) ::dlclose(xtst_);
        if (x11_ != nullptr) ::dlclose(x11_);
    }
    TFrameInput(const TFrameInput&) = delete;
    TFrameInput& operator=(const TFrameInput&) = delete;

    bool Ready() const { return display_ != nullptr; }
    const std::string& Why() const { return why_; }

    // The buttons on the right of `window`'s title bar, left to right, as their centres in
    // screen coordinates; none when the window has no frame of this kind.
    std::vector<QPoint> TitleButtons(const QWidget* window)
    {
        std::vector<QPoint> found;
        const XID frame = Frame(static_cast<XID>(window->winId()));
        if (frame == 0) return found;
        for (const XID title : Children(frame)) {
            const TBox t = Box(title);
            std::vector<QPoint> buttons;
            for (const XID child : Children(title)) {
                const TBox b = Box(child);
                // Hidden buttons are parked at the title's left end.
                if (b.w != b.h || b.w < 6 || b.w > 40 || b.x - t.x < t.w / 2) continue;
                buttons.push_back(QPoint(b.x + b.w / 2, b.y + b.h / 2));
            }
            if (buttons.size() > found.size()) found = buttons;
        }
        std::sort(found.begin(), found.end(), [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
        return found;
    }

    // A press and release of the first button at `at` (screen coordinates). The server holds
    // each event a moment after the one before, as a hand would: the window manager reads the
    // pointer's arrival before the press.
    void Click(const QPoint& at)
    {
        motion_(display_, -1, at.x(), at.y(), 0);
        button_(display_, 1, 1, 50);
        button_(display_, 1, 0, 50);
        flush_(display_);
    }

private:
    using XID = unsigned long;
    struct TBox {
        int x = 0, y = 0, w = 0, h = 0;  // in screen coordinates
    };
    template <class F>
    void Bind(void* library, const char* name, F& f)
    {
        f = reinterpret_cast<F>(::dlsym(library, name));
        if (f == nullptr) why_ = std::string(name) + " is missing";
    }
    std::vector<XID> Children(XID window)
    {
        XID root = 0, parent = 0;
        XID* kids = nullptr;
        unsigned count = 0;
        std::vector<XID> out;
        if (tree_(display_, window, &root, &parent, &kids, &count) == 0) return out;
        out.assign(kids, kids + count);
        if (kids != nullptr) free_(kids);
        return out;
    }
    // The window manager's frame: the ancestor of `client` just below the root.
    XID Frame(XID client)
    {
        XID window = client;
        for (int depth = 0; depth < 16; ++depth) {
            XID root = 0, parent = 0;
            XID* kids = nullptr;
            unsigned count = 0;
            if (tree_(display_, window, &root, &parent, &kids, &count) == 0) return 0;
            if (kids != nullptr) free_(kids);
            if (parent == root) return window == client ? 0 : window;
            window = parent;
        }
        return 0;
    }
    TBox Box(XID window)
    {
        XID root = 0, child = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        TBox b;
        if (geometry_(display_, window, &root, &x, &y, &w, &h, &border, &depth) == 0) return b;
        translate_(display_, window, root, 0, 0, &b.x, &b.y, &child);
        b.w = static_cast<int>(w);
        b.h = static_cast<int>(h);
        return b;
    }

    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    std::string why_;
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*flush_)(void*) = nullptr;
    int (*free_)(void*) = nullptr;
    int (*tree_)(void*, XID, XID*, XID*, XID**, unsigned*) = nullptr;
    int (*geometry_)(void*, XID, XID*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*) = nullptr;
    int (*translate_)(void*, XID, XID, int, int, int*, int*, XID*) = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};

}  // namespace gwtest
