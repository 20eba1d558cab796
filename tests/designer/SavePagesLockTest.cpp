// Save Pages into a folder whose commit lock someone replaced with what no save makes (a link,
// one that leads nowhere, a pipe, a folder): the design window's own command saves the pages,
// its recovery of the folder removing the name (never what a link names). A lock it cannot
// remove (a folder with something in it) is named in the warning with what to do, and once
// that is done the next Save Pages goes through.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Files.h"
#include "tests/designer/DesignWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using designer::test_support::kShare;

class SavePagesLock : public designer::test_support::DesignWindowFixture {
protected:
    void SetUp() override
    {
        DesignWindowFixture::SetUp();
        fs::copy_file(kShare + "/Data/DBSamples/Sample1.db", root_ + "/Sample1.db");
        conn_.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + root_ + "/Sample1.db"));
        conn_.SetLoginPrompt(false);
        conn_.Open();
        host_.setStatus = [this](const std::string& text) { status_ = text; };
        Open(&conn_);
        w_->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM products");
    }
    // Save Pages into out/shop.html, the file chosen (a set there already: replaced); `warned`:
    // a warning is answered too.
    void SavePages(bool warned = false)
    {
        status_.clear();
        dialogs_.AnswerFile(Out("shop.html"), 1);
        if (rtl::FileExists(Out("shop.html"))) dialogs_.AnswerMessage(ui::mrYes);
        if (warned) dialogs_.AnswerMessage(ui::mrOk);
        w_->SaveActionExecute(w_);
    }
    std::string Out(const std::string& name) const { return root_ + "/out/" + name; }
    std::string LastWarning() const
    {
        for (auto it = dialogs_.Asked().rbegin(); it != dialogs_.Asked().rend(); ++it)
            if (it->kind == ui::TScriptedDialogs::TKind::Message && it->message.type == ui::mtWarning) return it->message.text;
        return "";
    }

    db::TADOConnection conn_{nullptr};
    std::string status_;
};

TEST_F(SavePagesLock, ALockThatIsNoFileStopsNoSavePages)
{
    fs::create_directories(root_ + "/out");
    rtl::WriteStringToFile(root_ + "/target", "the link's target");
    const std::string lock = Out(".gw-commit.lock");
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link", [&] { ASSERT_EQ(::symlink((root_ + "/target").c_str(), lock.c_str()), 0); }},
        {"a link that leads nowhere", [&] { ASSERT_EQ(::symlink((root_ + "/nowhere").c_str(), lock.c_str()), 0); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"an empty folder", [&] { fs::create_directory(lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        SavePages();
        EXPECT_EQ(status_, "25 records are exported!");
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
    }
    EXPECT_EQ(rtl::ReadFileToString(root_ + "/target"), "the link's target");

    fs::create_directory(lock);
    rtl::WriteStringToFile(lock + "/notes", "the user's");
    const std::string before = rtl::ReadFileToString(Out("shop.html"));
    SavePages(true);
    EXPECT_EQ(LastWarning(), "Cannot save file \"" + root_ + "/out/.gw-commit.lock\". It is a folder, not the lock file a save "
                             "makes there: remove the folder \"" + lock + "\", then save again.\r\nNo page was replaced: the files "
                             "already in the folder are as they were.");
    EXPECT_EQ(rtl::ReadFileToString(Out("shop.html")), before);
    EXPECT_EQ(rtl::ReadFileToString(lock + "/notes"), "the user's");
    fs::remove_all(lock);
    SavePages();
    EXPECT_EQ(status_, "25 records are exported!");
}

}  // namespace
