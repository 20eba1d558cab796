// What the program writes and shows, held to fixed SHA-256 digests, so that a change to how the
// rows are read or the pages written shows at once if it changes a byte: the static pages the
// design window saves (split into pages of 100 records and as one single page, each with and
// without frames: every file's name and bytes) and the texts its grid shows for every record
// and field, walked from the first record to the last. The rows are a table of orders with
// markup, ampersands and quotes in the texts, non-ASCII letters, decimals, big integers, dates,
// time stamps, Booleans where the database has them, and NULLs in every column; made by the
// server itself at 0, 1, 100 and 1,000,001 rows, in an SQLite file and on the PostgreSQL test
// server (skipped, saying so, when GW_PG_PORT is unset or nothing answers there).
//
// The digests are what the program wrote when the test was made. A change that is meant to
// change the output must change them here, in the same commit, saying why; a failure prints
// the line of the table that the output now gives. The number and date texts are the fixed
// United States English settings, whatever the machine's locale, and no name of a temporary
// folder or table reaches a digest. The million-row cases are a ctest entry of their own for
// each database (some tens of seconds each: the table is made once for all its outputs).

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "designer/FDesign.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "grid/PublishedDBGrid.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/testing/BlankWindowSystem.h"
#include "tests/designer/DesignWindowFixture.h"
#include "tests/support/Requires.h"
#include "tests/support/Sanitizers.h"

using namespace designer;
namespace fs = std::filesystem;

