// The peers of the common controls: the list view (over an item model that reads the
// view's items), the page control and its tab sheets, the status bar, tool and cool bars
// and tool buttons.

#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTableView>
#include <qdrawutil.h>

#include <algorithm>
#include <memory>

#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/qt/ItemModels.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/QtCanvas.h"

namespace ui::qt {

namespace {

// ---- List view -----------------------------------------------------------------------------

// Report, list and small-icon views in a table view; the icon view in a list view. The press
// reaches the control after the widget selected the item under it.
template <class Base>
class TSelectFirst : public Base {
public:
    explicit TSelectFirst(QWidget* parent) : Base(parent) {}
    // When afterPress is empty, a press gets only the base widget's handling.
    std::function<void(QMouseEvent*)> afterPress;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        Base::mousePressEvent(e);
        if (afterPress) afterPress(e);
    }
};

class TListViewPeer : public TPeer {
public:
    using TPeer::TPeer;
    ~TListViewPeer() override
    {
        // The widget outlives the peer for a moment (it goes later): it must not read the
        // model, which goes now.
        if (widget_) view_->setModel(nullptr);
    }

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        auto& v = static_cast<TListView&>(control_);
        mouseDownAfter_ = true;
        // Maps the press from viewport coordinates to the control's client coordinates before
        // MouseDown sees it.
        const auto pressed = [this](QWidget* viewport, QMouseEvent* e) {
            const QPoint p = ToClient(viewport, e->position().toPoint());
            Call([&] { control_.MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
        };
        TItemModelHooks hooks;
        // Ignores the report when the view has no checkboxes or the row is past the last item.
        // CheckByUser runs only when the item's state really changes, so a report of the state the
        // item already has does nothing.
        hooks.checkedByUser = [this](int row, bool checked) {
            auto& view = static_cast<TListView&>(control_);
            if (!view.Checkboxes() || row >= view.Items()->Count()) return;
            if (view.Items()->Item(row)->Checked() != checked) Call([&] { view.CheckByUser(row, checked); });
        };
        hooks.changed = [this](int first, int last) { SyncSelection(first, last); };
        // The model is built before either widget and takes the hooks, so it can report checks and
        // selection changes back to this peer.
        model_ = std::make_unique<TListViewModel>(v, v.ViewStyle() == vsIcon, std::move(hooks));
        if (v.ViewStyle() == vsIcon) {
            auto* icons = new TSelectFirst<QListView>(parent);
            view_ = icons;
            icons->setViewMode(QListView::IconMode);
            icons->setMovement(QListView::Static);
            icons->setResizeMode(QListView::Adjust);
            icons->setGridSize(QSize(TListView::kIconCellWidth, TListView::kIconCellHeight));
            icons->setIconSize(QSize(TListView::kIconSize, TListView::kIconSize));
            icons->setWordWrap(true);
            icons->setUniformItemSizes(true);
            // pressed is captured by value because it is a local lambda that stops existing when
            // CreateWidget returns.
            icons->afterPress = [this, pressed](QMouseEvent* e) { pressed(view_->viewport(), e); };
        } else {
            // A table rather than a tree: it finds any row's place at once, where a tree
            // searches its rows for one out of sight.
            auto* table = new TSelectFirst<QTableView>(parent);
            // table_ is set only in this branch; Sync and SyncSelection treat a null table_ as the
            // icon view and skip all column work.
            view_ = table_ = table;
            table->setShowGrid(false);
            table->setWordWrap(false);
            // With this off, Tab moves focus out of the view instead of stepping between cells.
            table->setTabKeyNavigation(false);
            table->setCornerButtonEnabled(false);
            table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
            table->verticalHeader()->hide();
            table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            // A minimum section size of 1 lets kRowHeight be smaller than the header's own default
            // minimum.
            table->verticalHeader()->setMinimumSectionSize(1);
            table->verticalHeader()->setDefaultSectionSize(TListView::kRowHeight);
            table->horizontalHeader()->setFixedHeight(TListView::kHeaderHeight);
            table->horizontalHeader()->setStretchLastSection(false);
            table->horizontalHeader()->setSectionsMovable(false);
            table->horizontalHeader()->setHighlightSections(false);
            table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            table->afterPress = [this, pressed](QMouseEvent* e) { pressed(view_->viewport(), e); };
            // A click on a column header passes that column's index to the control.
            connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
                Call([&] { static_cast<TListView&>(control_).ColumnClickByUser(column); });
            });
        }
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // setModel gives the view a new selection model, so the selectionChanged connection below
        // must come after it or it would watch a model that is no longer used.
        view_->setModel(model_.get());
        Watch(view_->viewport());
        connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UserSelected(); });
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { Call([&] { static_cast<TListView&>(control_).ScrolledByUser(value); }); });
        return view_;
    }

    void UserSelected()
    {
        // Returns early while syncing_ or model_->Noticing() holds, so that selection changes
        // pushed in from the items do not come back to the control as user choices.
        if (syncing_ || model_->Noticing()) return;
        std::vector<int> rows;
        // selectedIndexes has one entry per selected cell. With row selection over three columns,
        // each row shows up three times: rows [2,0,2,2,0,0] become [0,2] after sorting and
        // removing duplicates.
        for (const QModelIndex& index : view_->selectionModel()->selectedIndexes()) rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        // -1 means the view has no current item.
        const int current = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
        Call([&] { static_cast<TListView&>(control_).SelectByUser(rows, current); });
    }

    // The view-wide state; the items come through the model.
    void Sync() override
    {
        auto& v = static_cast<TListView&>(control_);
        // The column count is read before ColumnsChanged so that a change in the number of columns
        // can be detected below.
        const int columnsBefore = model_->columnCount();
        model_->ColumnsChanged();
        view_->setSelectionMode(v.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
        if (table_ != nullptr) {
            // Only widths that differ are set, which avoids relayouts of the header.
            for (int c = 0; c < v.Columns()->Count(); ++c)
                if (table_->columnWidth(c) != v.Columns()->Items(c)->Width())
                    table_->setColumnWidth(c, v.Columns()->Items(c)->Width());
            // Without columns the one column of captions fills the view.
            if (v.Columns()->Count() == 0) table_->setColumnWidth(0, std::max(0, v.ClientWidth() - 2 * table_->frameWidth()));
            // The header shows only in report style, and only when ShowColumnHeaders is set.
            table_->horizontalHeader()->setVisible(v.ViewStyle() == vsReport && v.ShowColumnHeaders());
            table_->setShowGrid(v.GridLines());
            const auto behaviour = v.RowSelect() ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
            // Rows selected before the columns came hold only their first cell: select them
            // again so that a whole-row selection covers the row.
            const bool reselect = columnsBefore != model_->columnCount() || table_->selectionBehavior() != behaviour;
            table_->setSelectionBehavior(behaviour);
            if (reselect) {
                // A full SyncSelection also ends in SyncCurrent, so returning here avoids doing
                // that twice.
                SyncSelection(-1, -1);
                return;
            }
        }
        // The icon view comes straight here, having no columns or selection behaviour to follow.
        SyncCurrent();
    }

private:
    // Rows first..last of the selection model follow the items' selected flags (-1: all).
    void SyncSelection(int first, int last)
    {
        auto& v = static_cast<TListView&>(control_);
        QItemSelectionModel* selection = view_ != nullptr ? view_->selectionModel() : nullptr;
        // Returns when no view exists yet, because hooks from the model may fire before or without
        // one.
        if (selection == nullptr) return;
        // The view hears of the selection and repaints what changed; UserSelected knows the
        // change is the model's (or Sync's) doing.
        const int count = std::min(v.Items()->Count(), model_->rowCount());
        if (first < 0) {
            QItemSelection rows;
            for (int i = 0; i < count; ++i)
                if (v.Items()->Item(i)->Selected()) rows.select(model_->index(i, 0), model_->index(i, 0));
            // ClearAndSelect replaces the whole selection, so items that are no longer selected
            // drop out. Rows widens each column-0 index to its whole row.
            selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            // The range is clipped at count. Only rows whose state differs are touched, so
            // unchanged rows send no selection signals.
            for (int i = first; i <= last && i < count; ++i) {
                const bool wanted = v.Items()->Item(i)->Selected();
                const QModelIndex index = model_->index(i, 0);
                if (selection->isSelected(index) != wanted)
                    selection->select(index, (wanted ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                 QItemSelectionModel::Rows);
            }
        }
        SyncCurrent();
    }

    void SyncCurrent()
    {
        auto& v = static_cast<TListView&>(control_);
        QItemSelectionModel* selection = view_ != nullptr ? view_->selectionModel() : nullptr;
        // With no focused item, the view's current index is left as it is.
        if (selection == nullptr || v.ItemFocused() == nullptr) return;
        const int row = v.ItemFocused()->Index();
        if (row < model_->rowCount() && selection->currentIndex().row() != row)
            selection->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
    }

    // The peer owns the model. view_ is the table or the icon list, and its parent widget owns it.
    std::unique_ptr<TListViewModel> model_;
    QAbstractItemView* view_ = nullptr;
    QTableView* table_ = nullptr;
};

// The tab bar of an owner-drawn page control: the control draws each tab's face over the
// toolkit's tab shape.
class TOwnerDrawTabBar : public QTabBar {
public:
    TOwnerDrawTabBar(QWidget* parent, TPageControl& pages) : QTabBar(parent), pages_(pages) {}

protected:
    // The owner draws the caption as written (an "&" is text, not a mnemonic) and may draw
    // it bold, as for the selected tab: every tab has room for that, with the toolkit's
    // margins on both sides of it inside the face the owner draws on.
    QSize tabSizeHint(int index) const override
    {
        // Starts from the toolkit's hint and only ever widens it.
        QSize size = QTabBar::tabSizeHint(index);
        if (!pages_.OwnerDraw()) return size;
        QFont bold = font();
        bold.setBold(true);
        const int text = QFontMetrics(bold).horizontalAdvance(tabText(index));
        const int margins = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
        // For example, bold text of 60 pixels with 12 pixels of margins needs 60 + 12 + 2 × 3 = 78
        // pixels. A toolkit hint of 80 would stay at 80.
        size.setWidth(std::max(size.width(), text + margins + 2 * kFaceInset));
        return size;
    }

    void paintEvent(QPaintEvent* e) override
    {
        // The toolkit draws the tab shapes first; the owner's faces go over them.
        QTabBar::paintEvent(e);
        if (!pages_.OwnerDraw()) return;
        QPainter painter(this);
        // Control coordinates: the bar stands at its place inside the control.
        painter.translate(-x(), -y());
        TQtDevice device(painter);
        // The canvas draws on this painter only while the tabs are being drawn, and is detached
        // afterwards.
        pages_.Canvas()->SetDevice(&device);
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i).adjusted(kFaceInset, 3, -kFaceInset, -1).translated(pos());
            Application().SafeCall(&pages_, [&] {
                // QRect's right and bottom edges are inclusive, so 1 is added to each for TRect. A
                // tab at left 10 with width 20 has right 29, which becomes Right 30.
                pages_.DrawTab(i, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, i == currentIndex());
            });
        }
        pages_.Canvas()->SetDevice(nullptr);
    }

