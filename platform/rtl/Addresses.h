#pragma once
// Web addresses as a browser reads them: the text of an attribute value with its character
// references resolved, the scheme it names, and whether it is one of the schemes the program
// lets data open (http, https, ftp, mailto); text put into a page as text (HtmlEscape).

#include <string>
#include <string_view>

namespace rtl {

// `text` with &, <, >, " and ' written as character references, and every control character
// HTML forbids in a page (C0 controls other than TAB, LF and CR; DEL; C1 controls) written as
// U+FFFD, so data put into a page's text or a quoted attribute can never change its markup nor
// make the page invalid; everything else as it is.
std::string HtmlEscape(std::string_view text);
// The same, added to `out`.
void AppendHtmlEscaped(std::string& out, std::string_view text);
// Markup an author wrote (tags and references kept as written) with every control character
// HTML forbids in a page written as U+FFFD, as HtmlEscape has them: a header pasted from
// elsewhere cannot make the page invalid.
std::string HtmlMarkupCleaned(std::string_view markup);
// False when HtmlEscape gives `text` as it is (true may still, for a byte that only starts a
// character it replaces): text known to be plain can go into a page without a copy.
bool HtmlEscapeMayChange(std::string_view text) noexcept;

// The text of an attribute value as a browser reads it: numeric character references (with
// or without ";") become their characters, as do the named references that stand for ASCII
// characters ("&colon;", "&Tab;", "&NewLine;", "&amp;", ...; "&amp", "&lt", "&gt" and "&quot"
// also without ";" unless a letter, digit or "=" follows). Other named references stay as
// written: a browser makes them non-ASCII characters, which can never be part of a scheme.
std::string DecodeAttributeValue(std::string_view attribute);

// The scheme a browser finds in an address written into an attribute ("http" for
// "http://x"), lower-cased; empty for a relative address (no scheme before the first "/",
// "?" or "#"). Decided on the text as the browser reads it: character references resolved
// (DecodeAttributeValue), control characters (tabs and line breaks among them) removed and
// leading blanks skipped.
std::string AddressScheme(std::string_view attribute);
// True for a relative address and for the schemes http, https, ftp and mailto, read as
// AddressScheme reads them.
bool IsSafeLinkAddress(std::string_view attribute);
// True for an address written into an attribute that a browser takes for the page it stands
// in (so a link reloads it, a picture asks for it): nothing once character references are
// resolved and blanks and control characters at either end dropped, "mailto:" with nothing
// after it, or "?" alone.
bool IsEmptyAddress(std::string_view attribute);

}  // namespace rtl