namespace {

// A database and how its SQL says the table's columns and values.
struct Database {
    const char* name;
    // The column list after the texts and numbers (dates, stamps, a Boolean where there is one).
    const char* moreColumns;
    // Their values for row `i` (NULL now and then).
    const char* moreValues;
    // `rows` numbers from 1 in a column i, as a FROM clause of a SELECT ... FROM.
    std::string (*numbers)(int rows);
};

std::string SqliteNumbers(int rows)
{
    return "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
           ") SELECT i FROM n) AS n";
}
std::string PostgresNumbers(int rows) { return "generate_series(1, " + std::to_string(rows) + ") AS n(i)"; }

const Database kSQLite{"SQLite", ", born DATE, stamp TIMESTAMP",
                       ", CASE WHEN i % 19 = 0 THEN NULL ELSE date('2024-01-01', '+' || (i % 400) || ' days') END"
                       ", CASE WHEN i % 23 = 0 THEN NULL ELSE datetime('2024-01-01', '+' || (i * 7) || ' seconds') END",
                       SqliteNumbers};
const Database kPostgres{"PostgreSQL", ", born DATE, stamp TIMESTAMP, paid BOOLEAN",
                         ", CASE WHEN i % 19 = 0 THEN NULL ELSE DATE '2024-01-01' + (i % 400) END"
                         ", CASE WHEN i % 23 = 0 THEN NULL ELSE TIMESTAMP '2024-01-01' + (i * 7) * INTERVAL '1 second' END"
                         ", CASE WHEN i % 31 = 0 THEN NULL ELSE i % 3 = 0 END",
                         PostgresNumbers};

enum class Output { SplitFrames, Split, SingleFrames, Single, GridRows };

const char* NameOf(Output o)
{
    switch (o) {
    case Output::SplitFrames: return "split pages with frames";
    case Output::Split: return "split pages";
    case Output::SingleFrames: return "one page with frames";
    case Output::Single: return "one page";
    case Output::GridRows: return "grid rows";
    }
    return "?";
}

const char* OutputName(Output o)
{
    switch (o) {
    case Output::SplitFrames: return "SplitFrames";
    case Output::Split: return "Split";
    case Output::SingleFrames: return "SingleFrames";
    case Output::Single: return "Single";
    case Output::GridRows: return "GridRows";
    }
    return "?";
}

struct Expected {
    const Database* db;
    int rows;
    Output output;
    const char* sha256;
};

// The digests of the output as it is. A single page has no frames, so its two cases agree;
// at 1,000,001 rows the one with frames is left out for time.
const Expected kExpected[] = {
    {&kSQLite, 0, Output::SplitFrames, "fe07f6d91e8f7430baea21ba35ab9629020375bb5bb4a9f43b1da959635e073d"},
    {&kSQLite, 0, Output::Split, "415e78e1eae3f09aaf38f3167d7b8a487b54d4ec852127e13f77d37e02c37714"},
    {&kSQLite, 0, Output::SingleFrames, "0d41270f89707bde987e871f1a8320f5243958d1f3313faf8b53f7cea2d0fcf8"},
    {&kSQLite, 0, Output::Single, "0d41270f89707bde987e871f1a8320f5243958d1f3313faf8b53f7cea2d0fcf8"},
    {&kSQLite, 0, Output::GridRows, "546201ca810396beb8d28b1a531c42eaed7b7b3c90985d9bec5833d05c13d0ae"},
    {&kSQLite, 1, Output::SplitFrames, "f0df9cc597596e2264e7edcf3b57afadc05b67e9c9af1e349c94b20f0caa55de"},
    {&kSQLite, 1, Output::Split, "fcf8105e252d9fd43cb14aa9e2023204d9960312f851a0f06426916329f5365a"},
    {&kSQLite, 1, Output::SingleFrames, "f077e112fe723982f4c860beb24faba70b528b82a4dd5bb20c7da16e4047efcc"},
    {&kSQLite, 1, Output::Single, "f077e112fe723982f4c860beb24faba70b528b82a4dd5bb20c7da16e4047efcc"},
    {&kSQLite, 1, Output::GridRows, "0a02a817b4fc2d4a7049b022038f63a740fdacb39b6009fe8894f447a267f562"},
    {&kSQLite, 100, Output::SplitFrames, "59d473731dde3a16f697d8b0af1f96bf2efef124a59b7b1df1fb82412e14974c"},
    {&kSQLite, 100, Output::Split, "78573f4453526d7734c182d95a9d86732c01df4fbed3eeb597886569be16a5d4"},
    {&kSQLite, 100, Output::SingleFrames, "78b0591716a24d9b9320ed1428e043f41da0bfeb9bb4281eda8a54ed241a3f1e"},
    {&kSQLite, 100, Output::Single, "78b0591716a24d9b9320ed1428e043f41da0bfeb9bb4281eda8a54ed241a3f1e"},
    {&kSQLite, 100, Output::GridRows, "387cc1c423e088829d229b9a27b9d09a1866ff348dd17a663453a6dfe2ec533b"},
    {&kSQLite, 1000001, Output::SplitFrames, "c48ff4e6057f669aed49b6952ddd8595b63ff665cbb6102fd976702b68b671e1"},
    {&kSQLite, 1000001, Output::Split, "f3ec936c64678a19f821b75675bd59fd1abd8fea136dfd508710deb6c98457ab"},
    {&kSQLite, 1000001, Output::Single, "a8aa4050059a00bcba47a82611963358b0df3c15e3e80e7b2023c79299e37bc6"},
    {&kSQLite, 1000001, Output::GridRows, "ec8f8377cc197001eacd93eb21d334fe095bd01ca50e49d4180c5d0af5a97484"},
    {&kPostgres, 0, Output::SplitFrames, "5f4ae7fae907b955fd8fc096fd152d9cc607fc2d8c20ce41f5d64808e70efead"},
    {&kPostgres, 0, Output::Split, "4feb1518c851571399d205c810a94f8896ef38fa9ef21fe2890ca73514b2d6df"},
    {&kPostgres, 0, Output::SingleFrames, "45557dfe358e9daea20a155a7a239da5c00430672bd85a39cf2b6db476ff101c"},
    {&kPostgres, 0, Output::Single, "45557dfe358e9daea20a155a7a239da5c00430672bd85a39cf2b6db476ff101c"},
    {&kPostgres, 0, Output::GridRows, "b8eb241b0bdd8d69d702a36e01ee711f116518993fd688ea2d1f5e6c9652e207"},
    {&kPostgres, 1, Output::SplitFrames, "f0c6743e3b52bcb18c56ba2bd4fb66d766c3be306ff717429cb8994bd45cf30f"},
    {&kPostgres, 1, Output::Split, "3f69d96a5af9703d51db1a6be2d34ccfd4cf29203666c5876e94df01a702e035"},
    {&kPostgres, 1, Output::SingleFrames, "f2969a012aacbd011087cf54e0fcf80599b0dca355b4fa8f1784d63dc3f038f7"},
    {&kPostgres, 1, Output::Single, "f2969a012aacbd011087cf54e0fcf80599b0dca355b4fa8f1784d63dc3f038f7"},
    {&kPostgres, 1, Output::GridRows, "4099c2645d9cb01bc895146b58875b8f76654881651abb60afa7bdd2b32e8d34"},
    {&kPostgres, 100, Output::SplitFrames, "bbf6d50244910faf0515b23a628c78916d9ec0275eedbb93fa29acd5874d4949"},
    {&kPostgres, 100, Output::Split, "2e789c7cfd4c26ab70d02ce0f5ea7da6e600015e3864330551ff5d298658ba8f"},
    {&kPostgres, 100, Output::SingleFrames, "f046a493191dd993c79b0473cb8fc5573659d290e39d78ec4870cf502bea3b53"},
    {&kPostgres, 100, Output::Single, "f046a493191dd993c79b0473cb8fc5573659d290e39d78ec4870cf502bea3b53"},
    {&kPostgres, 100, Output::GridRows, "d1ffcaa49ee75d1d96284732b774161212cfbf0556a3fd7b951a24fb19679758"},
    {&kPostgres, 1000001, Output::SplitFrames, "d7b822a1c7e28253015f19d7d46daf6e7c672aafa16425a8906da1ab94ffc3f4"},
    {&kPostgres, 1000001, Output::Split, "a1b65ddde74b0b08f19b913c5ae1563dede603234cd3045cb32036de53a7ea31"},
    {&kPostgres, 1000001, Output::Single, "a755e368d1c9b16395ca6d1dcffe84a6c1ad4c2bb1f3391dc22332ca25a44130"},
    {&kPostgres, 1000001, Output::GridRows, "72cd36191c7e21e7bf68bbc8adbbf186fef21d61544a89abd25864fd545744ff"},
};

// A text into the digest with its length first, so that no two lists of texts feed the same bytes.
void AddText(QCryptographicHash& hash, const std::string& text)
{
    const std::string length = std::to_string(text.size()) + ":";
    hash.addData(QByteArrayView(length.data(), static_cast<qsizetype>(length.size())));
    hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

// Every file below `folder`, in the order of their names relative to it: name, size and bytes.
std::string DigestOfFolder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& f : fs::recursive_directory_iterator(folder))
        if (f.is_regular_file()) names.push_back(fs::relative(f.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string& name : names) {
        AddText(hash, name);
        QFile file(QString::fromStdString((folder / name).string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const std::string size = std::to_string(file.size()) + ":";
        hash.addData(QByteArrayView(size.data(), static_cast<qsizetype>(size.size())));
        EXPECT_TRUE(hash.addData(&file)) << name;
    }
    return hash.result().toHex().toStdString();
}

class OutputIdentity : public test_support::DesignWindowFixture, public ::testing::WithParamInterface<const Database*> {
protected:
    void SetUp() override
    {
        DesignWindowFixture::SetUp();
        // The texts of numbers and dates follow these settings: the machine's locale must not.
        rtl::FormatSettings() = rtl::TFormatSettings::UsEnglish();
        std::string init;
        if (GetParam() == &kSQLite) {
            rtl::WriteStringToFile(root_ + "/rows.db", "");
            init = db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + root_ + "/rows.db");
        } else {
            const char* port = std::getenv("GW_PG_PORT");
            if (port == nullptr || *port == '\0') GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
            init = db::FormatInitString({{"Provider", "MSDASQL.1"},
                                         {"User ID", "gridweaver"},
                                         {"Password", "gridweaver"},
                                         {"Extended Properties", "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                                                                     std::string(port) + ";Database=gridweaver_test"}});
        }
        conn_.SetLoginPrompt(false);
        conn_.SetConnectionString(init);
        try {
            conn_.Open();
        } catch (const rtl::Exception& e) {
            GW_MISSING(gwtest::kPostgres, GetParam()->name << " does not answer: " << e.Message());
        }
        // Other test programs may use the same server at the same time: the tables are this
        // process's own. Their names appear in no output.
        prefix_ = "gw_identity_" + std::to_string(::getpid()) + "_";
    }
    void TearDown() override
    {
        delete w_;
        w_ = nullptr;
        if (conn_.Connected())
            for (const std::string& t : tables_) conn_.Execute("DROP TABLE IF EXISTS " + t);
        DesignWindowFixture::TearDown();
    }

    // The ticks of a window's timer while `running`, as the event loop would give them; a
    // failure rather than a hang when they never end.
    static void RunTimer(const std::function<bool()>& running, const std::function<void()>& tick)
    {
        for (int ticks = 0; running(); ++ticks) {
            ASSERT_LT(ticks, 1000000) << "the work never ends";
            tick();
        }
    }

    // A tick of the export timer, and the part it handed out (a preview's) written.
    void Tick()
    {
        w_->ExportTimer()->Timer();
        ASSERT_TRUE(w_->WaitBehind(std::chrono::minutes(2)));
    }

    // The table of `rows` rows, made once.
    std::string Table(int rows)
    {
        const std::string table = prefix_ + std::to_string(rows);
        if (std::find(tables_.begin(), tables_.end(), table) != tables_.end()) return table;
        const Database& d = *GetParam();
        conn_.Execute("DROP TABLE IF EXISTS " + table);
        tables_.push_back(table);
        conn_.Execute("CREATE TABLE " + table +
                      " (id INTEGER NOT NULL, customer VARCHAR(60), note TEXT, price NUMERIC(10,2), amount INTEGER,"
                      " qty BIGINT" + d.moreColumns + ")");
        if (rows > 0)
            conn_.Execute(
                "INSERT INTO " + table + " SELECT i,"
                " CASE WHEN i % 11 = 0 THEN NULL ELSE 'Müller & Söhne <' || (i % 5000) || '> \"GmbH\" ''Ltd''' END,"
                " CASE WHEN i % 4 = 0 THEN NULL ELSE 'note ' || (CAST(i AS BIGINT) * 7919 % 100000) || ' & <b>more</b> – ü€ß' END,"
                " CASE WHEN i % 13 = 0 THEN NULL ELSE (i * 37 % 100000) / 100.0 END,"
                " CASE WHEN i % 7 = 0 THEN NULL ELSE 1 + i % 9 END,"
                " CASE WHEN i % 17 = 0 THEN NULL ELSE CAST(i AS BIGINT) * 1000003 - 500000000000 END" +
                std::string(d.moreValues) + " FROM " + d.numbers(rows));
        return table;
    }

    // A new design window over the table of `rows` rows as a user gets there: the statement
    // typed, the data viewed in the grid (every row read), then the Preview & Save tab, which
    // lists the columns and writes the preview.
    void OpenOn(int rows)
    {
        const std::string table = Table(rows);
        delete w_;
        w_ = nullptr;
        Open(&conn_);
        w_->Show();
        w_->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM " + table + " ORDER BY id");
        w_->C<ui::TPageControl>("pc_getdata")->SelectTabByUser(1);
        w_->C<ui::TPageControl>("pc_getdata")->SelectTabByUser(2);
        ASSERT_TRUE(w_->Query()->Active());
        RunTimer([this] { return w_->RowTimer() != nullptr && w_->RowTimer()->Enabled(); },
                 [this] { w_->RowTimer()->Timer(); });
        ASSERT_TRUE(w_->Query()->AllRowsRead());
        ASSERT_EQ(w_->Query()->RecordCount(), rows);
        ASSERT_EQ(w_->C<grid::TgkDBGrid>("data_grid")->FieldCount(), w_->Query()->FieldCount());
        w_->C<ui::TPageControl>("pc_main")->SelectTabByUser(1);
        RunTimer([this] { return w_->ExportRunning(); }, [this] { Tick(); });
        ASSERT_EQ(w_->Columns().ColumnCount(), w_->Query()->FieldCount());
    }

    // The grid's text of every field of every record, first to last.
    std::string DigestOfGridRows()
    {
        auto* grid = w_->C<grid::TgkDBGrid>("data_grid");
        db::TADOQuery* query = w_->Query();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const int fields = grid->FieldCount();
        AddText(hash, std::to_string(fields));
        int records = 0;
        // The grid reads the current record's texts: it need not follow every step there.
        query->DisableControls();
        for (query->First(); !query->Eof(); query->Next()) {
            for (int c = 0; c < fields; ++c) AddText(hash, grid->GetFieldValue(c));
            ++records;
        }
        query->EnableControls();
        EXPECT_EQ(records, query->RecordCount());
        return hash.result().toHex().toStdString();
    }

    // The pages the window saves with `output`'s settings, into a folder of their own.
    std::string DigestOfPages(Output output, int rows)
    {
        const bool split = output == Output::SplitFrames || output == Output::Split;
        w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(split);
        w_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(100);
        w_->C<ui::TCheckBox>("cb_frame")->SetChecked(output == Output::SplitFrames || output == Output::SingleFrames);
        const fs::path out = fs::path(root_) / ("pages-" + std::to_string(++exports_));
        fs::create_directories(out);
        EXPECT_TRUE(w_->ExportHtmlPages((out / "Orders.html").string()));
        RunTimer([this] { return w_->ExportRunning(); }, [this] { Tick(); });
        EXPECT_EQ(status_, std::to_string(rows) + " records are exported!");
        const std::string digest = DigestOfFolder(out);
        fs::remove_all(out);
        return digest;
    }

    // Every output of the table of `rows` rows against its digest.
    void ExpectSameOutputs(int rows)
    {
        host_.setStatus = [this](const std::string& text) { status_ = text; };
        OpenOn(rows);
        if (HasFatalFailure()) return;
        for (const Expected& e : kExpected) {
            if (e.db != GetParam() || e.rows != rows) continue;
            SCOPED_TRACE(std::string(GetParam()->name) + ", " + std::to_string(rows) + " rows, " + NameOf(e.output));
            const std::string digest = e.output == Output::GridRows ? DigestOfGridRows() : DigestOfPages(e.output, rows);
            EXPECT_EQ(digest, e.sha256) << "as a line of the table: {&k" << (GetParam() == &kSQLite ? "SQLite" : "Postgres")
                                        << ", " << rows << ", Output::" << OutputName(e.output) << ", \"" << digest
                                        << "\"},";
        }
    }

    // Every control gets a window that draws nothing: the grid lays its columns out only once
    // it has a window, as it has on screen.
    ui::TBlankWindowSystemScope windows_;
    db::TADOConnection conn_{nullptr};
    std::string prefix_;
    std::vector<std::string> tables_;
    std::string status_;
    int exports_ = 0;
};

TEST_P(OutputIdentity, NoRowsOneRowAndAHundred)
{
    for (const int rows : {0, 1, 100}) ExpectSameOutputs(rows);
}

// Large: a ctest entry of its own, which takes some seconds. Its bytes are compared with the
// main build's; the instrumented builds, which take minutes for it, check the same code on the
// small cases above.
TEST_P(OutputIdentity, AMillionAndOneRows)
{
    if (gwtest::kInstrumented) GTEST_SKIP() << "a million rows are compared in the main build";
    ExpectSameOutputs(1000001);
}

INSTANTIATE_TEST_SUITE_P(Databases, OutputIdentity, ::testing::Values(&kSQLite, &kPostgres),
                         [](const ::testing::TestParamInfo<const Database*>& p) { return std::string(p.param->name); });

}  // namespace
