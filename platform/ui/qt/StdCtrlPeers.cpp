// The peers of the standard controls (labels, panels, group boxes, edits, buttons, check
// boxes, list and combo boxes) and of the extra ones (images, shapes, splitters). List and
// combo boxes show their items through an item model that reads the control's items.

#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/ItemModels.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/QtCanvas.h"

namespace ui::qt {

namespace {

// Draws one bevel and shrinks `r` by `width` on every side, so the caller's next drawing lands
// inside it. bvSpace draws nothing but still takes its room; bvNone takes none. For example, a
// 100×40 rect with width 2 leaves 96×36 starting at (2, 2).
void DrawBevel(QPainter& p, QRect& r, TBevelCut cut, int width, const QPalette& pal)
{
    if (cut == bvNone) return;
    // qDrawShadePanel draws it sunken for bvLowered and raised otherwise.
    if (cut != bvSpace) qDrawShadePanel(&p, r, pal, cut == bvLowered, width);
    r.adjust(width, width, -width, -width);
}


// ---- Label, panel, group box ---------------------------------------------------------------

class TLabelPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    // With clickOnRelease_ set, a press and a release in the label make a click of the control.
    QWidget* CreateWidget(QWidget* parent) override
    {
        clickOnRelease_ = true;
        return label_ = new QLabel(parent);
    }
    void Sync() override
    {
        auto& l = static_cast<TLabel&>(control_);
        // The buddy is the widget of the focus control's peer. It is null when no focus control is
        // set or its peer has no widget yet.
        QWidget* buddy = l.FocusControl() != nullptr && PeerOf(*l.FocusControl()) != nullptr
                             ? PeerOf(*l.FocusControl())->Widget()
                             : nullptr;
        label_->setBuddy(buddy);
        // Made before the control it names: look again once the form's widgets are made.
        if (buddy == nullptr && l.FocusControl() != nullptr) QTimer::singleShot(0, this, [this] { Changed(); });
        // QLabel turns an & into a mnemonic only when it has a buddy. Without one, the caption
        // goes through StripHotkey so the marker does not show as text.
        const QString text = buddy != nullptr ? Q(l.Caption()) : Q(StripHotkey(l.Caption()));
        // The text is set only when it differs, so a sync that changes nothing leaves the label as
        // it is.
        if (label_->text() != text) label_->setText(text);
        // tlTop, and any other layout, keeps the text at the top.
        Qt::Alignment v = Qt::AlignTop;
        if (l.Layout() == tlCenter) v = Qt::AlignVCenter;
        if (l.Layout() == tlBottom) v = Qt::AlignBottom;
        label_->setAlignment(ToQAlign(l.Alignment()) | v);
        label_->setWordWrap(l.WordWrap());
        // A transparent label fills no background, so its parent shows through. Otherwise it fills
        // with the Window colour set below.
        label_->setAutoFillBackground(!l.Transparent());
        QPalette pal = label_->palette();
        pal.setColor(QPalette::Window, ToQColor(l.Color()));
        label_->setPalette(pal);
        // AutoSize fits the bounds to the text on a single line, measured with TextShowMnemonic so
        // an & is not counted as a character. With WordWrap the size is left as the control has
        // it. Left and Top are kept.
        if (l.AutoSize() && !l.WordWrap()) {
            const QSize size = label_->fontMetrics().size(Qt::TextShowMnemonic, text);
            control_.SetBounds(control_.Left(), control_.Top(), size.width(), size.height());
        }
    }

private:
    QLabel* label_ = nullptr;
};

class TPanelPeer : public TPaintPeer {
public:
    explicit TPanelPeer(TControl& control) : TPaintPeer(control, true) {}

protected:
    // Paints in layers, each taking its room from `r`: the fill, a black line for bsSingle, the
    // outer bevel, BorderWidth of gap, the inner bevel, then the caption in what is left. For
    // example, 100×40 with bsSingle, BevelWidth 1 and BorderWidth 2 leaves 98×38, then 96×36, then
    // 92×32, then 90×30.
    void Paint(QPainter& p, QWidget& w) override
    {
        auto& panel = static_cast<TPanel&>(control_);
        QRect r = w.rect();
        p.fillRect(r, ToQColor(panel.Color()));
        if (panel.BorderStyle() == bsSingle) {
            qDrawPlainRect(&p, r, Qt::black);
            r.adjust(1, 1, -1, -1);
        }
        DrawBevel(p, r, panel.BevelOuter(), panel.BevelWidth(), w.palette());
        r.adjust(panel.BorderWidth(), panel.BorderWidth(), -panel.BorderWidth(), -panel.BorderWidth());
        DrawBevel(p, r, panel.BevelInner(), panel.BevelWidth(), w.palette());
        p.setPen(ToQColor(panel.Font()->Color()));
        // The caption is centred vertically, with its hotkey letter underlined.
        p.drawText(r, static_cast<int>(ToQAlign(panel.Alignment()) | Qt::AlignVCenter) | Qt::TextShowMnemonic,
                   Q(panel.Caption()));
    }
};

class TGroupBoxPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    // With clickOnRelease_ set, a press and a release on the box make a click of the control.
    QWidget* CreateWidget(QWidget* parent) override
    {
        clickOnRelease_ = true;
        return box_ = new QGroupBox(parent);
    }
    void Sync() override
    {
        // The title is set only when the caption differs.
        if (box_->title() != Q(control_.Caption())) box_->setTitle(Q(control_.Caption()));
    }
    QGroupBox* box_ = nullptr;
};

