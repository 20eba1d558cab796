#pragma once
// Putting data into generated HTML so that a value can never change the page's markup.

#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Addresses.h"

namespace designer {

using rtl::AppendHtmlEscaped;
using rtl::HtmlEscape;

// The line end of every generated page and script.
inline constexpr const char* kCrLf = "\r\n";

// The first line inside the head of every generated page: their text is UTF-8, and a browser
// that is not told so reads it in the reader's own code page. The pages carry no doctype, so
// the form every browser reads is the http-equiv one.
inline constexpr const char* kUtf8Meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";

// A font name as a style sheet's font-family value: the family only (a trailing foundry
// in brackets, as in "C059 [UKWN]", is left out), bare when it is a plain name of letters,
// digits, "-" and "_" (not starting with a digit or "-"), else in double quotes with quotes,
// backslashes, angle brackets, semicolons and control characters written as escapes, so a
// name can neither end the value nor the style block. "" for a name that is empty or only a
// foundry.
std::string CssFontFamily(std::string_view fontName);
// `text` as a style sheet's string: in double quotes, with quotes, backslashes, angle
// brackets, semicolons and control characters written as escapes, so that it can end neither
// the string, the declaration nor a style block.
std::string CssString(std::string_view text);

// How a data value is written into an address.
enum class TUrlPart {
    // The path part of an address (or the whole address, when the value starts it): the
    // characters that build an address (/ : ? # @ ! $ & ( ) * + , ; =, and a % that starts an
    // escape of two hexadecimal digits) stay, so a value may be an address of its own; blanks,
    // quotes, angle brackets, other punctuation, a % that starts no escape, control and
    // non-ASCII characters are percent-encoded (UTF-8 bytes).
    Path,
    // A query or fragment value or a link parameter: everything but letters, digits and
    // - . _ ~ is percent-encoded, so a value can neither end the attribute nor add parameters.
    Component,
};
std::string PercentEncode(std::string_view value, TUrlPart part);
// The same, added to `out`, with a remaining "&" written "&amp;" (for an attribute).
void AppendPercentEncodedAttribute(std::string& out, std::string_view value, TUrlPart part);
// The text the author wrote around the field tags of an address, added to `out` for an
// attribute: HTML-escaped, with a "%" that starts no escape written "%25".
void AppendAddressText(std::string& out, std::string_view text);

// Field tags: "[" NAME "]" inside an image source, a link address or a link parameter stands
// for the value of the column whose key is ColumnKey(NAME). Inside a tag a "]" is written
// doubled ("]]"), so that every name, one holding "]" too, can be written as a tag of its own
// column: FieldTag writes a name so, and the program writes every tag it puts into a text
// (Insert field, the default picture source) through it. A tag starts at the first "[" and
// ends at the first "]" that is not doubled; a "[" inside it is part of the name. An address
// whose tags hold no "]" reads as it always did; a "]" right after a tag is read as part of
// the tag.
std::string FieldTag(std::string_view name);

// Walks `text` for field tags: `literal` gets each piece of text between tags and the rest
// after the last, `tag` each name with its doubled "]" read as one. A "]" is looked for after
// its "[" only; a "[" without a tag's end after it is text.
void ForEachFieldTag(std::string_view text, const std::function<void(std::string_view)>& literal,
                     const std::function<void(std::string_view)>& tag);

// Link addresses are read as a browser reads them (platform/rtl/Addresses.h).
using rtl::AddressScheme;
using rtl::DecodeAttributeValue;
using rtl::IsEmptyAddress;
using rtl::IsSafeLinkAddress;

}  // namespace designer
