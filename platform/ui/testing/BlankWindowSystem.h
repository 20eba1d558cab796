#pragma once
// A window system for tests and fuzz targets that gives every control a window and draws
// nothing. Controls that lay themselves out only once they have a window (the grid's columns)
// do so as on screen, measuring text in a font 7 pixels a character and 13 high; pictures
// record what is drawn on them. No message arrives by itself and no timer ticks: the caller
// drives them. Install it with ui::SetWindowSystem, or with TBlankWindowSystemScope for a
// scope.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontMeasure.h"
#include "platform/ui/MessageQueue.h"

namespace ui {

class TBlankWindowSystem : public IWindowSystem {
public:
    std::unique_ptr<IControlPeer> CreatePeer(TControl&) override { return std::make_unique<TPeer>(); }
    void HandleMessage() override {}
    void ProcessMessages() override {}
    void Wake() override {}
    void Popup(TPopupMenu&, int, int) override {}
    void UpdateTimer(TTimer&) override {}
    void SetCursor(TCursor) override {}
    std::vector<std::string> FontNames() override { return {}; }
    TRect WorkArea() override { return {0, 0, 1024, 768}; }
    IMessageQueue& MessageQueue() override { return queue_; }
    std::unique_ptr<ICanvasDevice> CreateBitmapDevice(TBitmap&) override
    {
        return std::make_unique<TRecordingDevice>(7, 13, 3);
    }
    IFontMeasure* FontMeasure(const classes::TFont&) override { return &measure_; }

private:
    struct TPeer : IControlPeer {
        void Changed() override {}
        void Invalidate(const TRect*) override {}
        void ScrollContents(int, int, const TRect*, const TRect*) override {}
    };
    TManualMessageQueue queue_;
    TFixedWidthMeasure measure_{7, 13, 3};
};

// The blank window system installed for as long as the object lives; the one before comes back.
class TBlankWindowSystemScope : public TBlankWindowSystem {
public:
    TBlankWindowSystemScope() : previous_(SetWindowSystem(this)) {}
    ~TBlankWindowSystemScope() override { SetWindowSystem(previous_); }
    TBlankWindowSystemScope(const TBlankWindowSystemScope&) = delete;
    TBlankWindowSystemScope& operator=(const TBlankWindowSystemScope&) = delete;

private:
    IWindowSystem* previous_;
};

}  // namespace ui
