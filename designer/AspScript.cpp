/*
 * Builds the classic ASP (VBScript) text of data pages: quoting for script literals, format calls,
 * the paging bar, a library of Gw* helper functions, and TAspScriptBuilder, which turns a
 * TColumnModel's column settings into the statements that write each record. The row builders call
 * BuildAspCell or BuildAspCellContent. Those join TestBlock (which sets CellValue from
 * ValueExpression) with LinkStatements, and both reach field values through ScriptFieldExpression
 * and QuoteForScript. The emitted statements call GwHtml, GwUrl, GwSafeLink and GwEmptyAddress,
 * and set CssClass, CellValue and CellUrl themselves. Rs, intRowCount, Current_Page and Page_Count
 * are read here but never assigned.
 */
#include "designer/AspScript.h"

#include "designer/ColumnModel.h"
#include "designer/Formats_Utils.h"
#include "designer/PageLinks.h"
#include "platform/rtl/StringList.h"

namespace designer {

namespace {

// The row scripts start some statements after two carriage returns without line feeds, as
// the pages have always been written.
constexpr const char* kCrCr = "\r\r";

// Chooses the row's style-sheet class: "TrOdd" for the first, third, ... row.
const std::string kRowClassBlock = std::string(kCrLf) + "  if intRowCount mod 2 = 0 then" + kCrLf +
                                   "    CssClass = \"\"\"TrOdd\"\"\"" + kCrLf + "  else" + kCrLf +
                                   "    CssClass = \"\"\"TrRows\"\"\"" + kCrLf + "  end if";

// The lines joined by CR LF; the page writer ends the last one.
std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string s;
    bool first = true;
    // A leading empty line yields a leading CR LF: Lines({"", "<%"}) is "\r\n<%". An empty list
    // gives "".
    for (std::string_view line : lines) {
        if (!first) s += kCrLf;
        s += line;
        first = false;
    }
    return s;
}

}  // namespace

std::string QuoteForScript(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The result goes between the quotes of a VBScript string literal, and callers add those
    // quotes. For example, a"b followed by CR LF and c becomes a""b" & vbCrLf & "c.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            out += "\"\"";
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\" & vbCrLf & \"";
            ++i;
        } else if (c == '\r') {
            out += "\" & vbCr & \"";
        } else if (c == '\n') {
            out += "\" & vbLf & \"";
        } else if (c == '>' && i > 0 && text[i - 1] == '%') {
            // The host ends the script block at the first "%>", even inside a literal.
            out += "\" & \">";
        } else {
            out += c;
        }
    }
    return out;
}

std::string ScriptFormatExpression(std::string_view expression, std::string_view entry)
{
    // The tristate arguments map 0 to "0" and any other value to "-1", VBScript's True. Digits 2,
    // Leading 1, Parentheses 0, Grouping 1 gives FormatNumber(x,2,-1,0,-1). For date and time,
    // Digits is the named format. Any other kind leaves the expression unformatted.
    const TFormatEntry e = ParseFormatEntry(entry);
    const auto t = [](int v) { return v == 0 ? std::string("0") : std::string("-1"); };
    if (e.Kind == fkNumber)
        return "FormatNumber(" + std::string(expression) + "," + std::to_string(e.Digits) + "," + t(e.Leading) + "," +
               t(e.Parentheses) + "," + t(e.Grouping) + ")";
    if (e.Kind == fkDateTime) return "FormatDateTime(" + std::string(expression) + "," + std::to_string(e.Digits) + ")";
    return std::string(expression);
}