private:
    // The tab's own shape shows this far on each side of the owner's face.
    static constexpr int kFaceInset = 3;
    TPageControl& pages_;
};


// ---- Page control --------------------------------------------------------------------------

class TPageControlPeer : public TPaintPeer {
public:
    explicit TPageControlPeer(TControl& control) : TPaintPeer(control, false) {}

protected:
    void Paint(QPainter& p, QWidget& w) override
    {
        const TRect r = static_cast<TPageControl&>(control_).DisplayRect();
        // The shaded frame sits 2 pixels outside DisplayRect on each side, so it is 4 pixels wider
        // and taller.
        qDrawShadePanel(&p, QRect(r.Left - 2, r.Top - 2, r.Width() + 4, r.Height() + 4), w.palette(), false, 1);
    }
    void AddChildren(QWidget* w) override
    {
        tabs_ = new TOwnerDrawTabBar(w, static_cast<TPageControl&>(control_));
        tabs_->setDrawBase(false);
        // Tabs keep their size hints instead of stretching across the bar.
        tabs_->setExpanding(false);
        connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
            // A refused change puts the old tab back.
            React([&] { static_cast<TPageControl&>(control_).SelectTabByUser(index); });
        });
    }
    void Sync() override
    {
        auto& pc = static_cast<TPageControl&>(control_);
        // Blocks currentChanged while tabs are rebuilt and the current tab is set, so those
        // changes do not reach SelectTabByUser. The blocker is released at the end of Sync.
        const QSignalBlocker block(tabs_);
        QStringList captions;
        for (int i = 0; i < pc.PageCount(); ++i)
            if (pc.Pages(i)->TabVisible()) captions << Q(pc.Pages(i)->Caption());
        bool same = tabs_->count() == captions.size();
        // The bar is rebuilt whenever any caption differs. With the same count but one renamed
        // page, every tab is removed and added again.
        for (int i = 0; same && i < captions.size(); ++i) same = tabs_->tabText(i) == captions[i];
        if (!same) {
            while (tabs_->count() > 0) tabs_->removeTab(0);
            for (const QString& c : captions) tabs_->addTab(c);
        }
        // A TabHeight of 0 or less means the default kTabHeight.
        const int height = pc.TabHeight() > 0 ? pc.TabHeight() : TPageControl::kTabHeight;
        // The bar starts 2 pixels in and is 4 pixels narrower than the control, never narrower
        // than 0.
        tabs_->setGeometry(2, 0, std::max(0, pc.Width() - 4), height);
        // With no visible tab, the bar is hidden.
        tabs_->setVisible(!captions.isEmpty());
        // A page whose tab is hidden has a negative TabIndex, and the current tab is then left as
        // it is.
        if (pc.ActivePage() != nullptr && pc.ActivePage()->TabIndex() >= 0)
            tabs_->setCurrentIndex(pc.ActivePage()->TabIndex());
        widget_->update();
    }