// The radio buttons are the peer's own children of the group box, one per item. Which one is
// checked comes only from the control's ItemIndex.
class TRadioGroupPeer : public TGroupBoxPeer {
public:
    using TGroupBoxPeer::TGroupBoxPeer;

protected:
    void Sync() override
    {
        // The base sync sets the caption first.
        TGroupBoxPeer::Sync();
        auto& g = static_cast<TRadioGroup&>(control_);
        QStringList texts;
        for (int i = 0; i < g.Items()->Count(); ++i) texts << Q(g.Items()->Get(i));
        // Buttons are rebuilt only when the item texts change. deleteLater keeps each old button
        // until control returns to the event loop, so a button whose signal is being delivered is
        // not destroyed under it.
        if (texts != texts_) {
            for (QRadioButton* b : buttons_) b->deleteLater();
            buttons_.clear();
            for (int i = 0; i < texts.size(); ++i) {
                auto* b = new QRadioButton(texts[i], box_);
                // Not auto-exclusive: the toolkit does not uncheck the other buttons itself. The
                // loop below sets each button's check state from ItemIndex on every sync.
                b->setAutoExclusive(false);
                // The peer's eventFilter sees the buttons' events as well as the box's.
                b->installEventFilter(this);
                connect(b, &QRadioButton::clicked, this,
                        [this, i] { React([&] { static_cast<TRadioGroup&>(control_).SetItemIndex(i); }); });
                b->show();
                buttons_.push_back(b);
            }
            texts_ = texts;
        }
        // The buttons share the area below the caption in columns, rows of equal height.
        const TRect area = g.AlignRect();
        const int count = static_cast<int>(buttons_.size());
        // Columns below 1 count as 1, and rows are at least 1, so neither division below is by
        // zero.
        const int columns = std::max(1, g.Columns());
        // Rows are the count divided by the columns, rounded up. For example, 5 items in 2 columns
        // give 3 rows, and item 3 goes to column 1 (3 / 3), row 0 (3 % 3).
        const int rows = std::max(1, (count + columns - 1) / columns);
        const int colWidth = area.Width() / columns;
        const int rowHeight = area.Height() / rows;
        for (int i = 0; i < count; ++i) {
            QRadioButton* b = buttons_[static_cast<std::size_t>(i)];
            // While the blocker lives, the setChecked below emits no toggled signal.
            const QSignalBlocker block(b);
            // Each button starts 6 pixels into its column and is 8 pixels narrower than the
            // column.
            b->setGeometry(area.Left + 6 + (i / rows) * colWidth, area.Top + (i % rows) * rowHeight, colWidth - 8,
                           rowHeight);
            b->setChecked(i == g.ItemIndex());
            b->setEnabled(g.ItemEnabled(i));
        }
    }

private:
    QStringList texts_;
    std::vector<QRadioButton*> buttons_;
};

// ---- Edits ---------------------------------------------------------------------------------

// The character a password edit shows for each one typed (the toolkit's style chooses one
// of its own otherwise), and no caret for edits that show their parts as selections.
class TEditStyle : public QProxyStyle {
public:
    // 0 leaves the style's own mask character.
    char32_t passwordChar = 0;
    // Set for edits that hide the caret.
    bool noCaret = false;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        // The style answers with the character's code point as an int.
        if (hint == SH_LineEdit_PasswordCharacter && passwordChar != 0) return static_cast<int>(passwordChar);
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // A zero-width text cursor draws nothing, so no caret shows.
        if (metric == PM_TextCursorWidth && noCaret) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A line edit that keeps a ring along its edges for the control to draw over (its frame),
// and lets the control draw over it after its own painting.
class TOverLineEdit : public QLineEdit {
public:
    TOverLineEdit(QWidget* parent, TControl& control) : QLineEdit(parent), control_(control) {}

protected:
    // The control's drawing comes after the line edit's own painting, so it lies on top.
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        PaintOverWidget(*this, control_);
    }

private:
    TControl& control_;
};

class TEditPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    // textEdited fires only for the user's edits, not for setText, so the text Sync sets does not
    // come back as the user's.
    QWidget* CreateWidget(QWidget* parent) override
    {
        edit_ = new TOverLineEdit(parent, control_);
        connect(edit_, &QLineEdit::textEdited, this,
                [this](const QString& text) { Call([&] { static_cast<TCustomEdit&>(control_).SetTextByUser(S(text)); }); });
        // The line edit counts in UTF-16 units. Start and length are turned into UTF-8 byte counts
        // by encoding the text before and inside the selection. For example, with "é1" and the
        // caret after the 1, the position is 2 and the byte offset is 3.
        const auto noteSelection = [this] {  // the edit keeps the user's selection in bytes
            const QString t = edit_->text();
            // With no selection, the start is the caret and the length comes out 0.
            const int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
            const int bytes = static_cast<int>(S(t.left(start)).size());
            const int length = static_cast<int>(S(t.mid(start, edit_->selectedText().size())).size());
            Call([&] { static_cast<TCustomEdit&>(control_).SetSelectionByUser(bytes, length); });
        };
        connect(edit_, &QLineEdit::cursorPositionChanged, this, noteSelection);
        connect(edit_, &QLineEdit::selectionChanged, this, noteSelection);
        return edit_;
    }
    void Sync() override
    {
        auto& e = static_cast<TEdit&>(control_);
        // MaxLength holds back what the user types; a text the program sets shows whole (a
        // mapped combo's display text is longer than the code its field stores), where the
        // line edit would cut it to its limit.
        const QString text = Q(e.Text());
        // The limit is MaxLength, or 32767 when MaxLength is 0, but never below the text's length.
        // For example, MaxLength 5 with a 7-character text set by the program gives a limit of 7.
        edit_->setMaxLength(std::max(e.MaxLength() > 0 ? e.MaxLength() : 32767, static_cast<int>(text.size())));
        if (edit_->text() != text) {
            // Setting the text moves the caret; that is no move of the user's.
            const QSignalBlocker block(edit_);
            edit_->setText(text);
        }
        edit_->setEchoMode(e.PasswordChar() != 0 ? QLineEdit::Password : QLineEdit::Normal);
        // A new style is made only when a non-zero mask character differs from the one shown, or
        // when the caret setting changes.
        if ((e.PasswordChar() != 0 && e.PasswordChar() != shownPasswordChar_) || e.CaretHidden() != caretHidden_) {
            // The edit reads the style's answers when the style is set: a new style each time.
            auto* style = new TEditStyle;
            // Through unsigned char, a char above 127 becomes a code point from 128 to 255 rather
            // than a negative number.
            style->passwordChar = static_cast<unsigned char>(e.PasswordChar());
            style->noCaret = e.CaretHidden();
            // Parented to the edit, the style goes with the widget. The previous style goes by
            // deleteLater once the new one is set.
            style->setParent(edit_);
            edit_->setStyle(style);
            if (style_ != nullptr) style_->deleteLater();
            style_ = style;
            caretHidden_ = e.CaretHidden();
            if (e.PasswordChar() != 0 && e.PasswordChar() != shownPasswordChar_) {
                shownPasswordChar_ = e.PasswordChar();
                edit_->setEchoMode(QLineEdit::Normal);  // the mask is taken when the mode is set
                edit_->setEchoMode(QLineEdit::Password);
            }
        }
        edit_->setReadOnly(e.ReadOnly());
        edit_->setAlignment((e.Alignment() == taRightJustify ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // A ring drawn by the control replaces the toolkit's frame.
        const int ring = e.FrameRingWidth();
        // The toolkit's frame shows only when no ring is drawn and the control shows a border.
        edit_->setFrame(ring == 0 && e.ShowsBorder());
        const TRect& m = e.TextMargins();
        // The ring widens only the left and right margins. For example, a ring of 2 and a left
        // margin of 3 keep the text 5 pixels from the left edge.
        edit_->setTextMargins(ring + m.Left, m.Top, ring + m.Right, m.Bottom);
        // The control's selection is put into the edit only when its serial changes, so each Sync
        // does not undo the user's own selection.
        if (e.SelSerial() != appliedSelSerial_) {
            appliedSelSerial_ = e.SelSerial();
            const std::string& text = e.Text();
            // Byte offsets become UTF-16 positions by decoding the bytes before and inside the
            // selection.
            const int start = static_cast<int>(Q(text.substr(0, e.SelStart())).size());
            const int length = static_cast<int>(Q(text.substr(e.SelStart(), e.SelLength())).size());
            const QSignalBlocker block(edit_);  // the control knows its selection already
            if (length > 0)
                edit_->setSelection(start, length);
            else
                edit_->setCursorPosition(start);
        }
        QPalette pal = edit_->palette();
        pal.setColor(QPalette::Base, ToQColor(e.Color()));
        // HideSelection: without the focus the selected text looks like the rest.
        const bool hide = e.HideSelection();
        // Inactive is the palette group without the focus. Under HideSelection the highlight takes
        // the base and text colours, so the selected text looks like the rest.
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     hide ? pal.color(QPalette::Base) : pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     hide ? pal.color(QPalette::Text) : pal.color(QPalette::Active, QPalette::HighlightedText));
        edit_->setPalette(pal);
        edit_->update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event NoteMouseCrossing answers false for is eaten here.
        if (watched == widget_) {
            if (!NoteMouseCrossing(event, control_)) return true;
            if (event->type() == QEvent::FocusIn) {
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                auto& e = static_cast<TCustomEdit&>(control_);
                // AutoSelect selects everything on focus by keyboard, but not on a mouse click
                // (which places the caret) or on a popup closing. The zero timer runs after the
                // line edit's own focus handling. It checks again that the edit still exists and
                // still has the focus.
                if (e.AutoSelect() && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
                    QTimer::singleShot(0, edit_, [edit = QPointer<QLineEdit>(edit_)] {
                        if (edit && edit->hasFocus()) edit->selectAll();
                    });
            }
        }
        return TPeer::eventFilter(watched, event);
    }

private:
    QLineEdit* edit_ = nullptr;
    TEditStyle* style_ = nullptr;
    // The mask character the current style shows; 0 until a password character is set.
    char shownPasswordChar_ = 0;
    bool caretHidden_ = false;
    // The SelSerial last put into the edit.
    int appliedSelSerial_ = 0;
};

// Qt leaves a caret out of view when its line is taller than the window (a one-row cell
// editor); the caret's line then goes to the top, as much of it as fits.
void ScrollCaretIntoView(QPlainTextEdit& memo)
{
    // After ensureCursorVisible, nothing more is done when the caret's rect lies within the
    // viewport's height.
    memo.ensureCursorVisible();
    const QRect caret = memo.cursorRect();
    if (caret.top() >= 0 && caret.bottom() <= memo.viewport()->height()) return;
    const QTextCursor cursor = memo.textCursor();
    // lineForTextPosition gives an invalid line when the block has no layout; then nothing is
    // scrolled.
    const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    if (line.isValid()) memo.verticalScrollBar()->setValue(cursor.block().firstLineNumber() + line.lineNumber());
}

class TMemoPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    // The memo's viewport is watched as well as the memo, so events on the text area reach the
    // peer.
    QWidget* CreateWidget(QWidget* parent) override
    {
        memo_ = new QPlainTextEdit(parent);
        Watch(memo_->viewport());
        // textChanged also fires for setPlainText in Sync. With syncing_ set, that change is not
        // reported as the user's.
        connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
            if (syncing_) return;
            Call([&] { static_cast<TCustomEdit&>(control_).SetTextByUser(FromEditorText(memo_->toPlainText())); });
        });
        return memo_;
    }
    void Sync() override
    {
        auto& m = static_cast<TMemo&>(control_);
        const QString text = ToEditorText(m.Text());
        // setPlainText clears the undo history and moves the caret, so it runs only when the text
        // differs.
        if (memo_->toPlainText() != text) memo_->setPlainText(text);
        memo_->setReadOnly(m.ReadOnly());
        memo_->setLineWrapMode(m.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Without WantTabs, Tab moves the focus instead of typing.
        memo_->setTabChangesFocus(!m.WantTabs());
        const bool v = m.ScrollBars() == ssVertical || m.ScrollBars() == ssBoth;
        const bool h = m.ScrollBars() == ssHorizontal || m.ScrollBars() == ssBoth;
        // Each bar is either always on or always off; there is no as-needed mode here.
        memo_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        memo_->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QPalette pal = memo_->palette();
        pal.setColor(QPalette::Base, ToQColor(m.Color()));
        memo_->setPalette(pal);
        // A new ScrollCaretSerial asks for one scroll to the caret.
        if (m.ScrollCaretSerial() != appliedScrollCaretSerial_) {
            appliedScrollCaretSerial_ = m.ScrollCaretSerial();
            // After the placement that follows this sync has laid the text out anew.
            QTimer::singleShot(0, memo_, [memo = memo_] { ScrollCaretIntoView(*memo); });
        }
    }

private:
    QPlainTextEdit* memo_ = nullptr;
    int appliedScrollCaretSerial_ = 0;
};

class TSpinEditPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        spin_ = new QSpinBox(parent);
        // Every value change, typed or stepped, goes to the control as its decimal text.
        connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
            Call([&] { static_cast<TCustomEdit&>(control_).SetTextByUser(std::to_string(value)); });
        });
        return spin_;
    }
    void Sync() override
    {
        auto& s = static_cast<TSpinEdit&>(control_);
        // MinValue and MaxValue both 0 mean no limit, which gives the full int range. A maximum
        // below the minimum is raised to it. For example, Min 10 and Max 5 give the range 10 to
        // 10.
        const bool limited = s.MinValue() != 0 || s.MaxValue() != 0;
        spin_->setRange(limited ? s.MinValue() : INT_MIN, limited ? std::max(s.MinValue(), s.MaxValue()) : INT_MAX);
        spin_->setSingleStep(s.Increment());
        // The value is set after the range, so the spin box clamps it into the range.
        spin_->setValue(s.Value());
        spin_->setReadOnly(s.ReadOnly());
    }

private:
    QSpinBox* spin_ = nullptr;
};

// ---- Buttons -------------------------------------------------------------------------------

class TButtonPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        button_ = new QPushButton(parent);
        // Not auto-default: the button does not become the default when it takes the focus. Only
        // Default() decides that.
        button_->setAutoDefault(false);
        connect(button_, &QPushButton::clicked, this, [this] { Call([&] { control_.Click(); }); });
        return button_;
    }
    void Sync() override
    {
        auto& b = static_cast<TButton&>(control_);
        if (button_->text() != Q(b.Caption())) button_->setText(Q(b.Caption()));
        button_->setDefault(b.Default());
        // Only a TBitBtn gets an icon, made from its glyph.
        if (auto* bit = dynamic_cast<TBitBtn*>(&b)) button_->setIcon(IconOf(*bit->Glyph()));
    }

private:
    QPushButton* button_ = nullptr;
};

class TSpeedButtonPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        button_ = new QToolButton(parent);
        // With NoFocus, a click on the button leaves the focus where it was.
        button_->setFocusPolicy(Qt::NoFocus);
        button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(button_, &QToolButton::clicked, this, [this] {
            React([&] { control_.Click(); });
        });
        return button_;
    }
    void Sync() override
    {
        auto& b = static_cast<TSpeedButton&>(control_);
        button_->setText(Q(b.Caption()));
        button_->setIcon(IconOf(*b.Glyph()));
        // The button can stay down only when it has a GroupIndex. Down() sets its state.
        button_->setCheckable(b.GroupIndex() != 0);
        button_->setChecked(b.Down());
        button_->setAutoRaise(b.Flat());
    }

private:
    QToolButton* button_ = nullptr;
};

class TCheckBoxPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        box_ = new QCheckBox(parent);
        // A click toggles the control. The next Sync then sets the box's state from the control,
        // so the box shows what the control holds.
        connect(box_, &QCheckBox::clicked, this, [this] {
            React([&] { static_cast<TCheckBox&>(control_).Toggle(); });
        });
        return box_;
    }
    void Sync() override
    {
        auto& c = static_cast<TCheckBox&>(control_);
        if (box_->text() != Q(c.Caption())) box_->setText(Q(c.Caption()));
        box_->setTristate(c.AllowGrayed());
        box_->setCheckState(c.State() == cbChecked   ? Qt::Checked
                            : c.State() == cbGrayed ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
        // taLeftJustify puts the caption left of the box; RightToLeft here only swaps their
        // places.
        box_->setLayoutDirection(c.Alignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    }

private:
    QCheckBox* box_ = nullptr;
};

class TRadioButtonPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        button_ = new QRadioButton(parent);
        // Not auto-exclusive: checking is left to the control's Checked in Sync.
        button_->setAutoExclusive(false);
        connect(button_, &QRadioButton::clicked, this, [this] {
            React([&] { control_.Click(); });
        });
        return button_;
    }
    void Sync() override
    {
        auto& r = static_cast<TRadioButton&>(control_);
        if (button_->text() != Q(r.Caption())) button_->setText(Q(r.Caption()));
        button_->setChecked(r.Checked());
    }

private:
    QRadioButton* button_ = nullptr;
};

// Rows of an owner-drawn list box: the control draws each one on its canvas; a click in the
// check strip of a check list box, or Space on its current row, toggles the item.
class TOwnerDrawDelegate : public TRowHeightDelegate {
public:
    // Rows start at the list's ItemHeight.
    TOwnerDrawDelegate(QObject* parent, TListBox& list) : TRowHeightDelegate(parent, list.ItemHeight()), list_(list) {}

    // The view's state becomes the control's owner-draw state. The canvas paints through this
    // painter only for the call and is detached after it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TOwnerDrawState state;
        if (option.state & QStyle::State_Selected) state.Include(odSelected);
        if (option.state & QStyle::State_HasFocus) state.Include(odFocused);
        if (!(option.state & QStyle::State_Enabled)) state.Include(odDisabled);
        const QRect r = option.rect;
        painter->save();
        TQtDevice device(*painter);
        list_.Canvas()->SetDevice(&device);
        // QRect's right and bottom are inclusive, so 1 is added. For example, a row at (0, 16) of
        // 100×16 has right 99 and bottom 31, giving bounds {0, 16, 100, 32}.
        list_.Canvas()->SetBounds({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        Application().SafeCall(&list_, [&] {
            list_.PaintItem(index.row(), {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, state);
        });
        list_.Canvas()->SetDevice(nullptr);
        painter->restore();
    }

    // Acts only for a check list box. Either a mouse release within kCheckWidth pixels of the
    // row's left edge, or Space or Select, toggles the row, and the answer true ends the event
    // there. Anything else returns false and the view handles it.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        auto* check = dynamic_cast<TCheckListBox*>(&list_);
        if (check == nullptr) return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (p.x() >= option.rect.left() + TCheckListBox::kCheckWidth) return false;
        } else if (event->type() == QEvent::KeyPress) {
            // The view offers Space to the current row's delegate, as it does for plain rows.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        } else {
            return false;
        }
        Application().SafeCall(check, [&] { check->ToggleByUser(index.row()); });
        return true;
    }

private:
    TListBox& list_;
};