std::string BuildAspNavigationBar(int kind, bool atTop, std::string_view linkBase)
{
    // The doubled quotes become one quote inside each Response.Write literal, and the address is
    // quoted so it cannot end that literal. Every link ends with the page number after "?Page=".
    const std::string page = "<A HREF=\"\"" + QuoteForScript(FileAddress(std::string(linkBase) + ".asp")) + "?Page=";
    // Kind 1 writes First, Prev, Next and Last links, with plain text at either end of the range.
    // atTop chooses whether the closing anchor jumps to the bottom or to the top.
    if (kind == 1) {
        const std::string anchor = atTop ? "<A HREF=#BOTTOM>Bottom</A> <br><br>" : "<A HREF=#TOP>Top</A> <br><br>";
        return Lines({"", "<%", "Response.Write \"" + page + "1\"\">First page</A> |\"", "if Current_Page > 1 then",
                      "  Response.Write \"" + page + "\" &(Current_Page - 1)& \"\"\">Prev</A> |\"", "else",
                      "  Response.Write \"Prev |\"", "end if", "if Current_Page < Page_Count then",
                      "  Response.Write \"" + page + "\" &(Current_Page + 1)& \"\"\">Next</A> |\"", "else",
                      "  Response.Write \"Next |\"", "end if",
                      "Response.Write \"" + page + "\" &Page_Count& \"\"\">Last page</A> |\"",
                      "Response.Write \"" + anchor + "\"", "%>"});
    }
    // Kind 2 shows a window of 20 numbered pages. For Current_Page 45, 45 mod 20 = 5, so StartPage
    // = 41. For 40, mod is 0, so StartPage = 21 and 40 is the last of its window. Numbers past
    // Page_Count are not written.
    if (kind == 2) {
        return Lines({"", "<%", "if (Current_Page mod 20) = 0 then ", "  StartPage = Current_Page - 19", "else",
                      "  StartPage = Current_Page - (Current_Page mod 20) + 1", "end if", "if Current_Page = 1 then",
                      "  Response.Write \"[Previous]&nbsp;\"", "else",
                      "  Response.Write \"[" + page + "\" &(Current_Page - 1)& \"\"\">Previous</A>]&nbsp;\"", "end if",
                      "For i = 0 to 19", "  if (StartPage + i) <= Page_Count then",
                      "    if (StartPage + i) = Current_Page then",
                      "      Response.Write \"<b>\" &(StartPage + i)& \"</b>&nbsp;\"", "    else",
                      "      Response.Write\"" + page + "\" &(StartPage + i)& \"\"\">\" &(StartPage + i)& \"</A>&nbsp;\"",
                      "    end if", "  end if", "Next", "if Current_Page = Page_Count then",
                      "  Response.Write \"[Next]\"", "else",
                      "  Response.Write \"[" + page + "\" &(Current_Page + 1)& \"\"\">Next</A>]&nbsp;\"", "end if",
                      "Response.Write \"<br><br>\"", "%>"});
    }
    // Any kind but 1 or 2 writes no bar.
    return {};
}