public:
    QTabBar* tabs_ = nullptr;
};

class TTabSheetPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        auto* w = new QWidget(parent);
        // Needed so that the Window colour set in Sync actually fills the sheet.
        w->setAutoFillBackground(true);
        return w;
    }
    void Sync() override
    {
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Window, ToQColor(control_.Color()));
        widget_->setPalette(pal);
    }
};


// ---- Bars ----------------------------------------------------------------------------------

class TStatusBarPeer : public TPaintPeer {
public:
    explicit TStatusBarPeer(TControl& control) : TPaintPeer(control, true) {}

protected:
    void Paint(QPainter& p, QWidget& w) override
    {
        auto& bar = static_cast<TStatusBar&>(control_);
        p.fillRect(w.rect(), ToQColor(bar.Color()));
        p.setPen(ToQColor(bar.Font()->Color()));
        // A simple bar, or a bar with no panels, shows SimpleText across its whole width with 4
        // pixels of margin on each side.
        if (bar.SimplePanel() || bar.Panels()->Count() == 0) {
            p.drawText(w.rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, Q(bar.SimpleText()));
            return;
        }
        for (int i = 0; i < bar.Panels()->Count(); ++i) {
            const TStatusPanel* panel = bar.Panels()->Items(i);
            const TRect r = bar.PanelRect(i);
            // The panel's rectangle is moved down 2 pixels and made 2 pixels narrower and shorter.
            QRect q(r.Left, r.Top + 2, r.Width() - 2, r.Height() - 2);
            // pbLowered draws the panel sunken; any other bevel except pbNone draws it raised.
            if (panel->Bevel() != pbNone) qDrawShadePanel(&p, q, w.palette(), panel->Bevel() == pbLowered, 1);
            p.drawText(q.adjusted(3, 0, -3, 0), static_cast<int>(ToQAlign(panel->Alignment()) | Qt::AlignVCenter),
                       Q(panel->Text()));
        }
    }
    void AddChildren(QWidget* w) override { grip_ = new QSizeGrip(w); }
    void Sync() override
    {
        auto& bar = static_cast<TStatusBar&>(control_);
        grip_->setVisible(bar.SizeGrip());
        // The grip fills the 16-by-16 square in the bar's bottom-right corner.
        grip_->setGeometry(bar.Width() - 16, bar.Height() - 16, 16, 16);
        widget_->update();
    }

private:
    QSizeGrip* grip_ = nullptr;
};