// ---- Lists ---------------------------------------------------------------------------------

// The rows the selection model holds, sorted, each once.
std::vector<int> SelectedRows(const QItemSelectionModel& selection)
{
    // selectedIndexes gives one entry per selected index, in no set order. Sorting and unique turn
    // that into ascending rows.
    std::vector<int> rows;
    for (const QModelIndex& index : selection.selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

class TListBoxPeer : public TPeer {
public:
    using TPeer::TPeer;
    ~TListBoxPeer() override
    {
        // The widget goes later than the model: it must not read it meanwhile.
        if (widget_) list_->setModel(nullptr);
    }

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        auto& box = static_cast<TListBox&>(control_);
        auto* check = dynamic_cast<TCheckListBox*>(&box);
        list_ = new QListView(parent);
        // Scrolling per item makes the bar's value a row number, the value ScrolledByUser gets.
        list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list_->setUniformItemSizes(true);
        // Rows cannot be edited in place.
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        TItemModelHooks hooks;
        if (check != nullptr)
            hooks.checkedByUser = [this, check](int row, bool checked) {
                if (row < check->Items()->Count() && check->Checked(row) != checked)
                    Call([&] { check->ToggleByUser(row); });
            };
        model_ = std::make_unique<TItemStringsModel>(*box.Items(), check != nullptr, std::move(hooks));
        list_->setModel(model_.get());
        // The delegate is parented to the view. Plain lists start at 16 pixels per row until Sync
        // sets ItemHeight.
        delegate_ = box.OwnerDrawn() ? new TOwnerDrawDelegate(list_, box) : new TRowHeightDelegate(list_, 16);
        list_->setItemDelegate(delegate_);
        Watch(list_->viewport());
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UserSelected(); });
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { Call([&] { static_cast<TListBox&>(control_).ScrolledByUser(value); }); });
        return list_;
    }

    void UserSelected()
    {
        // Changes Sync made are not the user's. Neither are those made while the model is
        // Noticing.
        if (syncing_ || model_->Noticing()) return;
        const std::vector<int> selected = SelectedRows(*list_->selectionModel());
        // The current row is -1 when the view has none.
        const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
        Call([&] { static_cast<TListBox&>(control_).SelectByUser(current, selected); });
    }

    void Sync() override
    {
        auto& l = static_cast<TListBox&>(control_);
        // For the whole of Sync, the scroll bar's changes are not reported as the user's
        // scrolling.
        const QSignalBlocker blockScroll(list_->verticalScrollBar());
        delegate_->SetHeight(l.ItemHeight());
        // Not MultiSelect gives single selection. ExtendedSelect gives shift and ctrl ranges;
        // otherwise each click toggles a row.
        list_->setSelectionMode(!l.MultiSelect()      ? QAbstractItemView::SingleSelection
                                : l.ExtendedSelect() ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::MultiSelection);
        SyncSelection();
        QPalette pal = list_->palette();
        pal.setColor(QPalette::Base, ToQColor(l.Color()));
        list_->setPalette(pal);
    }

private:
    // The selection model holds the rows the control has selected, and its current row.
    void SyncSelection()
    {
        auto& l = static_cast<TListBox&>(control_);
        // The view hears of the change and repaints it; UserSelected knows Sync made it.
        QItemSelectionModel* selection = list_->selectionModel();
        // Only rows both the control and the model have are looked at, so a row the model lacks is
        // never selected.
        const int count = std::min(l.Items()->Count(), model_->rowCount());
        std::vector<int> wanted;
        for (int i = 0; i < count; ++i)
            if (l.MultiSelect() ? l.Selected(i) : i == l.ItemIndex()) wanted.push_back(i);
        // The selection is replaced only when it differs, and ClearAndSelect replaces it whole in
        // one change.
        if (wanted != SelectedRows(*selection)) {
            QItemSelection rows;
            for (int i : wanted) rows.select(model_->index(i, 0), model_->index(i, 0));
            selection->select(rows, QItemSelectionModel::ClearAndSelect);
        }
        // NoUpdate moves the current row without touching the selection.
        if (l.ItemIndex() >= 0 && l.ItemIndex() < count && selection->currentIndex().row() != l.ItemIndex())
            selection->setCurrentIndex(model_->index(l.ItemIndex(), 0), QItemSelectionModel::NoUpdate);
    }

    QListView* list_ = nullptr;
    std::unique_ptr<TItemStringsModel> model_;
    // Owned by the view as its parent.
    TRowHeightDelegate* delegate_ = nullptr;
};

