// The window of the rich-text edit: a QTextEdit on the control's own document.

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/RichEdit.h"
#include "platform/ui/Screen.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/RichDocument.h"

namespace ui::qt {

namespace {

// A text window that lets the control draw over it (its frame, in the ring the window keeps
// clear around its text and scroll bars) after each painting of its own area, and asks the
// peer what of the user's typing and pasting goes in.
class TOverTextEdit : public QTextEdit {
public:
    TOverTextEdit(QWidget* parent, TControl& control) : QTextEdit(parent), control_(control) {}

    // True when a key's character must not go in (the key is then dropped).
    std::function<bool(const QKeyEvent&)> dropsKey;
    // What of a pasted or dropped text goes in.
    std::function<QString(const QString&)> fit;
    // Whether the user may change the range (start, length) now.
    std::function<bool(int, int)> mayChange;
    // The user copied or cut this text to the clipboard.
    std::function<void(const QString&)> copied;

    // Blank pixels between the edge and the text area, in the text's background colour.
    void SetBlankBorder(int pixels)
    {
        if (viewportMargins() == QMargins(pixels, pixels, pixels, pixels)) return;
        setViewportMargins(pixels, pixels, pixels, pixels);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(pixels > 0);
    }

protected:
    // The window's own area is painted here, not in paintEvent (that paints the text).
    bool event(QEvent* event) override
    {
        const bool handled = QTextEdit::event(event);
        if (event->type() == QEvent::Paint) PaintOverWidget(*this, control_);
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (dropsKey && dropsKey(*event)) {
            event->accept();
            return;
        }
        const bool copies = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut);
        const QString selected = copies ? textCursor().selection().toPlainText() : QString();
        const int before = textCursor().position();
        QTextEdit::keyPressEvent(event);
        if (copies && copied) copied(selected);
        StepOverHiddenItems(event->key(), before, event->modifiers().testFlag(Qt::ShiftModifier));
    }

    // True when the character at `position` is an item that takes no room (hidden text, a
    // note, a break): Left and Right step over such items until they passed a character that
    // shows, so no key press seems to do nothing.
    bool HiddenItemAt(int position) const
    {
        const QTextBlock block = document()->findBlock(position);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (position < f.position() || position >= f.position() + f.length()) continue;
            const QTextCharFormat format = f.charFormat();
            return format.isImageFormat() && format.hasProperty(QTextFormat::ImageWidth) &&
                   format.toImageFormat().width() == 0;
        }
        return false;
    }

    void StepOverHiddenItems(int key, int before, bool extend)
    {
        if (key != Qt::Key_Left && key != Qt::Key_Right) return;
        QTextCursor c = textCursor();
        if (c.position() == before) return;
        const auto mode = extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        const int end = document()->characterCount() - 1;
        const bool right = c.position() > before;
        // Only items passed since `before`: nothing that shows.
        const auto onlyItems = [&] {
            for (int p = std::min(before, c.position()); p < std::max(before, c.position()); ++p)
                if (!HiddenItemAt(p)) return false;
            return true;
        };
        bool moved = false;
        while (onlyItems() && (right ? c.position() < end : c.position() > 0) &&
               c.movePosition(right ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter, mode))
            moved = true;
        if (moved) setTextCursor(c);
    }

    // Text an input method commits is typed text too.
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (mayChange && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
            const QTextCursor c = textCursor();
            if (!mayChange(c.selectionStart(), c.selectionEnd() - c.selectionStart())) {
                event->accept();
                return;
            }
        }
        if (fit && !event->commitString().isEmpty()) {
            const QString part = fit(event->commitString());
            if (part != event->commitString()) event->setCommitString(part, event->replacementStart(), event->replacementLength());
        }
        QTextEdit::inputMethodEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        const QTextCursor c = textCursor();
        if (mayChange && !mayChange(c.selectionStart(), c.selectionEnd() - c.selectionStart())) return;
        if (!fit || source == nullptr || !source->hasText()) return QTextEdit::insertFromMimeData(source);
        QString text = source->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString part = fit(text);
        if (part == text) return QTextEdit::insertFromMimeData(source);
        if (part.isEmpty()) return;
        QMimeData fitted;
        fitted.setText(part);
        QTextEdit::insertFromMimeData(&fitted);
    }

private:
    TControl& control_;
};

class TRichEditPeer : public TPeer {
public:
    // A press and release in the window is a click of the control (OnClick).
    explicit TRichEditPeer(TCustomRichEdit& control) : TPeer(control) { clickOnRelease_ = true; }