class TBarPeer : public TPaintPeer {
public:
    explicit TBarPeer(TControl& control) : TPaintPeer(control, true) {}

protected:
    void Paint(QPainter& p, QWidget& w) override
    {
        p.fillRect(w.rect(), ToQColor(control_.Color()));
        // Only a cool bar gets a raised frame; a tool bar is just filled with its colour.
        if (dynamic_cast<TCoolBar*>(&control_) != nullptr) qDrawShadePanel(&p, w.rect(), w.palette(), false, 1);
    }
};

class TToolButtonPeer : public TPeer {
public:
    using TPeer::TPeer;

protected:
    QWidget* CreateWidget(QWidget* parent) override
    {
        auto& b = static_cast<TToolButton&>(control_);
        // Separators and dividers are plain frames with no click. button_ stays null for them, and
        // Sync returns at once.
        if (b.Style() == tbsSeparator || b.Style() == tbsDivider) {
            auto* line = new QFrame(parent);
            // A divider shows a sunken vertical line; a separator shows nothing and only takes up
            // space.
            line->setFrameShape(b.Style() == tbsDivider ? QFrame::VLine : QFrame::NoFrame);
            line->setFrameShadow(QFrame::Sunken);
            return line;
        }
        button_ = new QToolButton(parent);
        button_->setFocusPolicy(Qt::NoFocus);
        connect(button_, &QToolButton::clicked, this, [this] {
            React([&] { control_.Click(); });
        });
        return button_;
    }
    void Sync() override
    {
        if (button_ == nullptr) return;
        auto& b = static_cast<TToolButton&>(control_);
        const TToolBar* bar = b.ToolBar();
        const QIcon icon = IconOf(bar != nullptr ? bar->Images() : nullptr, b.ImageIndex());
        button_->setIcon(icon);
        button_->setText(Q(b.Caption()));
        // The caption shows when the button has no bar, when the bar shows captions, or when there
        // is no icon. With an icon, a List bar puts the text beside it and any other bar puts it
        // under it.
        const bool captions = bar == nullptr || bar->ShowCaptions() || icon.isNull();
        button_->setToolButtonStyle(!captions        ? Qt::ToolButtonIconOnly
                                    : icon.isNull() ? Qt::ToolButtonTextOnly
                                    : bar != nullptr && bar->List() ? Qt::ToolButtonTextBesideIcon
                                                                    : Qt::ToolButtonTextUnderIcon);
        button_->setCheckable(b.Style() == tbsCheck);
        button_->setChecked(b.Down());
        // Check buttons show their state through setChecked. Other buttons show Down by being held
        // pressed.
        button_->setDown(b.Down() && b.Style() != tbsCheck);
        // Without a bar, or on a flat bar, the button is drawn raised only while the mouse is over
        // it.
        button_->setAutoRaise(bar == nullptr || bar->Flat());
        button_->setArrowType(Qt::NoArrow);
        // The style's disabled text is a shade off the button face and all but vanishes on
        // the bar: a disabled caption is the system's grey text.
        QPalette pal = button_->palette();
        const QColor grey = ToQColor(rtl::clGrayText);
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            pal.setColor(QPalette::Disabled, role, grey);
        button_->setPalette(pal);
    }

private:
    QToolButton* button_ = nullptr;
};

}  // namespace

// Tool bars and cool bars share TBarPeer, which tells them apart when painting.
void RegisterComCtrlPeers()
{
    RegisterPeer<TListView, TListViewPeer>();
    RegisterPeer<TPageControl, TPageControlPeer>();
    RegisterPeer<TTabSheet, TTabSheetPeer>();
    RegisterPeer<TStatusBar, TStatusBarPeer>();
    RegisterPeer<TToolButton, TToolButtonPeer>();
    RegisterPeer<TToolBar, TBarPeer>();
    RegisterPeer<TCoolBar, TBarPeer>();
}

}  // namespace ui::qt