// Rows of an owner-drawn combo box's list: the control measures and draws each one.
class TComboItemDelegate : public QStyledItemDelegate {
public:
    TComboItemDelegate(QObject* parent, TComboBox& combo) : QStyledItemDelegate(parent), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TOwnerDrawState state;
        // A row under the mouse also counts as selected, so the hovered row shows highlighted.
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state.Include(odSelected);
        if (!(option.state & QStyle::State_Enabled)) state.Include(odDisabled);
        const QRect r = option.rect;
        painter->save();
        TQtDevice device(*painter);
        combo_.Canvas()->SetDevice(&device);
        // The canvas covers the row's rect, with its inclusive right and bottom raised by 1.
        combo_.Canvas()->SetBounds({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        Application().SafeCall(&combo_, [&] {
            combo_.PaintItem(index.row(), {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, state);
        });
        combo_.Canvas()->SetDevice(nullptr);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // MeasureItem may change the height from ItemHeight. The width is the base delegate's.
        int height = combo_.ItemHeight();
        Application().SafeCall(&combo_, [&] { combo_.MeasureItem(index.row(), height); });
        return {QStyledItemDelegate::sizeHint(option, index).width(), height};
    }

private:
    TComboBox& combo_;
};

class TComboWidget : public QComboBox {
public:
    TComboWidget(QWidget* parent, TComboBox& combo) : QComboBox(parent), combo_(combo)
    {
        // activated fires for a user's pick by click or Enter, which marks the list's close-up as
        // a choice.
        connect(this, &QComboBox::activated, this, [this] { chosen_ = true; });
    }
    std::function<void()> onDropDown;
    std::function<void(bool)> onCloseUp;
    void showPopup() override
    {
        chosen_ = false;
        listShown_ = true;
        // The control hears of the drop-down before the list is shown.
        if (onDropDown) onDropDown();
        QComboBox::showPopup();
        // A DropDownWidth above 0 fixes the popup window's width after it is shown; 0 keeps the
        // toolkit's width.
        if (combo_.DropDownWidth() > 0) view()->window()->setFixedWidth(combo_.DropDownWidth());
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // The toolkit also calls this when the combo is merely hidden, and more than once for
        // one list: only a list that was shown closes up, once.
        if (!std::exchange(listShown_, false)) return;
        // Reported after the chosen item (the toolkit closes the list first): only an item
        // taken by click or Enter is a choice; Escape, a click elsewhere or hiding is none.
        QTimer::singleShot(0, this, [this] {
            if (onCloseUp) onCloseUp(chosen_);
        });
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!combo_.OwnerDrawn()) {
            QComboBox::paintEvent(event);
        } else {
            // The frame and the button as the style draws them, the selection field by the
            // control.
            QStylePainter painter(this);
            QStyleOptionComboBox option;
            // The style option is filled from the combo, then its text and icon are cleared, so
            // the style draws only the frame and the button.
            initStyleOption(&option);
            option.currentText.clear();
            option.currentIcon = QIcon();
            painter.drawComplexControl(QStyle::CC_ComboBox, option);
            const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
            TOwnerDrawState state{odComboBoxEdit};
            // With the focus, the field is painted as selected and focused.
            if (hasFocus()) state.Include(odSelected).Include(odFocused);
            if (!isEnabled()) state.Include(odDisabled);
            TQtDevice device(painter);
            combo_.Canvas()->SetDevice(&device);
            // The canvas spans the whole widget, and `r` is the edit field's rect in the widget's
            // coordinates, with right and bottom made exclusive.
            combo_.Canvas()->SetBounds({0, 0, width(), height()});
            const TRect r{field.left(), field.top(), field.right() + 1, field.bottom() + 1};
            Application().SafeCall(&combo_, [&] { combo_.PaintItem(combo_.ItemIndex(), r, state); });
            combo_.Canvas()->SetDevice(nullptr);
        }
        // The control draws over the widget in both the owner-drawn and the toolkit-painted case.
        PaintOverWidget(*this, combo_);
    }

private:
    TComboBox& combo_;
    // True from showPopup until the first hidePopup after it.
    bool listShown_ = false;
    bool chosen_ = false;
};

// A UTF-16 position of `text` for a byte offset of its UTF-8 form, and back.
int Utf16Pos(const std::string& text, int offset)
{
    // The offset is clamped to the text's length, and that many bytes are decoded and counted in
    // UTF-16 units. For example, "éx" at offset 2 gives 1.
    return static_cast<int>(QString::fromUtf8(text.data(), std::clamp<qsizetype>(offset, 0, text.size())).size());
}
int Utf8Pos(const QString& text, int pos)
{
    // The position is clamped to the text's length, and that many units are encoded and counted in
    // bytes. For example, "éx" at position 1 gives 2.
    return static_cast<int>(text.left(std::clamp<qsizetype>(pos, 0, text.size())).toUtf8().size());
}

class TComboBoxPeer : public TPeer {
public:
    using TPeer::TPeer;
    ~TComboBoxPeer() override
    {
        // The widget goes later than the model: it must not read it meanwhile, nor report
        // a close-up to this peer.
        if (widget_) {
            // A close-up still waiting on its timer then calls nothing.
            combo_->onDropDown = nullptr;
            combo_->onCloseUp = nullptr;
            // The empty model is owned by the widget, so the view never reads model_ after the
            // peer's members go.
            combo_->setModel(new QStandardItemModel(combo_));
        }
    }

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        auto& c = static_cast<TComboBox&>(control_);
        combo_ = new TComboWidget(parent, c);
        // With NoInsert, Enter does not add the typed text as an item; items come only from the
        // control's Items.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        model_ = std::make_unique<TItemStringsModel>(*c.Items(), false, TItemModelHooks{});
        combo_->setModel(model_.get());
        combo_->onDropDown = [this, &c] { Call([&] { c.DropDownByUser(); }); };
        combo_->onCloseUp = [this, &c](bool accepted) { React([&] { c.CloseUpByUser(accepted); }); };
        // activated is emitted for the user's picks, not for setCurrentIndex in Sync.
        connect(combo_, &QComboBox::activated, this, [this, &c](int index) {
            React([&] { c.SelectByUser(index); });
        });
        return combo_;
    }
    void Sync() override
    {
        auto& c = static_cast<TComboBox&>(control_);
        const bool editable = c.Editable();
        // setEditable(true) makes a new line edit, so its signals are connected each time the
        // combo becomes editable.
        if (combo_->isEditable() != editable) {
            combo_->setEditable(editable);
            if (QLineEdit* edit = combo_->lineEdit()) {
                // Watched, the line edit's wheel and key events reach eventFilter below like the
                // combo's own.
                Watch(edit);
                connect(edit, &QLineEdit::textEdited, this,
                        [this, &c](const QString& text) { Call([&] { c.SetTextByUser(S(text)); }); });
                connect(edit, &QLineEdit::selectionChanged, this, [this] { NoteSelection(); });
                connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { NoteSelection(); });
            }
        }
        if (c.OwnerDrawn() != (delegate_ != nullptr)) {
            // The delegate is swapped only when OwnerDrawn changes. A plain combo gets a fresh
            // QStyledItemDelegate.
            delegate_ = c.OwnerDrawn() ? new TComboItemDelegate(combo_, c) : nullptr;
            combo_->setItemDelegate(delegate_ ? static_cast<QAbstractItemDelegate*>(delegate_)
                                              : new QStyledItemDelegate(combo_));
        }
        // setCurrentIndex emits no activated, so this is not taken as the user's pick.
        if (combo_->currentIndex() != c.ItemIndex()) combo_->setCurrentIndex(c.ItemIndex());
        if (editable) {
            QLineEdit* edit = combo_->lineEdit();
            // The text is set after the index, because changing the index puts the item's text in
            // the edit. For example, index 2 with Text "abc" ends with "abc" shown.
            if (combo_->currentText() != Q(c.Text())) combo_->setEditText(Q(c.Text()));
            // A MaxLength of 0 leaves the line edit's own limit.
            if (c.MaxLength() > 0) edit->setMaxLength(c.MaxLength());
            if (c.EditSelSerial() != appliedSelSerial_) {
                appliedSelSerial_ = c.EditSelSerial();
                // Byte offsets become UTF-16 positions. For example, Text "éa" with SelStart 2 and
                // SelLength 1 gives start 1 and end 2, which selects the "a".
                const int start = Utf16Pos(c.Text(), c.SelStart());
                const int end = Utf16Pos(c.Text(), c.SelStart() + c.SelLength());
                if (end > start)
                    edit->setSelection(start, end - start);
                else
                    edit->setCursorPosition(start);
            }
        }
        // At least one row is shown.
        combo_->setMaxVisibleItems(std::max(1, c.DropDownCount()));
        QPalette pal = combo_->palette();
        pal.setColor(QPalette::Base, ToQColor(c.Color()));
        combo_->setPalette(pal);
        combo_->update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto& c = static_cast<TComboBox&>(control_);
        if (watched == widget_ && !NoteMouseCrossing(event, control_)) return true;
        // A wheel turn goes to the control as WM_MOUSEWHEEL, with the delta in the wparam's high
        // part and the screen position in the lparam. A non-zero answer means the control used it,
        // and the combo does not step its items.
        if (event->type() == QEvent::Wheel && (watched == widget_ || watched == combo_->lineEdit())) {
            auto* we = static_cast<QWheelEvent*>(event);
            const QPoint g = we->globalPosition().toPoint();
            std::intptr_t taken = 0;
            React([&] {
                taken = c.Perform(WM_MOUSEWHEEL, MakeWParam(0, we->angleDelta().y()), MakeLParam(g.x(), g.y()));
            });
            return taken != 0;
        }
        // Keys on the combo or its line edit go through KeyPress, whose answer decides whether the
        // widget still sees them.
        if (event->type() == QEvent::KeyPress && (watched == widget_ || watched == combo_->lineEdit()))
            return KeyPress(static_cast<QKeyEvent*>(event));
        return TPeer::eventFilter(watched, event);
    }

