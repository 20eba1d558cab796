#pragma once
// Pages read as Chromium reads them: the page checker (tests/page_check) loads each file in
// the web engine without a screen and reports what ran (alert, confirm and prompt calls),
// every event-handler attribute, the script elements, the title, the href and src of the
// links and pictures in table cells as the browser read them, and where the page leads: every
// link's address, each frame with the document it shows, the style sheets and the body's
// background picture, each with whether it loaded. Without the web engine the checker is not
// built and IsAvailable answers false.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

#include "designer/ColumnModel.h"
#include "designer/HtmlText.h"
#include "tests/support/Waits.h"

namespace designertest {

// An address the page leads to, as the browser resolved it, and whether what it names loaded.
struct TLoadedAddress {
    std::string url;
    bool ok = false;
    std::string shown;  // a frame's: the address of the document it shows
};

struct TBrowserReading {
    std::string file;
    bool loaded = false;
    std::string title;
    std::vector<std::string> dialogs, handlers, scripts, hrefs, srcs;
    std::vector<std::string> links;  // every link of the page, resolved
    std::vector<TLoadedAddress> frames, stylesheets;
    TLoadedAddress background;  // url "" when the body has no background picture
};

inline bool PageCheckAvailable()
{
#ifdef GW_PAGE_CHECK
    return true;
#else
    return false;
#endif
}

inline std::vector<std::string> Strings(const QJsonValue& v)
{
    std::vector<std::string> out;
    for (const QJsonValue& s : v.toArray()) out.push_back(s.toString().toStdString());
    return out;
}

// Every file loaded in turn, one reading a file, in the order given.
inline std::vector<TBrowserReading> ReadInBrowser(const std::vector<std::string>& files)
{
    std::vector<TBrowserReading> readings;
#ifdef GW_PAGE_CHECK
    QProcess check;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    check.setProcessEnvironment(env);
    check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args;
    for (const std::string& f : files) args << QString::fromStdString(f);
    check.start(GW_PAGE_CHECK, args);
    // The checker writes a line a page; it has hung only when no line comes for a long while
    // (a busy machine, the sanitizers, make a page take seconds).
    QByteArray out;
    bool hung = false;
    while (check.state() != QProcess::NotRunning && !hung) {
        hung = !check.waitForReadyRead(gwtest::kHangMs) && check.state() != QProcess::NotRunning;
        out += check.readAllStandardOutput();
    }
    EXPECT_FALSE(hung) << "the page checker wrote nothing for " << gwtest::kHangMs / 1000 << " s";
    if (hung) check.kill();
    check.waitForFinished(gwtest::kHangMs);
    out += check.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        TBrowserReading r;
        r.file = o["file"].toString().toStdString();
        r.loaded = o["loaded"].toBool();
        r.title = o["title"].toString().toStdString();
        r.dialogs = Strings(o["dialogs"]);
        r.handlers = Strings(o["handlers"]);
        r.scripts = Strings(o["scripts"]);
        r.hrefs = Strings(o["hrefs"]);
        r.srcs = Strings(o["srcs"]);
        r.links = Strings(o["links"]);
        for (const QJsonValue& f : o["frames"].toArray())
            r.frames.push_back({f["src"].toString().toStdString(), f["ok"].toBool(), f["url"].toString().toStdString()});
        for (const QJsonValue& l : o["stylesheets"].toArray())
            r.stylesheets.push_back({l["href"].toString().toStdString(), l["ok"].toBool(), {}});
        r.background = {o["background"]["url"].toString().toStdString(), o["background"]["ok"].toBool(), {}};
        readings.push_back(std::move(r));
    }
    EXPECT_EQ(readings.size(), files.size()) << "pages the checker read";
#else
    (void)files;
#endif
    return readings;
}

// The .html files of a folder, by name.
inline std::vector<std::string> HtmlFilesOf(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        if (f.path().extension() == ".html") files.push_back(f.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Column i a picture column whose source is its own tag, as the column dialog writes it by
// default, linked to the same value (Insert field).
inline void MakePictureLink(designer::TColumnModel& columns, int i)
{
    const std::string tag = designer::FieldTag(columns.Key(i));
    columns.FieldList.SetChecked(i, true);
    columns.ShowDataList.Put(i, tag);
    columns.ShowDataList.SetChecked(i, true);
    columns.PrefixList.SetChecked(i, false);
    columns.SuffixList.SetChecked(i, false);
    columns.HyperlinkTypeList.Put(i, "1");
    columns.UrlList.Put(i, tag);
}

// Nothing ran and nothing can run: no dialog, no event-handler attribute, no script element.
inline void ExpectNothingRan(const TBrowserReading& r)
{
    SCOPED_TRACE(r.file);
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.dialogs, std::vector<std::string>{});
    EXPECT_EQ(r.handlers, std::vector<std::string>{});
    EXPECT_EQ(r.scripts, std::vector<std::string>{});
    EXPECT_NE(r.title, "ran");
}

}  // namespace designertest