    QWidget* MouseWidget() const override { return edit_ != nullptr ? edit_->viewport() : widget_.data(); }

    // The frame's ring is the control's own: its client area is the whole window.
    QPoint ToClient(QWidget* from, QPoint p) const override
    {
        if (widget_ == nullptr || from == widget_ || static_cast<TCustomRichEdit&>(control_).FrameRingWidth() == 0)
            return TPeer::ToClient(from, p);
        return from->mapTo(widget_, p);
    }

    // The whole window, not only its text: the control's frame lies around the text.
    void Invalidate(const TRect* rect) override
    {
        if (!widget_) return;
        if (rect == nullptr)
            widget_->update();
        else
            widget_->update(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && !NoteMouseCrossing(event, control_)) return true;
        // Without the focus the selection shows only where HideSelection allows it.
        if (edit_ != nullptr && watched == edit_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            focused_ = event->type() == QEvent::FocusIn;
            ShowSelection();
        }
        if (edit_ != nullptr && watched == edit_->viewport() && !redispatching_) {
            const QEvent::Type t = event->type();
            if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop)
                return TakeDrop(*static_cast<QDropEvent*>(event));
        }
        // A left click that selected nothing may be a link's.
        if (edit_ != nullptr && watched == edit_->viewport()) {
            if (event->type() == QEvent::MouseButtonPress) {
            } else if (event->type() == QEvent::MouseButtonRelease) {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton && !edit_->textCursor().hasSelection()) {
                    const int position = edit_->cursorForPosition(me->position().toPoint()).position();
                    auto& control = static_cast<TCustomRichEdit&>(control_);
                    Call([&] { control.ClickLink(position); });
                }
            }
        }
        return TPeer::eventFilter(watched, event);
    }

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        auto& control = static_cast<TCustomRichEdit&>(control_);
        edit_ = new TOverTextEdit(parent, control_);
        if (auto* doc = dynamic_cast<TQtRichDocument*>(&control.Document())) edit_->setDocument(&doc->Document());
        edit_->setAcceptRichText(false);  // pasting goes through the control: RTF or text, never HTML
        Watch(edit_->viewport());
        connect(edit_, &QTextEdit::textChanged, this, [this] {
            if (syncing_) return;
            Call([&] { static_cast<TCustomRichEdit&>(control_).Change(); });
        });
        connect(edit_, &QTextEdit::cursorPositionChanged, this, [this] { NoteSelection(); });
        connect(edit_, &QTextEdit::selectionChanged, this, [this] { NoteSelection(); });
        // A bar shown with nothing to scroll (HideScrollBars off) is shown disabled.
        for (QScrollBar* bar : {edit_->verticalScrollBar(), edit_->horizontalScrollBar()})
            connect(bar, &QScrollBar::rangeChanged, bar, [bar](int min, int max) { bar->setEnabled(max > min); });
        // The text laid out anew asks for the size it needs.
        // (The document outlives windows made for it: the peer, not the window, holds the tie.)
        connect(edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF& size) {
                    if (!widget_) return;
                    const TRect needed{0, 0, edit_->viewport()->width(), static_cast<int>(std::ceil(size.height()))};
                    Call([&] { static_cast<TCustomRichEdit&>(control_).RequestSize(needed); });
                });
        edit_->dropsKey = [this](const QKeyEvent& e) { return DropsKey(e); };
        edit_->fit = [this](const QString& text) { return Fit(text); };
        edit_->mayChange = [this](int start, int length) { return MayChange(start, length); };
        edit_->copied = [this](const QString& text) {
            Call([&] { static_cast<TCustomRichEdit&>(control_).NoteCopied(S(text)); });
        };
        return edit_;
    }

    void Sync() override
    {
        auto& control = static_cast<TCustomRichEdit&>(control_);
        edit_->setReadOnly(control.GetReadOnly());
        // A frame drawn by the control replaces the toolkit's. The text and its scroll bars sit
        // inside that frame's ring: a plain box of the ring's width, in the control's colour,
        // keeps it clear for the control to draw on.
        const int ring = control.FrameRingWidth();
        if (ring > 0) {
            edit_->setFrameStyle(QFrame::Box | QFrame::Plain);
            edit_->setLineWidth(ring);
            edit_->setMidLineWidth(0);
        } else if (control.BorderStyle() == bsNone) {
            edit_->setFrameStyle(QFrame::NoFrame);
        } else {
            edit_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            edit_->setLineWidth(1);
        }
        edit_->SetBlankBorder(control.BorderWidth());
        const TScrollStyle bars = control.ScrollBars();
        const Qt::ScrollBarPolicy shown = control.HideScrollBars() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
        edit_->setVerticalScrollBarPolicy(bars == ssVertical || bars == ssBoth ? shown : Qt::ScrollBarAlwaysOff);
        edit_->setHorizontalScrollBarPolicy(bars == ssHorizontal || bars == ssBoth ? shown : Qt::ScrollBarAlwaysOff);
        edit_->setTabChangesFocus(!control.WantsKey(VK_TAB));
        if (!control.WordWrap()) {
            edit_->setLineWrapMode(QTextEdit::NoWrap);
        } else if (control.WrapWidth() > 0) {
            edit_->setLineWrapMode(QTextEdit::FixedPixelWidth);
            edit_->setLineWrapColumnOrWidth(control.WrapWidth());
        } else {
            edit_->setLineWrapMode(QTextEdit::WidgetWidth);
        }
        if (serial_ != control.SelSerial() || shown_ != control.SelectionShown(focused_)) {
            serial_ = control.SelSerial();
            ShowSelection();
        }
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Base, ToQColor(control.Color()));
        pal.setColor(QPalette::WindowText, ToQColor(control.Color()));
        edit_->setPalette(pal);
    }