private:
    // Keys go to the control as key-down and as characters (code points) before the widget
    // sees them; a character the control took is not typed.
    bool KeyPress(QKeyEvent* ke)
    {
        auto& c = static_cast<TComboBox&>(control_);
        // An event NoteInput answers true for ends here.
        if (NoteInput(ke)) return true;
        // The handlers called below may destroy the peer, so `self` is checked after each one
        // before touching the peer again.
        const QPointer<TPeer> self(this);
        TKey key = KeyOf(ke->key());
        bool filtered = false;  // the application's key filters see the key first
        if (key != 0) Call([&] { filtered = Application().FilterKey(&c, key, ShiftOf(ke->modifiers()), true); });
        if (!self || filtered) return true;
        if (key != 0) {
            Call([&] { c.KeyDown(key, ShiftOf(ke->modifiers())); });
            // A key that KeyDown sets to 0 counts as taken.
            if (!self || key == 0) return true;
            // Return and Escape with the list closed are offered to the form's DialogKey first.
            // With the list open, the combo handles them itself.
            if ((key == VK_RETURN || key == VK_ESCAPE) && !c.DroppedDown()) {
                bool taken = false;
                if (TCustomForm* form = GetParentForm(&c)) Call([&] { taken = form->DialogKey(key); });
                if (taken || !self) return true;
            }
        }
        const QString text = ke->text();
        // Keys with Ctrl or Alt carry no characters for the control; the widget gets them.
        if (text.isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        bool taken = false;
        // toUcs4 joins surrogate pairs, so each code point goes to the control as one WM_CHAR. If
        // any of them is taken, the widget types none of the text.
        for (char32_t cp : text.toUcs4()) {
            std::intptr_t result = 0;
            React([&] { result = c.Perform(WM_CHAR, static_cast<std::intptr_t>(cp)); });
            if (!self) return true;
            taken = taken || result != 0;
        }
        return taken;
    }
    // Changes Sync made are not reported. The user's selection or caret goes to the control in
    // UTF-8 byte offsets.
    void NoteSelection()
    {
        if (syncing_) return;
        QLineEdit* edit = combo_->lineEdit();
        const QString text = edit->text();
        auto& c = static_cast<TComboBox&>(control_);
        if (edit->hasSelectedText()) {
            const int start = edit->selectionStart();
            // The end is the start plus the selected text's length in UTF-16 units.
            const int end = start + static_cast<int>(edit->selectedText().size());
            c.EditSelByUser(Utf8Pos(text, start), Utf8Pos(text, end) - Utf8Pos(text, start));
        } else {
            c.EditSelByUser(Utf8Pos(text, edit->cursorPosition()), 0);
        }
    }

    TComboWidget* combo_ = nullptr;
    std::unique_ptr<TItemStringsModel> model_;
    TComboItemDelegate* delegate_ = nullptr;
    int appliedSelSerial_ = 0;
};