std::string AspDataPageFunctions()
{
    // The builder's cell and link statements call GwHtml, GwUrl, GwSafeLink and GwEmptyAddress, so
    // this text must be on any page that uses them.
    return Lines({
        "' A value shown in a cell, with its markup characters written as references and the",
        "' control characters a page may not hold (but TAB, LF and CR) as U+FFFD.",
        "Function GwHtml(v)",
        "  Dim controls",
        "  If IsNull(v) Then",
        "    GwHtml = \"\"",
        "  Else",
        "    Set controls = New RegExp",
        "    controls.Pattern = \"[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F-\\x9F]\"",
        "    controls.Global = True",
        "    GwHtml = controls.Replace(Replace(Replace(Replace(Replace(Replace(CStr(v), \"&\", \"&amp;\"), \"<\", \"&lt;\"), \">\", \"&gt;\"), \"\"\"\", \"&quot;\"), \"'\", \"&#39;\"), ChrW(&HFFFD&))",
        "  End If",
        "End Function",
        "",
        "Function GwHex(b)",
        "  GwHex = \"%\" & Right(\"0\" & Hex(b), 2)",
        "End Function",
        "",
        "' The UTF-8 bytes of code point n, percent-encoded.",
        "Function GwUtf8(n)",
        "  If n < &H80& Then",
        "    GwUtf8 = GwHex(n)",
        "  ElseIf n < &H800& Then",
        "    GwUtf8 = GwHex(&HC0& Or (n \\ &H40&)) & GwHex(&H80& Or (n And &H3F&))",
        "  ElseIf n < &H10000& Then",
        "    GwUtf8 = GwHex(&HE0& Or (n \\ &H1000&)) & GwHex(&H80& Or ((n \\ &H40&) And &H3F&)) & GwHex(&H80& Or (n And &H3F&))",
        "  Else",
        "    GwUtf8 = GwHex(&HF0& Or (n \\ &H40000&)) & GwHex(&H80& Or ((n \\ &H1000&) And &H3F&)) & GwHex(&H80& Or ((n \\ &H40&) And &H3F&)) & GwHex(&H80& Or (n And &H3F&))",
        "  End If",
        "End Function",
        "",
        "' Whether s is two hexadecimal digits.",
        "Function GwHexPair(s)",
        "  GwHexPair = False",
        "  If Len(s) <> 2 Then Exit Function",
        "  If InStr(1, \"0123456789ABCDEFabcdef\", Left(s, 1), 0) = 0 Then Exit Function",
        "  If InStr(1, \"0123456789ABCDEFabcdef\", Right(s, 1), 0) = 0 Then Exit Function",
        "  GwHexPair = True",
        "End Function",
        "",
        "' A value placed into an address: letters, digits and - . _ ~ stay, and in the path of",
        "' an address (component False) also / : ? # @ ! $ & ( ) * + , ; = and a % that starts",
        "' an escape; every other character is percent-encoded as UTF-8, and a remaining & is",
        "' written for the attribute.",
        "Function GwUrl(v, component)",
        "  Dim s, i, c, n, keep, out",
        "  GwUrl = \"\"",
        "  If IsNull(v) Then Exit Function",
        "  s = CStr(v)",
        "  keep = \"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~\"",
        "  If Not component Then keep = keep & \"/:?#@!$&()*+,;=\"",
        "  out = \"\"",
        "  i = 1",
        "  Do While i <= Len(s)",
        "    c = Mid(s, i, 1)",
        "    If InStr(1, keep, c, 0) > 0 Or (c = \"%\" And Not component And GwHexPair(Mid(s, i + 1, 2))) Then",
        "      out = out & c",
        "    Else",
        "      n = AscW(c) And &HFFFF&",
        "      If n >= &HD800& And n <= &HDBFF& And i < Len(s) Then",
        "        i = i + 1",
        "        n = &H10000& + (n - &HD800&) * &H400& + ((AscW(Mid(s, i, 1)) And &HFFFF&) - &HDC00&)",
        "      End If",
        "      out = out & GwUtf8(n)",
        "    End If",
        "    i = i + 1",
        "  Loop",
        "  GwUrl = Replace(out, \"&\", \"&amp;\")",
        "End Function",
        "",
        "' True for a relative address and for the schemes http, https, ftp and mailto, read as a",
        "' browser reads the attribute: character references resolved, control characters dropped.",
        "Function GwSafeLink(url)",
        "  Dim s, t, i, c, j, n, scheme",
        "  s = CStr(url)",
        "  t = \"\"",
        "  i = 1",
        "  Do While i <= Len(s)",
        "    c = Mid(s, i, 1)",
        "    If c = \"&\" And LCase(Mid(s, i, 5)) = \"&amp;\" Then",
        "      c = \"&\"",
        "      i = i + 4",
        "    ElseIf c = \"&\" And Mid(s, i + 1, 1) = \"#\" Then",
        "      j = i + 2",
        "      n = 0",
        "      If LCase(Mid(s, j, 1)) = \"x\" Then",
        "        j = j + 1",
        "        Do While j <= Len(s) And InStr(1, \"0123456789abcdef\", LCase(Mid(s, j, 1)), 0) > 0 And n < &H110000",
        "          n = n * 16 + InStr(1, \"0123456789abcdef\", LCase(Mid(s, j, 1)), 0) - 1",
        "          j = j + 1",
        "        Loop",
        "      Else",
        "        Do While j <= Len(s) And InStr(1, \"0123456789\", Mid(s, j, 1), 0) > 0 And n < &H110000",
        "          n = n * 10 + InStr(1, \"0123456789\", Mid(s, j, 1), 0) - 1",
        "          j = j + 1",
        "        Loop",
        "      End If",
        "      If Mid(s, j, 1) = \";\" Then j = j + 1",
        "      If n < 128 Then c = Chr(n) Else c = \"?\"",
        "      i = j - 1",
        "    End If",
        "    If AscW(c) >= 32 Or AscW(c) < 0 Then t = t & c",
        "    i = i + 1",
        "  Loop",
        "  t = LTrim(t)",
        "  GwSafeLink = True",
        "  For i = 1 To Len(t)",
        "    c = Mid(t, i, 1)",
        "    If c = \"/\" Or c = \"?\" Or c = \"#\" Then Exit Function",
        "    If c = \":\" Then",
        "      scheme = LCase(Left(t, i - 1))",
        "      GwSafeLink = (scheme = \"http\" Or scheme = \"https\" Or scheme = \"ftp\" Or scheme = \"mailto\")",
        "      Exit Function",
        "    End If",
        "  Next",
        "End Function",
        "",
        "' True for an address a browser takes for the page itself: nothing once blanks and",
        "' control characters at either end are dropped, \"mailto:\" alone or \"?\" alone.",
        "Function GwEmptyAddress(url)",
        "  Dim t",
        "  t = CStr(url)",
        "  Do While Len(t) > 0",
        "    If (AscW(Left(t, 1)) And &HFFFF&) > 32 Then Exit Do",
        "    t = Mid(t, 2)",
        "  Loop",
        "  Do While Len(t) > 0",
        "    If (AscW(Right(t, 1)) And &HFFFF&) > 32 Then Exit Do",
        "    t = Left(t, Len(t) - 1)",
        "  Loop",
        "  GwEmptyAddress = (t = \"\" Or LCase(t) = \"mailto:\" Or t = \"?\")",
        "End Function",
        "",
        "' The requested page: a whole number of at most nine digits, else page 1.",
        "Function GwPageNumber(v)",
        "  Dim s, i",
        "  GwPageNumber = 1",
        "  If IsNull(v) Or IsEmpty(v) Then Exit Function",
        "  s = CStr(v)",
        "  If Len(s) = 0 Or Len(s) > 9 Then Exit Function",
        "  For i = 1 To Len(s)",
        "    If InStr(1, \"0123456789\", Mid(s, i, 1), 0) = 0 Then Exit Function",
        "  Next",
        "  GwPageNumber = CLng(s)",
        "End Function",
    });
}

