// The preview's folder emptied for each preview: the earlier pages are moved aside at once and
// removed behind, on a thread of their own; folders a run left are removed when asked, and
// nothing else beside the folder is touched.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <string>

#include "designer/PreviewFolder.h"
#include "platform/rtl/Files.h"

namespace {

namespace fs = std::filesystem;
using designer::TPreviewFolder;

std::size_t Discarded(const std::string& parent)
{
    std::size_t n = 0;
    for (const auto& f : fs::directory_iterator(parent))
        n += f.path().filename().string().starts_with(".Temp-") && f.path().extension() == ".discarded" ? 1 : 0;
    return n;
}

void FillPages(const std::string& folder, int count)
{
    fs::create_directories(folder + "/images");
    for (int i = 0; i < count; ++i) rtl::WriteStringToFile(folder + "/Temp" + std::to_string(i) + ".html", "<p>page</p>");
    rtl::WriteStringToFile(folder + "/images/a.gif", "GIF89a");
}

TEST(PreviewFolderTest, EmptiedAtOnceAndTheEarlierPagesRemovedBehind)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    FillPages(root + "/Temp", 2000);
    // Beside it, what is not the preview's: left alone.
    fs::create_directories(root + "/.Other-1.discarded");
    fs::create_directories(root + "/Templates");
    TPreviewFolder folder(root + "/Temp/");
    folder.Empty();
    EXPECT_TRUE(fs::is_directory(root + "/Temp"));
    EXPECT_TRUE(fs::is_empty(root + "/Temp"));
    ASSERT_TRUE(folder.WaitRemoved(std::chrono::seconds(60)));
    EXPECT_EQ(Discarded(root), 0u);
    EXPECT_TRUE(fs::exists(root + "/.Other-1.discarded"));
    EXPECT_TRUE(fs::exists(root + "/Templates"));
}

TEST(PreviewFolderTest, WhatARunLeftGoesAtTheNextStart)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    for (const char* left : {".Temp-00000000000000a1.discarded", ".Temp-00000000000000b2.discarded"})
        FillPages(root + "/" + left, 500);
    {
        // A window closed while it removes: it stops between two files.
        FillPages(root + "/Temp", 3000);
        TPreviewFolder closing(root + "/Temp");
        closing.Empty();
    }
    EXPECT_TRUE(fs::is_empty(root + "/Temp"));
    TPreviewFolder nextStart(root + "/Temp");
    nextStart.RemoveDiscarded();
    ASSERT_TRUE(nextStart.WaitRemoved(std::chrono::seconds(60)));
    EXPECT_EQ(Discarded(root), 0u);
    EXPECT_TRUE(fs::is_directory(root + "/Temp"));
}

TEST(PreviewFolderTest, NoFolderNoWork)
{
    TPreviewFolder none;
    none.Empty();
    none.RemoveDiscarded();
    EXPECT_TRUE(none.WaitRemoved(std::chrono::milliseconds(0)));
}

}  // namespace