private:
    // The range (start, length) a key changes; nullopt for a key that changes no text (a
    // paste is asked about where it goes in).
    std::optional<std::pair<int, int>> KeyRange(const QKeyEvent& e) const
    {
        QTextCursor c = edit_->textCursor();
        const std::pair<int, int> selection{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
        if (e.matches(QKeySequence::Cut)) return c.hasSelection() ? std::optional(selection) : std::nullopt;
        if (e.matches(QKeySequence::Paste) || e.matches(QKeySequence::Undo) || e.matches(QKeySequence::Redo) ||
            e.matches(QKeySequence::Copy))
            return std::nullopt;
        struct Deletion {
            QKeySequence::StandardKey key;
            QTextCursor::MoveOperation move;
        };
        static const Deletion kDeletions[] = {
            {QKeySequence::DeleteStartOfWord, QTextCursor::PreviousWord},
            {QKeySequence::DeleteEndOfWord, QTextCursor::NextWord},
            {QKeySequence::DeleteEndOfLine, QTextCursor::EndOfLine},
            {QKeySequence::Delete, QTextCursor::NextCharacter},
        };
        std::optional<QTextCursor::MoveOperation> move;
        for (const Deletion& d : kDeletions)
            if (e.matches(d.key)) move = d.move;
        if (!move && e.key() == Qt::Key_Backspace) move = QTextCursor::PreviousCharacter;
        if (move) {
            if (c.hasSelection()) return selection;
            c.movePosition(*move, QTextCursor::KeepAnchor);
            return std::pair{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
        }
        if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter || e.key() == Qt::Key_Tab) return selection;
        if (e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return std::nullopt;
        const QString typed = e.text();
        if (typed.isEmpty() || !typed.at(0).isPrint()) return std::nullopt;
        return selection;
    }

    // Whether the control lets the user change the range now (OnProtectChange for protected
    // text); a refusal beeps.
    bool MayChange(int start, int length)
    {
        bool allowed = true;
        Call([&] {
            allowed = static_cast<TCustomRichEdit&>(control_).ChangeAllowed(start, length);
            if (!allowed) Beep();
        });
        return allowed;
    }

    // A key whose character may not go in: a change of protected text the control refuses, a
    // tab without WantTabs, or a character beyond MaxLength (which beeps).
    bool DropsKey(const QKeyEvent& e)
    {
        if (edit_->isReadOnly()) return false;
        auto& control = static_cast<TCustomRichEdit&>(control_);
        const bool tab = e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab;
        if (tab && !control.WantTabs()) return true;
        if (const std::optional<std::pair<int, int>> range = KeyRange(e)) {
            if (!MayChange(range->first, range->second)) return true;
            // Typed at the edge of protected text, the text is the user's own: not protected.
            if (range->second == 0 && IsProtectedFormat(edit_->textCursor().charFormat()) &&
                !control.Document().Protected(range->first, 0))
                edit_->setCurrentCharFormat(WithoutProtection(edit_->textCursor().charFormat()));
        }
        QString typed;
        if (tab) {
            typed = QStringLiteral("\t");
        } else if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
            typed = QStringLiteral("\n");
        } else {
            // Control keys are commands (Ctrl+V pastes), not characters.
            if (e.modifiers() & Qt::ControlModifier) return false;
            typed = e.text();
            if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
        }
        return Fit(typed) != typed;
    }

    // What of `text` the control lets the user put in place of the selection.
    QString Fit(const QString& text)
    {
        const QTextCursor c = edit_->textCursor();
        const std::string bytes = S(text);
        std::string fitted = bytes;
        Call([&] {
            fitted = static_cast<TCustomRichEdit&>(control_).FitInsertion(bytes, c.selectionEnd() - c.selectionStart());
            if (fitted.size() < bytes.size()) Beep();
        });
        return fitted.size() == bytes.size() ? text : Q(fitted);
    }

    // Puts the control's selection into the window, or only its caret while the selection
    // is hidden; the control keeps its selection either way.
    void ShowSelection()
    {
        auto& control = static_cast<TCustomRichEdit&>(control_);
        shown_ = control.SelectionShown(focused_);
        const int caret = control.SelStart() + control.SelLength();
        QTextCursor c = edit_->textCursor();
        c.setPosition(shown_ ? control.SelStart() : caret);
        c.setPosition(caret, QTextCursor::KeepAnchor);
        const bool syncing = syncing_;
        syncing_ = true;
        edit_->setTextCursor(c);
        syncing_ = syncing;
    }

    // Passes a drag event on to the text window offering only the effect the drop rule picks,
    // so the window's own handling takes that one; answers that the event was handled.
    bool TakeDrop(QDropEvent& event)
    {
        int allowed = 0;
        if (event.possibleActions() & Qt::CopyAction) allowed |= deCopy;
        if (event.possibleActions() & Qt::MoveAction) allowed |= deMove;
        int effect = RichDropEffect(event.modifiers().testFlag(Qt::ControlModifier), allowed);
        if (effect != deNone && event.type() == QEvent::Drop) {
            // Where the text goes in, and (when it moves out of this window) where it comes
            // from, must both be free to change, else it goes in nowhere, or goes in as a copy.
            const int at = edit_->cursorForPosition(event.position().toPoint()).position();
            if (!MayChange(at, 0)) effect = deNone;
            const QTextCursor source = edit_->textCursor();
            const bool fromHere = event.source() == edit_ || event.source() == edit_->viewport();
            if (effect == deMove && fromHere && source.hasSelection() &&
                !MayChange(source.selectionStart(), source.selectionEnd() - source.selectionStart()))
                effect = (allowed & deCopy) != 0 ? deCopy : deNone;
        }
        if (effect == deNone) {
            event.ignore();
            return true;
        }
        const Qt::DropAction action = effect == deCopy ? Qt::CopyAction : Qt::MoveAction;
        redispatching_ = true;
        const QEvent::Type t = event.type();
        std::unique_ptr<QDropEvent> only;
        if (t == QEvent::DragEnter)
            only = std::make_unique<QDragEnterEvent>(event.position().toPoint(), action, event.mimeData(),
                                                      event.buttons(), event.modifiers());
        else if (t == QEvent::DragMove)
            only = std::make_unique<QDragMoveEvent>(event.position().toPoint(), action, event.mimeData(),
                                                     event.buttons(), event.modifiers());
        else
            only = std::make_unique<QDropEvent>(event.position(), action, event.mimeData(), event.buttons(),
                                                event.modifiers());
        QCoreApplication::sendEvent(edit_->viewport(), only.get());
        redispatching_ = false;
        event.setDropAction(only->dropAction());
        event.setAccepted(only->isAccepted());
        return true;
    }

    void NoteSelection()
    {
        if (syncing_) return;
        const QTextCursor c = edit_->textCursor();
        Call([&] {
            static_cast<TCustomRichEdit&>(control_).SetSelectionByUser(c.selectionStart(),
                                                                       c.selectionEnd() - c.selectionStart());
        });
    }

    TOverTextEdit* edit_ = nullptr;
    int serial_ = -1;
    bool focused_ = false;
    bool shown_ = true;
    bool redispatching_ = false;
};

}  // namespace

void RegisterRichEditPeers() { RegisterPeer<TCustomRichEdit, TRichEditPeer>(); }

}  // namespace ui::qt