// ---- TAspScriptBuilder -----------------------------------------------------------------

TAspScriptBuilder::TAspScriptBuilder(const TColumnModel& columns, std::vector<std::string> fieldNames)
    : columns_(columns), fieldNames_(std::move(fieldNames))
{
}

std::string TAspScriptBuilder::FieldRef(int i) const
{
    // A name from fieldNames_ wins while i is within it. Past its end, or for a negative i, the
    // column model's key is used.
    const std::string name = i >= 0 && i < static_cast<int>(fieldNames_.size()) ? fieldNames_[static_cast<std::size_t>(i)]
                                                                                : columns_.Key(i);
    return "Rs(\"" + QuoteForScript(name) + "\")";
}

std::string TAspScriptBuilder::ScriptFieldExpression(std::string_view text, TUrlPart part, bool* usedData,
                                                     std::string* literalText) const
{
    // The result is a VBScript string expression that opens and closes with a quote. Literal text
    // is flushed into it only when a known field appears, and once more at the end.
    std::string result = "\"";
    std::string literal;  // what the author wrote so far: decides whether a value is a component
    std::string run;      // the literal text since the last field, written for the attribute
    bool used = false;
    const auto addLiteral = [&](std::string_view piece) {
        // As the static pages write it: whatever the text holds, it cannot end the attribute.
        AppendAddressText(run, piece);
        literal += piece;
    };
    ForEachFieldTag(
        text, addLiteral,
        [&](std::string_view name) {
            // A tag naming no column is kept as literal text, so it is written into the address as
            // typed.
            const int column = columns_.IndexOfKey(ColumnKey(name));
            if (column < 0) {
                addLiteral(name);
                return;
            }
            // A value is a component, with its / ? & and similar encoded, when the whole part is
            // one, or when the author's text before it already holds a "?" or "#". In
            // "show.asp?id=" a field is True, while a field before any "?" is False.
            const bool component = part == TUrlPart::Component || literal.find_first_of("?#") != std::string::npos;
            result += QuoteForScript(run) + "\"&GwUrl(Rs(\"" + QuoteForScript(columns_.Key(column)) + "\")," +
                      (component ? "True" : "False") + ")&\"";
            run.clear();
            used = true;
        });
    // usedData is only ever set and never cleared here, so a caller can pass one flag across
    // several calls and learn whether any of them used data.
    if (usedData != nullptr) *usedData = *usedData || used;
    // Once a field is used, run holds only the text after the last field, so no literal address is
    // reported.
    if (literalText != nullptr) *literalText = used ? std::string() : run;
    return result + QuoteForScript(run) + "\"";
}

