#pragma once
// TCustomRichEdit: the layer's rich-text edit. It holds a document the window system makes
// (IRichDocument; made on first use, so no window is needed) and the selection; its window
// shows and edits that document and reports the user's changes, selections and link clicks.
// What the text means (fields, stored forms, menus) is its descendants' business.
//
// Positions count characters as the document does (see RichDocument.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Controls.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

// What a drop of text on a rich edit does, as a set of effects: Ctrl held copies, otherwise
// the text moves, each only when the source allows it; nothing here offers a link. deNone when
// the source allows neither.
enum TDropEffect { deNone = 0, deCopy = 1, deMove = 2, deLink = 4 };
int RichDropEffect(bool ctrl, int allowed);

// The text's laid-out size changed: the rectangle it needs (client pixels: the window's width,
// the text's height).
using TRichEditResizeEvent = classes::TEvent<classes::TObject*, TRect>;
// A change of protected text from StartPos to EndPos is asked for; AllowChange false refuses it.
using TRichEditProtectChangeEvent = classes::TEvent<classes::TObject*, int, int, bool&>;
// The window goes while the clipboard holds what it copied (NumObjects, NumChars);
// SaveClipboard false empties the clipboard.
using TRichEditSaveClipboardEvent = classes::TEvent<classes::TObject*, int, int, bool&>;

// The window's part: a white edit (clWindow) that is a tab stop, with a sunken border
// (bsSingle), no scroll bars, Tab moving the focus on and no length limit, until told
// otherwise.
class TCustomRichEdit : public TWinControl {
    GW_CLASS(TCustomRichEdit)

public:
    explicit TCustomRichEdit(classes::TComponent* owner);
    ~TCustomRichEdit() override;

    // rtl::Exception when the window system makes no documents.
    IRichDocument& Document();

    int SelStart() const noexcept { return selStart_; }
    int SelLength() const noexcept { return selLength_; }
    // The program's selection, kept inside the text and applied to the window.
    void SetSel(int start, int length);
    // Counts the program's SetSel calls: the window applies a selection once.
    int SelSerial() const noexcept { return selSerial_; }
    // The user moved the caret or the selection in the window: fires OnSelectionChange.
    void SetSelectionByUser(int start, int length);

    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool v);
    // Whether the user may change the text now (descendants add their own reasons).
    virtual bool GetReadOnly() const { return readOnly_; }
    bool WordWrap() const noexcept { return wordWrap_; }
    void SetWordWrap(bool v);
    // On (the default), the selection shows only while the window has the focus.
    bool HideSelection() const noexcept { return hideSelection_; }
    void SetHideSelection(bool v);
    // Whether the window shows the selection now, with or without the focus.
    bool SelectionShown(bool focused) const noexcept { return focused || !hideSelection_; }
    bool Modified() const noexcept { return modified_; }
    void SetModified(bool v) { modified_ = v; }

    // Where printing puts the text (pixels of the printer); empty (the default) leaves it to
    // the descendant's margins.
    TRect PageRect() const noexcept { return pageRect_; }
    void SetPageRect(const TRect& r) noexcept { pageRect_ = r; }

    // Where the window breaks lines with WordWrap on (pixels from the text's left edge); 0
    // (the default): at the window's width.
    int WrapWidth() const noexcept { return wrapWidth_; }
    void SetWrapWidth(int pixels);

    // The user changed the text in the window: marks it modified, fires OnChange.
    virtual void Change();
    // Whether the user may change the range now: yes when it touches no protected text, else
    // what OnProtectChange answers (no, without a handler).
    bool ChangeAllowed(int start, int length);
    // A left click at `position` that did not select: true when a link there took it.
    virtual bool ClickLink(int /*position*/) { return false; }

    // ---- The window ------------------------------------------------------------------------
    // The scroll bars the window has. With HideScrollBars (the default) a bar shows only while
    // there is something to scroll; without, it always shows, disabled while there is nothing.
    TScrollStyle ScrollBars() const noexcept { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    bool HideScrollBars() const noexcept { return hideScrollBars_; }
    void SetHideScrollBars(bool v);
    // bsSingle: the window's sunken edge; bsNone: flat.
    TFormBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle s);
    // Blank pixels inside the edge around the text, in its background colour (the scroll
    // bars stay at the edge).
    int BorderWidth() const noexcept { return borderWidth_; }
    void SetBorderWidth(int w);
    // Tab types a tab character; off (the default), Tab moves the focus on and no tab
    // character is typed.
    bool WantTabs() const noexcept { return wantTabs_; }
    void SetWantTabs(bool v);
    bool WantsKey(TKey key) const override;
    // Entering the control selects the whole text.
    bool AutoSelect() const noexcept { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    void DoEnter() override;
    // The alignment of text that brings none: setting it aligns every paragraph, and text
    // shown as plain text later takes it (PlainTextModel). Text read as RTF keeps its own.
    TAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TAlignment a);

    // At most this many characters (0, the default: no limit) by the user's typing and
    // pasting; a paragraph's end counts one. What the program puts in is never cut.
    int MaxLength() const noexcept { return maxLength_; }
    void SetMaxLength(int n);
    // The longest start of `text` (whole characters; CR LF, CR or LF one paragraph end) the
    // user may put in place of `replaced` selected characters now.
    std::string FitInsertion(std::string_view text, int replaced);

    // What the control last put on the clipboard (text, paragraphs by CR LF or LF). When the
    // window goes while the clipboard still holds it, OnSaveClipboard asks whether it stays.
    void NoteCopied(const std::string& text);
    void DestroyPeers() override;
    // The window laid the text out anew and it needs `rect`: fires OnResizeRequest.
    void RequestSize(const TRect& rect);

    classes::TNotifyEvent OnChange;
    // The user moved the caret or changed the selection in the window.
    classes::TNotifyEvent OnSelectionChange;
    TRichEditResizeEvent OnResizeRequest;
    // The user asks to change protected text (Protected in RichDocument.h): typing, deleting,
    // cutting, pasting, dropping or replacing it, or formatting it through the control's
    // commands. Fired with the range (StartPos, EndPos) and AllowChange false; the change is
    // made only when the handler sets it true, so with no handler protected text stays as
    // it is. What the program puts in (loading, Lines) is never asked about.
    TRichEditProtectChangeEvent OnProtectChange;
    TRichEditSaveClipboardEvent OnSaveClipboard;

protected:
    // The whole text was replaced by the program: the selection starts over.
    void TextReplaced();
    // `text` as a document of plain paragraphs in the control's Alignment.
    rtf::Document PlainTextModel(std::string_view text) const;

private:
    std::unique_ptr<IRichDocument> document_;
    int selStart_ = 0;
    int selLength_ = 0;
    int selSerial_ = 0;
    TRect pageRect_{};
    int wrapWidth_ = 0;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    bool hideSelection_ = true;
    bool modified_ = false;
    TScrollStyle scrollBars_ = ssNone;
    bool hideScrollBars_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
    int borderWidth_ = 0;
    bool wantTabs_ = false;
    bool autoSelect_ = false;
    TAlignment alignment_ = taLeftJustify;
    int maxLength_ = 0;
    std::optional<std::string> copied_;
};

}  // namespace ui