// ---- Image, shape, splitter --------- ----------------------------------------------------

class TImagePeer : public TPaintPeer {
public:
    explicit TImagePeer(TControl& control) : TPaintPeer(control, true) {}

protected:
    void Paint(QPainter& p, QWidget& w) override
    {
        auto& image = static_cast<TImage&>(control_);
        const TPicture& pic = *image.Picture();
        // A picture is drawn scaled into DestRect with smoothing, and nothing else is drawn.
        if (!pic.Empty()) {
            const TRect r = image.DestRect();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQImage(pic.Width(), pic.Height(), pic.Pixels()));
            return;
        }
        QStyle::StandardPixmap icon;
        // Without a picture, a system icon fills the widget. Any other value draws nothing.
        switch (image.SystemIcon()) {
        case siWarning: icon = QStyle::SP_MessageBoxWarning; break;
        case siError: icon = QStyle::SP_MessageBoxCritical; break;
        case siInformation: icon = QStyle::SP_MessageBoxInformation; break;
        case siQuestion: icon = QStyle::SP_MessageBoxQuestion; break;
        default: return;
        }
        w.style()->standardIcon(icon).paint(&p, w.rect());
    }
};

class TShapePeer : public TPaintPeer {
public:
    explicit TShapePeer(TControl& control) : TPaintPeer(control, true) {}

protected:
    void Paint(QPainter& p, QWidget& w) override
    {
        auto& s = static_cast<TShape&>(control_);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is at least 1 pixel wide.
        const int pw = std::max(1, s.Pen()->Width());
        QPen pen(ToQColor(s.Pen()->Color()), pw);
        // psClear draws no outline; psDash and psDot set their line styles, and any other style
        // stays solid.
        if (s.Pen()->Style() == psClear) pen = Qt::NoPen;
        if (s.Pen()->Style() == psDash) pen.setStyle(Qt::DashLine);
        if (s.Pen()->Style() == psDot) pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(s.Brush()->Style() == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(s.Brush()->Color())));
        // Insetting by half the pen width keeps the stroke inside the widget. For example, a pen
        // of 3 moves the left and top in by 1 and the right and bottom by 2.
        QRect r = w.rect().adjusted(pw / 2, pw / 2, -(pw + 1) / 2, -(pw + 1) / 2);
        // Squares and circles use a centred square with the shorter side. For example, a 99×59
        // rect gives side 59 at left 20.
        if (s.Shape() == stSquare || s.Shape() == stRoundSquare || s.Shape() == stCircle) {
            const int side = std::min(r.width(), r.height());
            r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
        }
        switch (s.Shape()) {
        case stEllipse:
        case stCircle: p.drawEllipse(r); break;
        case stRoundRect:
        // The corner radii are a quarter of the width and of the height.
        case stRoundSquare: p.drawRoundedRect(r, r.width() / 4.0, r.height() / 4.0); break;
        default: p.drawRect(r); break;
        }
    }
};

class TSplitterPeer : public TPaintPeer {
public:
    explicit TSplitterPeer(TControl& control) : TPaintPeer(control, false) {}

    // A press records the grab point in widget coordinates. Each move while dragging gives the
    // control the distance of the mouse from that point, and the move is eaten.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto& s = static_cast<TSplitter&>(control_);
        // A bar aligned left or right is dragged along x; any other alignment along y.
        const bool horizontal = s.Align() == alLeft || s.Align() == alRight;
        if (watched == widget_ && event->type() == QEvent::MouseButtonPress) {
            grab_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            dragging_ = true;
        } else if (watched == widget_ && event->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
        } else if (watched == widget_ && event->type() == QEvent::MouseMove && dragging_) {
            // Where the grabbed point of the bar should be now, against where it is.
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int delta = horizontal ? p.x() - grab_.x() : p.y() - grab_.y();
            // A move that stays on the grab point reports nothing.
            if (delta != 0) Call([&] { s.MoveByUser(delta); });
            return true;
        }
        return TPeer::eventFilter(watched, event);
    }

protected:
    void Paint(QPainter& p, QWidget& w) override
    {
        p.fillRect(w.rect(), ToQColor(control_.Color()));
        // When Beveled, a 1-pixel raised shade lines the bar.
        if (static_cast<TSplitter&>(control_).Beveled()) qDrawShadePanel(&p, w.rect(), w.palette(), false, 1);
    }
    void Sync() override
    {
        auto& s = static_cast<TSplitter&>(control_);
        // The cursor shows the direction the bar drags in.
        widget_->setCursor(s.Align() == alLeft || s.Align() == alRight ? Qt::SplitHCursor : Qt::SplitVCursor);
        widget_->update();
    }

private:
    QPoint grab_;
    bool dragging_ = false;
};


}  // namespace

// Pairs each control class with the peer made for its controls.
void RegisterStdCtrlPeers()
{
    RegisterPeer<TLabel, TLabelPeer>();
    RegisterPeer<TPanel, TPanelPeer>();
    RegisterPeer<TGroupBox, TGroupBoxPeer>();
    RegisterPeer<TRadioGroup, TRadioGroupPeer>();
    RegisterPeer<TEdit, TEditPeer>();
    RegisterPeer<TMemo, TMemoPeer>();
    RegisterPeer<TSpinEdit, TSpinEditPeer>();
    RegisterPeer<TButton, TButtonPeer>();
    RegisterPeer<TSpeedButton, TSpeedButtonPeer>();
    RegisterPeer<TCheckBox, TCheckBoxPeer>();
    RegisterPeer<TRadioButton, TRadioButtonPeer>();
    RegisterPeer<TListBox, TListBoxPeer>();
    RegisterPeer<TComboBox, TComboBoxPeer>();
    RegisterPeer<TImage, TImagePeer>();
    RegisterPeer<TShape, TShapePeer>();
    RegisterPeer<TSplitter, TSplitterPeer>();
}

}  // namespace ui::qt