std::string TAspScriptBuilder::ScriptCellUrl(int i, bool* usedData, std::string* literalText) const
{
    // The column's link address is a path: a field there keeps its / : ? and the like unless the
    // text before it has "?" or "#".
    return ScriptFieldExpression(columns_.UrlList.Strings(i), TUrlPart::Path, usedData, literalText);
}

std::string TAspScriptBuilder::ScriptCellTargetAttr(int i) const
{
    const std::string target = columns_.TargetList.Strings(i);
    if (target.empty()) return {};
    // The doubled quotes make the attribute's quotes inside a Response.Write literal. An empty
    // target writes no attribute.
    return " target=\"\"" + QuoteForScript(target) + "\"\"";
}

std::string TAspScriptBuilder::ScriptCellParamQuery(int i, bool* usedData, std::string* literalText) const
{
    rtl::TStringList params;
    params.SetCommaText(columns_.ParamList.Strings(i));
    // literalText is cleared first, so with no parameters it reports the empty string.
    if (literalText != nullptr) literalText->clear();
    if (params.Count() == 0) return {};
    std::string s = "\"";
    // With two parameters the expression reads ""&"a..."&"&"&"b...". Each parameter after the
    // first is preceded by a literal "&" string, and literalText is joined the same way.
    for (int k = 0; k < params.Count(); ++k) {
        std::string text;
        s += "\"&" + ScriptFieldExpression(params.Strings(k), TUrlPart::Component, usedData, &text);
        if (k + 1 < params.Count()) s += "&\"&";
        if (literalText != nullptr) *literalText += (k > 0 ? "&" : "") + text;
    }
    return s;
}

std::string TAspScriptBuilder::ValueExpression(int i) const
{
    // For pictures, the prefix and suffix lists hold the width and height, written only when
    // checked.
    if (columns_.IsImage(i)) {
        std::string w, h;
        if (columns_.PrefixList.Checked(i)) w = " width=\"\"" + QuoteForScript(columns_.PrefixList.Strings(i)) + "\"\"";
        if (columns_.SuffixList.Checked(i)) h = " height=\"\"" + QuoteForScript(columns_.SuffixList.Strings(i)) + "\"\"";
        bool usedData = false;
        std::string text;
        const std::string src = ScriptFieldExpression(columns_.ShowDataList.Strings(i), TUrlPart::Path, &usedData, &text);
        // An empty address would ask for the page itself: the cell shows no picture.
        if (!usedData && IsEmptyAddress(text)) return "\"&nbsp;\"";
        // An address that takes data is in CellUrl, checked by TestBlock.
        return "\"<img src=\"\"\"&" + (usedData ? std::string("CellUrl") : src) + "&\"\"\"" + w + h + " border=\"\"0\"\">\"";
    }
    // Checked data columns write prefix and suffix as typed. The formatted field passes through
    // GwHtml, so markup in the data is written as references.
    if (columns_.ShowDataList.Checked(i))
        return "\"" + QuoteForScript(columns_.PrefixList.Strings(i)) + "\"&GwHtml(" +
               ScriptFormatExpression(FieldRef(i), columns_.FormatList.Strings(i)) + ")&\"" +
               QuoteForScript(columns_.SuffixList.Strings(i)) + "\"";
    // An unchecked column shows the author's own text in every row, quoted only for the literal.
    return "\"" + QuoteForScript(columns_.ShowDataList.Strings(i)) + "\"";
}

