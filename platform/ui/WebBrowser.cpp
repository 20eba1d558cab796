/*
 * Sends navigation to the window system's browser peer when the control has one. Without a peer,
 * the target waits in pending_ until CreatePeers sends it. The peer reports back through
 * HistoryChangedByBrowser and DocumentCompleteByBrowser, which update the cached history flags and
 * location and then fire the matching events.
 */
#include "platform/ui/WebBrowser.h"

namespace ui {

GW_IMPLEMENT_CLASS(TWebBrowser, TWinControl)
{
    p.Event("OnCommandStateChange", &TWebBrowser::OnCommandStateChange);
    p.Event("OnDocumentComplete", &TWebBrowser::OnDocumentComplete);
}

TWebBrowser::TWebBrowser(classes::TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

// Null both when there is no peer and when the peer does not implement IWebBrowserPeer.
IWebBrowserPeer* TWebBrowser::BrowserPeer() const { return dynamic_cast<IWebBrowserPeer*>(Peer()); }

void TWebBrowser::Navigate(const std::string& target)
{
    // Without a peer, each call overwrites pending_, so only the last target is kept.
    if (IWebBrowserPeer* peer = BrowserPeer())
        peer->Navigate(target);
    else
        pending_ = target;
}

void TWebBrowser::NavigateAnew(const std::string& target)
{
    // A pending target from here is later sent by CreatePeers through plain Navigate.
    if (IWebBrowserPeer* peer = BrowserPeer())
        peer->NavigateAnew(target);
    else
        pending_ = target;
}

void TWebBrowser::GoBack()
{
    // Goes back only if the browser's last report said going back was possible.
    if (IWebBrowserPeer* peer = BrowserPeer(); peer != nullptr && canBack_) peer->GoBack();
}

void TWebBrowser::GoForward()
{
    if (IWebBrowserPeer* peer = BrowserPeer(); peer != nullptr && canForward_) peer->GoForward();
}

void TWebBrowser::Refresh()
{
    if (IWebBrowserPeer* peer = BrowserPeer()) peer->Refresh();
}

void TWebBrowser::HistoryChangedByBrowser(bool canGoBack, bool canGoForward)
{
    // Both changes are worked out before the flags are stored. Going from (false,false) to
    // (true,false) fires only CSC_NAVIGATEBACK.
    const bool forwardChanged = canGoForward != canForward_;
    const bool backChanged = canGoBack != canBack_;
    canBack_ = canGoBack;
    canForward_ = canGoForward;
    if (forwardChanged) OnCommandStateChange(this, CSC_NAVIGATEFORWARD, canGoForward);
    if (backChanged) OnCommandStateChange(this, CSC_NAVIGATEBACK, canGoBack);
}

void TWebBrowser::DocumentCompleteByBrowser(const std::string& url)
{
    location_ = url;
    OnDocumentComplete(this, url);
}

void TWebBrowser::CreatePeers()
{
    TWinControl::CreatePeers();
    if (IWebBrowserPeer* peer = BrowserPeer(); peer != nullptr && !pending_.empty()) {
        // pending_ is cleared after the move because a moved-from string is left valid but
        // unspecified.
        const std::string target = std::move(pending_);
        pending_.clear();
        peer->Navigate(target);
    }
}

}  // namespace ui
