/*
 * Keeps a single help viewer window in FrmHelpViewer. ShowHelpViewerTopic creates the window on
 * first use, fills its contents list from a help folder's HTML pages and shows the requested page
 * in its browser control. The list's items and files_ run in parallel, so an item index selects
 * the matching page path. Closing the window frees it and clears the global at once, so the next
 * request builds a new window.
 */
#include "app/HelpViewer.h"

#include "platform/rtl/Addresses.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "platform/rtl/Log.h"

#include <algorithm>
#include <exception>

namespace app {

TFrmHelpViewer* FrmHelpViewer = nullptr;

GW_IMPLEMENT_CLASS(TFrmHelpViewer, ui::TForm) {}

TFrmHelpViewer::TFrmHelpViewer(classes::TComponent* owner) : TForm(owner)
{
    RegisterHandler("FormClose", this, &TFrmHelpViewer::FormClose);
    RegisterHandler("lb_contentsClick", this, &TFrmHelpViewer::lb_contentsClick);
    // Set as the window is built, so help opened from a modal dialog can be read while that dialog
    // stays open.
    LoadDescription("HelpViewer");
    // Help asked for from a modal dialog is read beside it, the dialog still open.
    SetUsableDuringModal(true);
    FrmHelpViewer = this;
}

TFrmHelpViewer::~TFrmHelpViewer()
{
    if (FrmHelpViewer == this) FrmHelpViewer = nullptr;
}

void TFrmHelpViewer::FormClose(classes::TObject*, ui::TCloseAction& action)
{
    action = ui::caFree;
    // Cleared here as well as in the destructor, so a request that arrives before the freed form
    // is gone does not reuse it.
    if (FrmHelpViewer == this) FrmHelpViewer = nullptr;
}

std::string PageTitle(const std::string& pageFile)
{
    std::string text;
    try {
        text = rtl::ReadFileToString(pageFile);
    } catch (const std::exception& e) {
        rtl::LogLine("reading the help page title " + pageFile, e.what());
        return {};
    }
    // The tag is searched for in a lowercased copy so that "<TITLE>" also matches, and the offsets
    // are then applied to the original text to keep its letter case. start skips the seven
    // characters of "<title>".
    const std::string lower = rtl::LowerCase(text);
    const auto open = lower.find("<title>");
    if (open == std::string::npos) return {};
    const auto start = open + 7;
    const auto close = lower.find("</title>", start);
    if (close == std::string::npos) return {};
    // The title as a browser shows it: "Header&amp;Footer" reads "Header&Footer".
    return rtl::DecodeAttributeValue(rtl::Trim(std::string_view(text).substr(start, close - start)));
}

std::vector<std::string> PageLinks(const std::string& pageFile)
{
    std::vector<std::string> links;
    std::string text;
    try {
        text = rtl::ReadFileToString(pageFile);
    } catch (const std::exception& e) {
        rtl::LogLine("reading the help page links " + pageFile, e.what());
        return links;
    }
    std::size_t pos = 0;
    while ((pos = text.find("href=\"", pos)) != std::string::npos) {
        pos += 6;
        const auto end = text.find('"', pos);
        if (end == std::string::npos) break;
        const std::string target = text.substr(pos, end - pos);
        // Only plain sibling file names are kept: targets containing '/' or ':' (other folders,
        // schemes) are dropped, and a repeated target keeps its first position.
        if (target.find('/') == std::string::npos && target.find(':') == std::string::npos &&
            std::find(links.begin(), links.end(), target) == links.end())
            links.push_back(target);
        pos = end;
    }
    return links;
}

void TFrmHelpViewer::LoadContents(const std::string& helpFolder)
{
    folder_ = rtl::IncludeTrailingPathDelimiter(helpFolder);
    // The index page first, then the pages in the order it links them, then any others.
    std::vector<std::string> names = rtl::ListDirectory(folder_, "*.html");
    std::vector<std::string> order{"index.html"};
    for (const std::string& link : PageLinks(folder_ + "index.html"))
        if (std::find(order.begin(), order.end(), link) == order.end()) order.push_back(link);
    // A name's rank is its place in order; names that are not linked get order.size(), and the
    // stable sort keeps the directory's order among them. Example: index links b.html, then
    // a.html; the files a, b, c and index are listed as index, b, a, c.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const auto ia = std::find(order.begin(), order.end(), a) - order.begin();
        const auto ib = std::find(order.begin(), order.end(), b) - order.begin();
        return ia < ib;
    });
    auto* list = Get<ui::TListBox>("lb_contents");
    list->Items()->Clear();
    files_.clear();
    for (const std::string& name : names) {
        const std::string file = folder_ + name;
        const std::string title = PageTitle(file);
        // A page without a title is listed under its file name.
        list->Items()->Add(title.empty() ? name : title);
        files_.push_back(file);
    }
}

void TFrmHelpViewer::ShowTopic(const std::string& pageFile)
{
    topic_ = pageFile;
    const auto it = std::find(files_.begin(), files_.end(), pageFile);
    // A page that is not in the list clears the selection (-1) but is still shown.
    Get<ui::TListBox>("lb_contents")->SetItemIndex(it == files_.end() ? -1 : static_cast<int>(it - files_.begin()));
    Get<ui::TWebBrowser>("wb_page")->Navigate(pageFile);
}

void TFrmHelpViewer::lb_contentsClick(classes::TObject*)
{
    const int index = Get<ui::TListBox>("lb_contents")->ItemIndex();
    if (index >= 0 && index < static_cast<int>(files_.size())) ShowTopic(files_[static_cast<std::size_t>(index)]);
}

void ShowHelpViewerTopic(const std::string& helpFolder, const std::string& pageFile)
{
    // The constructor stores itself in FrmHelpViewer, which the next line reads.
    if (FrmHelpViewer == nullptr) new TFrmHelpViewer(&ui::Application());
    TFrmHelpViewer* viewer = FrmHelpViewer;
    // The contents are rebuilt only when the folder changes. folder_ keeps a trailing delimiter,
    // so the argument is compared in the same form.
    if (viewer->HelpFolder() != rtl::IncludeTrailingPathDelimiter(helpFolder)) viewer->LoadContents(helpFolder);
    viewer->ShowTopic(pageFile);
    viewer->Show();
    viewer->BringToFront();
}

}  // namespace app
