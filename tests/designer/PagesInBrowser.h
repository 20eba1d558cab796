#pragma once
// Pages read as Chromium reads them: the page checker (tests/page_check) loads each file in
// the web engine without a screen and reports what ran (alert, confirm and prompt calls),
// every event-handler attribute, the script elements, the title, and the href and src of the
// links and pictures in table cells as the browser read them. Without the web engine the
// checker is not built and IsAvailable answers false.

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

namespace designertest {

struct TBrowserReading {
    std::string file;
    bool loaded = false;
    std::string title;
    std::vector<std::string> dialogs, handlers, scripts, hrefs, srcs;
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
    EXPECT_TRUE(check.waitForFinished(120000)) << "the page checker did not end";
    for (const QByteArray& line : check.readAllStandardOutput().split('\n')) {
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
