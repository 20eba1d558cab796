// Every stored form description of the program against the classes it names: each
// component's class exists and publishes every property the description sets, and each
// event line names an event. A property a class stopped publishing shows up here, naming
// the form and the line, before a window that loads the form fails for a user.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "platform/classes/Errors.h"
#include "platform/classes/Streaming.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/ui/Forms.h"

namespace {

std::vector<std::filesystem::path> StoredForms()
{
    std::vector<std::filesystem::path> forms;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(GW_SOURCE_DIR) / "forms"))
        if (entry.path().extension() == ".gwf") forms.push_back(entry.path());
    std::sort(forms.begin(), forms.end());
    return forms;
}

TEST(StoredForms, EveryPropertyTheyHoldIsPublishedByItsClass)
{
    app::RegisterAppClasses();
    const auto forms = StoredForms();
    ASSERT_GE(forms.size(), 20u);
    for (const auto& path : forms) {
        ui::TForm root(nullptr);
        classes::TReadOptions options;
        options.strict = true;
        options.bindEvents = false;
        try {
            classes::ReadComponentText(root, rtl::ReadFileToString(path.string()), options);
        } catch (const std::exception& e) {
            ADD_FAILURE() << path.filename().string() << ": " << e.what();
        }
    }
}

// Outside the program's own forms a line the class does not know is skipped, never
// silently: it is logged and listed for the caller.
TEST(StoredForms, ASkippedPropertyIsReported)
{
    app::RegisterAppClasses();
    ui::TForm root(nullptr);
    std::vector<std::string> skipped;
    classes::TReadOptions options;
    options.skipped = &skipped;
    rtl::TLogCapture log;
    classes::ReadComponentText(root,
                               "object F: TForm\n  Caption = 'x'\n  object b: TButton\n    Wobble = 3\n"
                               "    Font.Shade = 2\n  end\nend\n",
                               options);
    EXPECT_EQ(skipped, (std::vector<std::string>{"line 4: TButton has no property Wobble",
                                                 "line 5: TFont has no property Font.Shade"}));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("TButton has no property Wobble; skipped"), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(root.Caption(), "x");
    options.strict = true;
    ui::TForm strict(nullptr);
    EXPECT_THROW(classes::ReadComponentText(strict, "object F: TForm\n  object b: TButton\n    Wobble = 3\n  end\nend\n",
                                            options),
                 classes::EReadError);
}

}  // namespace