std::string TAspScriptBuilder::TestBlock(int i, const std::string& value) const
{
    std::string assign = "    CellValue = " + value;
    bool usedData = false;
    if (columns_.IsImage(i)) {
        // Only usedData is needed here, because ValueExpression already wrote the picture's
        // literal address into the value.
        const std::string src = ScriptFieldExpression(columns_.ShowDataList.Strings(i), TUrlPart::Path, &usedData);
        // A picture address that takes data is read as a link address is: shown only when safe,
        // and not when it is empty.
        if (usedData)
            assign = "    CellUrl = " + src + kCrLf + "    if GwSafeLink(CellUrl) And Not GwEmptyAddress(CellUrl) then" +
                     kCrLf + "  " + assign + kCrLf + "    else" + kCrLf + "      CellValue = \"&nbsp;\"" + kCrLf +
                     "    end if";
    }
    // A field that equals "" shows &nbsp;. For a picture that takes data, CellUrl is assigned
    // before the value that refers to it.
    return std::string(kCrLf) + "  if " + FieldRef(i) + " <> \"\"  then" + kCrLf + assign + kCrLf + "  else" + kCrLf +
           "    CellValue = \"&nbsp;\"" + kCrLf + "  end if";
}

std::string TAspScriptBuilder::LinkStatements(int i, const std::string& tdOpen, const std::string& classAttr,
                                              const std::string& close) const
{
    const std::string type = columns_.HyperlinkTypeList.Strings(i);
    // Types 1, 2 and 3 are a plain address, a mailto address and an address with a parameter
    // query. Any other type gives no link.
    if (type != "1" && type != "2" && type != "3") return {};
    bool urlData = false;
    std::string urlText;
    const std::string url = ScriptCellUrl(i, &urlData, &urlText);
    bool paramData = false;
    std::string paramText;
    // A query is built only for type 3. An empty one is replaced by the literal "" so the
    // concatenation below stays valid.
    std::string params = type == "3" ? ScriptCellParamQuery(i, &paramData, &paramText) : std::string();
    if (params.empty()) params = "\"\"";
    // The address as written, before the page runs: an empty one is no link at all. An address
    // of the author's before its "?" is never empty, whatever the parameters give.
    const bool known = !urlData && (!paramData || !IsEmptyAddress(urlText + "?"));
    if (known) {
        // When the whole address is known at writing time, an empty one is dropped now. The caller
        // then writes the cell without a link, and no runtime test is emitted.
        const std::string href = (type == "2" ? "mailto:" : "") + urlText + (type == "3" ? "?" + paramText : "");
        if (IsEmptyAddress(href)) return {};
    }
    // Otherwise the address is kept in CellUrl and linked only when it is safe to open (when it
    // takes data) and not empty.
    const std::string address = known ? url : "CellUrl";
    std::string href;
    std::string whole;  // the whole address, for the test of an empty one
    if (type == "1") {
        href = "<a href=\"\"\"&" + address;
        whole = address;
    } else if (type == "2") {
        href = "<a href=\"\"mailto:\"&" + address;
        // The test for an empty address covers what the browser sees, so mailto: is part of it.
        whole = "\"mailto:\"&" + address;
    } else {
        href = "<a href=\"\"\"&" + address + "&\"?\"&" + params;
        whole = address + "&\"?\"&" + params;
    }
    const std::string link = tdOpen + href + "&\"\"\"" + classAttr + ScriptCellTargetAttr(i) + ">\" &CellValue& \"</a>" + close;
    if (known) return std::string(kCrLf) + link;
    // GwSafeLink is added only when the address part takes data. Data in the parameters alone gets
    // only the emptiness test, since the author's address fixes the scheme.
    const std::string test = (urlData ? "GwSafeLink(CellUrl) And " : "") + std::string("Not GwEmptyAddress(") + whole + ")";
    // When the test fails, the cell is written with its value but without the anchor.
    return std::string(kCrLf) + "  CellUrl = " + url + kCrLf + "  if " + test + " then" + kCrLf + link + kCrLf +
           "  else" + kCrLf + tdOpen + "\" &CellValue& \"" + close + kCrLf + "  end if";
}

