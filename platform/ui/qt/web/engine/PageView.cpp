// The engine's module: the page view over Qt WebEngine (see PageView.h), built as a module of
// its own that the browser peer loads the first time a browser control shows.

#include "platform/ui/qt/web/PageView.h"

#include <QAction>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

using ui::qt::IPageView;
using ui::qt::TPageViewEvents;

class TPageView final : public QWebEngineView, public IPageView {
public:
    TPageView(QWidget* parent, QObject* context, const TPageViewEvents& events)
        : QWebEngineView(parent), context_(context), events_(events)
    {
        // Every page is the view's child and made here, so that a later one can take its place
        // the same way the first one did (same profile, same handlers).
        UsePage(new QWebEnginePage(QWebEngineProfile::defaultProfile(), this));
        connect(this, &QWebEngineView::loadFinished, context, [this](bool) {
            HistoryChanged();
            if (events_.loaded) events_.loaded(url());
        });
    }

    QWidget* Widget() override { return this; }
    void Load(const QUrl& url) override { load(url); }
    void LoadInFreshPage(const QUrl& url) override
    {
        // A page of its own gets a renderer of its own: the earlier page's work (the layout
        // of a long document) then no longer holds the new one up. The earlier page goes
        // once the view holds the new one, and its renderer with it.
        QWebEnginePage* earlier = page();
        UsePage(new QWebEnginePage(earlier->profile(), this));
        earlier->deleteLater();
        HistoryChanged();
        load(url);
    }
    void Back() override { back(); }
    void Forward() override { forward(); }
    void Reload() override { reload(); }

private:
    void UsePage(QWebEnginePage* fresh)
    {
        setPage(fresh);
        // The page's Back and Forward actions are enabled exactly when the history allows.
        for (QWebEnginePage::WebAction a : {QWebEnginePage::Back, QWebEnginePage::Forward})
            connect(fresh->action(a), &QAction::changed, context_, [this] { HistoryChanged(); });
    }
    void HistoryChanged()
    {
        if (events_.historyChanged) events_.historyChanged(history()->canGoBack(), history()->canGoForward());
    }

    QObject* context_;
    TPageViewEvents events_;
};

}  // namespace

extern "C" Q_DECL_EXPORT IPageView* gw_make_page_view(QWidget* parent, QObject* context, const TPageViewEvents& events)
{
    // Composed in software (Qt Quick's software scene graph; the engine then composes in
    // software too): drawn through the graphics card, the view would need its whole window
    // to draw that way, and the toolkit would make a window that is already shown anew (it
    // would lose its maximised state and place).
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return new TPageView(parent, context, events);
}
