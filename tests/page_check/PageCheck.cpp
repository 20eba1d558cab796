// Loads local pages in the web engine (Chromium) without a screen and prints, for each page,
// one line of JSON with what a reader of the page meets:
//
//   {"file": ..., "loaded": true, "dialogs": ["alert:..."], "title": ..., "handlers": ["IMG onerror"],
//    "scripts": [...], "hrefs": [...], "srcs": [...]}
//
// "dialogs" are the alert, confirm and prompt calls the page's script made; "handlers" every
// element attribute whose name starts with "on"; "scripts" the text of every script element;
// "hrefs" and "srcs" the attribute values (as the browser read them) of the links and
// pictures inside table cells. Pictures that fail to load have had their error events when
// the line is written; "settled" says they all ended (false only for a page that hung).
//
// Where the page leads, as the browser resolved it: "links" the address of every link of the
// page; "frames" each frame's address, the address of the document it shows and whether that
// document loaded ("ok": the frame shows the file it names, whole); "stylesheets" each style
// sheet link's address and whether the sheet loaded; "background" the body's background
// picture as the style sheet names it ("url", "" for none) and whether it loaded.
//
// What a reader sees of the tables: "rows" each table row's cells, as their text shows
// (innerText: the line breaks the page shows kept).
//
// Usage: gw_page_check FILE...

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>

namespace {

class TCheckedPage : public QWebEnginePage {
public:
    explicit TCheckedPage(QWebEngineProfile* profile) : QWebEnginePage(profile) {}
    QJsonArray dialogs;

protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override { dialogs.append("alert:" + msg); }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override
    {
        dialogs.append("confirm:" + msg);
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString&, QString*) override
    {
        dialogs.append("prompt:" + msg);
        return false;
    }
};

const char* const kRead = R"JS(
(() => {
  const handlers = [];
  for (const e of document.querySelectorAll('*'))
    for (const a of e.attributes)
      if (a.name.toLowerCase().startsWith('on')) handlers.push(e.tagName + ' ' + a.name);
  return JSON.stringify({
    title: document.title,
    handlers: handlers,
    scripts: [...document.scripts].map(s => s.text),
    hrefs: [...document.querySelectorAll('td a[href]')].map(a => a.getAttribute('href')),
    srcs: [...document.querySelectorAll('td img')].map(i => i.getAttribute('src')),
    links: [...document.querySelectorAll('a[href]')].map(a => a.href),
    frames: [...document.querySelectorAll('frame, iframe')].map(f => {
      let url = '', ok = false;
      try {
        url = f.contentWindow.location.href;
        const d = f.contentDocument;
        ok = url === f.src && d !== null && d.readyState === 'complete' && d.body !== null;
      } catch (e) {
        url = 'not readable: ' + e;
      }
      return {src: f.src, url: url, ok: ok};
    }),
    stylesheets: [...document.querySelectorAll('link[rel=stylesheet]')].map(l => ({href: l.href, ok: l.sheet !== null})),
    background: window.gwBackground ? {url: window.gwBackground.url, ok: window.gwBackground.ok} : {url: '', ok: false},
    rows: [...document.querySelectorAll('tr')].map(r => [...r.cells].map(c => c.innerText)),
  });
})()
)JS";

// Starts loading the body's background picture, as the style sheet names it, into an image
// of its own: window.gwBackground says whether it loaded once the load has ended.
const char* const kProbeBackground = R"JS(
(() => {
  const css = document.body ? getComputedStyle(document.body).backgroundImage : 'none';
  const m = /^url\("(.*)"\)$/.exec(css);
  window.gwBackground = {url: m ? m[1] : '', ok: false, done: !m};
  if (!m) return;
  const img = new Image();
  img.onload = () => { window.gwBackground.ok = img.naturalWidth > 0; window.gwBackground.done = true; };
  img.onerror = () => { window.gwBackground.done = true; };
  img.src = m[1];
})()
)JS";

// True once every picture of the page has ended its load, and with it its load or error event
// (a picture's "complete" turns true in the task that fires that event), and the background
// probe has ended its own.
const char* const kSettled = R"JS(
(() => {
  const b = window.gwBackground;
  return (!b || b.done) && [...document.images].every(i => i.complete);
})()
)JS";

// A page is waited for by its events alone: a busy machine may take its time over every one.
// This bound only catches a page that hangs, and stays below the one the tests give a line of
// this program's output, so that a hung page is reported as such rather than as a hung checker.
constexpr int kPageHangMs = 4 * 60 * 1000;

// Runs the event loop until the connected event quits it or `deadline` passes.
template <class Connect>
void Wait(const QDeadlineTimer& deadline, Connect connect)
{
    QEventLoop loop;
    QTimer::singleShot(std::max<qint64>(deadline.remainingTime(), 0), &loop, &QEventLoop::quit);
    connect(loop);
    loop.exec();
}

// Asks the page `script` (a boolean expression) until it answers true or `deadline` passes.
bool WaitUntil(QWebEnginePage& page, const char* script, const QDeadlineTimer& deadline)
{
    while (!deadline.hasExpired()) {
        bool yes = false;
        Wait(deadline, [&](QEventLoop& loop) {
            page.runJavaScript(QString::fromUtf8(script), [&](const QVariant& v) {
                yes = v.toBool();
                loop.quit();
            });
        });
        if (yes) return true;
        // Loads go on in the engine's own processes: look again a little later.
        Wait(QDeadlineTimer(std::min<qint64>(50, std::max<qint64>(deadline.remainingTime(), 0))), [](QEventLoop&) {});
    }
    return false;
}

QJsonObject Check(QWebEngineProfile& profile, const QString& file)
{
    TCheckedPage page(&profile);
    const QDeadlineTimer deadline(kPageHangMs);
    bool loaded = false;
    Wait(deadline, [&](QEventLoop& loop) {
        QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
            loaded = ok;
            loop.quit();
        });
        page.load(QUrl::fromLocalFile(file));
    });
    page.runJavaScript(QString::fromUtf8(kProbeBackground));
    // Error events of pictures that could not load come after the load itself.
    const bool settled = WaitUntil(page, kSettled, deadline);
    QJsonObject result;
    Wait(deadline, [&](QEventLoop& loop) {
        page.runJavaScript(QString::fromUtf8(kRead), [&](const QVariant& v) {
            result = QJsonDocument::fromJson(v.toString().toUtf8()).object();
            loop.quit();
        });
    });
    result["file"] = file;
    result["loaded"] = loaded;
    result["settled"] = settled;
    result["dialogs"] = page.dialogs;
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QWebEngineProfile profile;  // off the record: nothing is kept between runs
    for (int i = 1; i < argc; ++i) {
        const QByteArray line = QJsonDocument(Check(profile, QString::fromLocal8Bit(argv[i]))).toJson(QJsonDocument::Compact);
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}