std::string TAspScriptBuilder::BuildAspCell(int i) const
{
    // Hidden columns write nothing, not even an empty td.
    if (columns_.IsHidden(i)) return {};
    // The alignment and the closing ">" are quoted together, so an alignment holding a quote
    // cannot end the literal.
    const std::string open =
        "Response.Write \"<td class=\" &CssClass& \" align=" + QuoteForScript(columns_.AlignmentList.Strings(i) + ">");
    const std::string close = "</td>\"";
    std::string s = TestBlock(i, ValueExpression(i));
    const std::string link = LinkStatements(i, open, " class=\" &CssClass& \"", close);
    // A link writes the whole cell itself, so the plain cell write is not added.
    if (!link.empty()) return s + link;
    return s + kCrLf + open + "\" &CellValue& \"" + close;
}

std::string TAspScriptBuilder::BuildAspCellContent(int i) const
{
    // Content for a template opens its own script block and closes it afterwards. Links are
    // written bare, without a td around them.
    std::string s = std::string(kCrLf) + "  <%" + TestBlock(i, ValueExpression(i));
    const std::string link = LinkStatements(i, "Response.Write \"", " class=\" &CssClass& \"", "\"");
    s += link.empty() ? std::string(kCrLf) + "Response.Write CellValue" : link;
    return s + kCrLf + "  %>";
}

std::string TAspScriptBuilder::HeadingHtml(int i) const
{
    // A heading that is still the column's name came from the database: it is data.
    const std::string heading = columns_.Heading(i);
    // Headings the author typed are kept as written markup.
    return columns_.HeadingIsColumnName(i) ? HtmlEscape(heading) : heading;
}

std::string TAspScriptBuilder::HeadingText(int i) const { return QuoteForScript(HeadingHtml(i)); }

std::string TAspScriptBuilder::BuildAspRowStyle1() const
{
    // CssClass is chosen before any cell, because every td written by BuildAspCell uses it.
    std::string s = std::string(kCrCr) + "  Response.Write \"<tr>\"" + kRowClassBlock;
    for (int i = 0; i < columns_.ColumnCount(); ++i) s += BuildAspCell(i);
    return s + kCrLf + "   Response.Write \"</tr>\"";
}

std::string TAspScriptBuilder::BuildAspRowStyle2() const
{
    // The row class is chosen once per record. Each visible column then becomes its own row, with
    // a heading cell before its value cell.
    std::string s = kRowClassBlock;
    for (int i = 0; i < columns_.ColumnCount(); ++i) {
        if (columns_.IsHidden(i)) continue;
        s += std::string(kCrCr) + "  Response.Write \"<tr>\"" + kCrLf + "  Response.Write \"<td class=\"\"ThRows\"\">" +
             HeadingText(i) + "</td>\"" + BuildAspCell(i) + kCrCr + "  Response.Write \"</tr>\"";
    }
    return s;
}

std::string TAspScriptBuilder::BuildAspTemplateRow(std::string_view templateScript) const
{
    // The script block is closed before the template and reopened after it, so the template's own
    // HTML and ASP are sent once per record inside one cell.
    return kRowClassBlock + kCrCr + "  Response.Write \"<tr><td>\" %>" + kCrLf + std::string(templateScript) + kCrCr +
           "  <% Response.Write \"</td></tr>\"";
}

}  // namespace designer
