/*
 * Turns the component text form into a tree of TTextObject, TTextProperty, TTextItem and
 * TTextValue, and turns such a tree back into text. Scanner cuts the text into tokens, each
 * stamped with the line it starts on. Parser keeps one token of lookahead, pulls tokens on demand
 * and builds the tree by recursive descent while counting nesting depth. Formatter walks a tree
 * and appends text with two-space indents. ParseObjectText and FormatObjectText are the entry
 * points, and FormatValueForMessage reuses the Formatter to render one value briefly.
 */
#include "platform/classes/TextForm.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/classes/Errors.h"
#include "platform/rtl/SysUtils.h"

namespace classes {

TTextValue::TTextValue() = default;
TTextValue::TTextValue(const TTextValue&) = default;
TTextValue::TTextValue(TTextValue&&) noexcept = default;
TTextValue& TTextValue::operator=(const TTextValue&) = default;
TTextValue& TTextValue::operator=(TTextValue&&) noexcept = default;
TTextValue::~TTextValue() = default;

namespace {
// Every factory starts from a default value and sets only the kind and the one field that kind
// reads; the other fields stay empty or zero, and line stays 0 until the parser sets it.
TTextValue OfKind(TTextValue::Kind kind)
{
    TTextValue r;
    r.kind = kind;
    return r;
}
}  // namespace

TTextValue TTextValue::MakeInteger(std::int64_t v)
{
    TTextValue r = OfKind(Kind::Integer);
    r.integer = v;
    return r;
}

TTextValue TTextValue::MakeFloat(double v)
{
    TTextValue r = OfKind(Kind::Float);
    r.number = v;
    return r;
}

TTextValue TTextValue::MakeString(std::string v)
{
    TTextValue r = OfKind(Kind::String);
    r.text = std::move(v);
    return r;
}

TTextValue TTextValue::MakeIdent(std::string v)
{
    TTextValue r = OfKind(Kind::Ident);
    r.text = std::move(v);
    return r;
}

TTextValue TTextValue::MakeSet(std::vector<std::string> v)
{
    TTextValue r = OfKind(Kind::Set);
    r.elements = std::move(v);
    return r;
}

TTextValue TTextValue::MakeList() { return OfKind(Kind::List); }

TTextValue TTextValue::MakeList(std::vector<TTextValue> v)
{
    TTextValue r = OfKind(Kind::List);
    r.list = std::move(v);
    return r;
}

// Binary keeps its raw bytes in text, zero bytes included; only the kind tells it apart from a
// string.
TTextValue TTextValue::MakeBinary(std::string bytes)
{
    TTextValue r = OfKind(Kind::Binary);
    r.text = std::move(bytes);
    return r;
}


TTextValue TTextValue::MakeCollection(std::vector<TTextItem> v)
{
    TTextValue r = OfKind(Kind::Collection);
    r.items = std::move(v);
    return r;
}

namespace {

// ---- Scanner -----------------------------------------------------------------------------

enum class Tok { End, Ident, Integer, Float, String, Binary, Symbol };

// One scanned token; which payload field is filled depends on kind, and line is the line the token
// starts on, taken after leading blanks are skipped.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // Ident, String, Binary
    std::int64_t integer = 0;
    double number = 0.0;
    char symbol = 0;
    int line = 1;
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
using rtl::IsDigit;
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Called only after IsDigit or IsHexDigit has accepted c. It serves decimal digits too, since
// '0'..'9' map to 0..9 on the first branch.
int HexValue(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Walks a string_view it does not own, so the text must outlive the scanner; pos_ only moves
// forward, and line_ counts the line breaks passed so far.
class Scanner {
public:
    explicit Scanner(std::string_view text) : s_(text) {}

    // Chooses the token kind from its first character. A sign belongs to a number only when a
    // digit or '$' follows it directly, so "-5" is one Integer token, while "-INF" gives the
    // symbol '-' and "+" between strings stays a symbol. At end of text it returns a token of kind
    // End, and may be asked for one again.
    Token Next()
    {
        SkipBlanks();
        Token t;
        t.line = line_;
        if (pos_ >= s_.size()) return t;
        const char c = s_[pos_];
        if (IsLetter(c)) {
            t.kind = Tok::Ident;
            t.text = ScanIdent();
        } else if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && pos_ + 1 < s_.size() &&
                                              (IsDigit(s_[pos_ + 1]) || s_[pos_ + 1] == '$'))) {
            ScanNumber(t);
        } else if (c == '\'' || c == '#') {
            t.kind = Tok::String;
            t.text = ScanString();
        } else if (c == '{') {
            t.kind = Tok::Binary;
            t.text = ScanBinary();
        } else if (std::string_view("=:[]()<>,+-").find(c) != std::string_view::npos) {
            t.kind = Tok::Symbol;
            t.symbol = c;
            ++pos_;
        } else {
            Fail("Invalid character");
        }
        return t;
    }

    // Reports line_, the current line, which may lie past the token's start once a token spans
    // lines.
    [[noreturn]] void Fail(const std::string& reason) const { throw EParserError(reason, line_); }

private:
    // A lone CR, a lone LF and a CR LF pair each count as one line break; the pair is consumed
    // together so it is counted once.
    void SkipBlanks()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '\r') {
                ++line_;
                ++pos_;
                if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
            } else if (c == '\n') {
                ++line_;
                ++pos_;
            } else {
                break;
            }
        }
    }

    // Reads a dotted name such as "Font.Style" as one token; every dot must be followed by a
    // letter, so "Font." or "a.1" fail with "Identifier expected".
    std::string ScanIdent()
    {
        std::string out;
        for (;;) {
            while (pos_ < s_.size() && (IsLetter(s_[pos_]) || IsDigit(s_[pos_]))) out += s_[pos_++];
            if (pos_ < s_.size() && s_[pos_] == '.') {
                ++pos_;
                if (pos_ >= s_.size() || !IsLetter(s_[pos_])) Fail("Identifier expected");
                out += '.';
                continue;
            }
            return out;
        }
    }

    // Next has already checked that a sign is followed by another character, so s_[pos_] after the
    // sign is in range.
    void ScanNumber(Token& t)
    {
        const std::size_t start = pos_;
        bool negative = false;
        if (s_[pos_] == '-' || s_[pos_] == '+') negative = s_[pos_++] == '-';
        if (s_[pos_] == '$') {
            ScanHexNumber(t, start, negative);
            return;
        }
        const bool isFloat = SkipDecimalDigits();
        CheckNumberEnd(start);
        std::string_view digits = s_.substr(start, pos_ - start);
        // std::from_chars takes a leading '-' but not '+', so the plus is dropped: "+12" becomes
        // "12", while "-12" is handed over as it is.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (isFloat) {
            double v = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // Out-of-range input such as "1e999" sets r.ec and is refused; the isfinite check
            // refuses any infinity that gets through, so an infinity can come only through the
            // identifier INF.
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(v)) BadNumber(start);
            t.kind = Tok::Float;
            t.number = v;
        } else {
            std::int64_t v = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // An integer beyond the int64 range, such as "9223372036854775808", makes from_chars
            // report out of range and is refused.
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) BadNumber(start);
            t.kind = Tok::Integer;
            t.integer = v;
        }
    }

    // "$" and up to sixteen hexadecimal digits, the number starting at `start`.
    void ScanHexNumber(Token& t, std::size_t start, bool negative)
    {
        ++pos_;
        const std::size_t digits = pos_;
        std::uint64_t value = 0;
        while (pos_ < s_.size() && IsHexDigit(s_[pos_])) {
            // The check runs before a seventeenth digit is added, so value cannot overflow.
            if (pos_ - digits >= 16) BadNumber(start);
            value = value * 16 + static_cast<std::uint64_t>(HexValue(s_[pos_++]));
        }
        // A "$" with no digits after it is refused.
        if (pos_ == digits) BadNumber(start);
        CheckNumberEnd(start);
        // Up to eight digits name a 32-bit value ("$FFFFFFFF" is -1), as the class
        // library reads them.
        const std::int64_t n = pos_ - digits <= 8 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value))
                                                  : static_cast<std::int64_t>(value);
        // Worked values: "$FF" gives 255, "$FFFFFFFF" gives -1 through the 32-bit rule,
        // "$0FFFFFFFF" has nine digits and gives 4294967295, and "-$FFFFFFFF" negates -1 to 1.
        t.kind = Tok::Integer;
        // Negated as a bit pattern: "-$8000000000000000" is the lowest 64-bit value, not
        // an overflow.
        t.integer = negative ? static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(n)) : n;
    }

    // The digits of a decimal number, with its fraction and exponent; true when it has either.
    bool SkipDecimalDigits()
    {
        bool isFloat = false;
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
        // A dot counts as a fraction only when a digit follows it, so "1." stops at the dot and
        // CheckNumberEnd then refuses it.
        if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
            isFloat = true;
            ++pos_;
            while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
        }
        // An exponent is taken only when digits follow its optional sign; in "1e" or "1e+" the 'e'
        // is left unread and CheckNumberEnd refuses the number.
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            std::size_t p = pos_ + 1;
            if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
            if (p < s_.size() && IsDigit(s_[p])) {
                isFloat = true;
                pos_ = p;
                while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
            }
        }
        return isFloat;
    }

    // A number must not run straight into a letter, digit, dot or '$', so "12px" or "1.2.3" is
    // refused rather than split into two tokens.
    void CheckNumberEnd(std::size_t start)
    {
        if (pos_ < s_.size() && (IsLetter(s_[pos_]) || IsDigit(s_[pos_]) || s_[pos_] == '.' || s_[pos_] == '$')) {
            while (pos_ < s_.size() && (IsLetter(s_[pos_]) || IsDigit(s_[pos_]) || s_[pos_] == '.')) ++pos_;
            BadNumber(start);
        }
    }

    // The message shows the number from its start, sign included, through the rest of the word it
    // runs into, cut to 40 characters.
    [[noreturn]] void BadNumber(std::size_t start)
    {
        std::size_t end = pos_;
        while (end < s_.size() && (IsLetter(s_[end]) || IsDigit(s_[end]) || s_[end] == '.')) ++end;
        std::string shown(s_.substr(start, std::min<std::size_t>(end - start, 40)));
        Fail("Invalid number '" + shown + "'");
    }

    // Joins adjacent quoted runs and "#" codes with nothing between them: 'It''s'#13#10'two' gives
    // It's, CR, LF, two. A blank ends the token, so any further piece must come through the
    // parser's "+" joining.
    std::string ScanString()
    {
        std::string out;
        while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
            if (s_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted run cannot span lines; a CR or LF before the closing quote fails.
                    if (pos_ >= s_.size() || s_[pos_] == '\r' || s_[pos_] == '\n') Fail("Unterminated string");
                    const char c = s_[pos_++];
                    // Two quotes in a row stand for one quote character and the run goes on; a
                    // single quote closes the run.
                    if (c == '\'') {
                        if (pos_ < s_.size() && s_[pos_] == '\'') {
                            out += '\'';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    out += c;
                }
            } else {
                ++pos_;
                std::uint32_t code = 0;
                std::size_t digits = 0;
                // "#$41" reads hexadecimal and "#65" reads decimal; both give code 65.
                const bool hex = pos_ < s_.size() && s_[pos_] == '$';
                if (hex) ++pos_;
                while (pos_ < s_.size() && (hex ? IsHexDigit(s_[pos_]) : IsDigit(s_[pos_]))) {
                    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(HexValue(s_[pos_++]));
                    // Checked after each digit, so a long run of digits fails before code can
                    // overflow 32 bits.
                    if (code > 0x10FFFF) Fail("Invalid character code");
                    ++digits;
                }
                // A bare "#" or "#$" and the surrogate codes fail; any other code up to 0x10FFFF,
                // such as "#233", goes to rtl::AppendUtf8 as one character, which may take several
                // bytes.
                if (digits == 0 || (code >= 0xD800 && code <= 0xDFFF)) Fail("Invalid character code");
                rtl::AppendUtf8(out, static_cast<char32_t>(code));
            }
        }
        return out;
    }

    // Pairs of hex digits become bytes, and blanks and line breaks may stand anywhere between
    // digits, even inside a pair: "{0A 0B}" and "{0 A0B}" both give the bytes 0x0A, 0x0B.
    std::string ScanBinary()
    {
        // Errors about the whole value name the line of the opening brace, not the line where
        // scanning stopped.
        const int startLine = line_;
        ++pos_;  // "{"
        std::string bytes;
        // -1 means no half byte is waiting; otherwise it holds the first digit of the current
        // pair.
        int pending = -1;
        for (;;) {
            SkipBlanks();
            if (pos_ >= s_.size()) throw EParserError("Unterminated binary value", startLine);
            const char c = s_[pos_++];
            if (c == '}') break;
            if (!IsHexDigit(c)) Fail("Invalid binary value");
            if (pending < 0) {
                pending = HexValue(c);
            } else {
                bytes += static_cast<char>(pending * 16 + HexValue(c));
                pending = -1;
            }
        }
        if (pending >= 0) throw EParserError("Binary value of odd length", startLine);
        return bytes;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// ---- Parser ------------------------------------------------------------------------------

class Parser {
public:
    // Reads the first token at once, so tok_ always holds the token under consideration and each
    // Parse method begins on its own first token.
    explicit Parser(std::string_view text) : scanner_(text) { Advance(); }

    TTextObject ParseRoot()
    {
        // The root counts as depth 1, so with the limit of 64 it and 63 levels below it are
        // accepted.
        TTextObject object = ParseObject(1);
        if (tok_.kind != Tok::End) Fail("End of text expected");
        return object;
    }

private:
    void Advance() { tok_ = scanner_.Next(); }

    // Reports the line of the token under consideration.
    [[noreturn]] void Fail(const std::string& reason) const { throw EParserError(reason, tok_.line); }
    [[noreturn]] void Expected(const std::string& what) const
    {
        Fail(tok_.kind == Tok::End ? what + " expected but end of text found" : what + " expected");
    }

    // Keywords match case-insensitively, so "OBJECT" and "End" are accepted too.
    bool IsKeyword(std::string_view keyword) const
    {
        return tok_.kind == Tok::Ident && rtl::SameText(tok_.text, keyword);
    }
    bool IsSymbol(char symbol) const { return tok_.kind == Tok::Symbol && tok_.symbol == symbol; }

    void ExpectSymbol(char symbol)
    {
        if (!IsSymbol(symbol)) Expected(std::string("'") + symbol + "'");
        Advance();
    }

    // Object names, class names and set elements must be single identifiers; a dotted one fails as
    // "Identifier expected".
    std::string ExpectPlainIdent()
    {
        if (tok_.kind != Tok::Ident || tok_.text.find('.') != std::string::npos) Expected("Identifier");
        std::string s = tok_.text;
        Advance();
        return s;
    }

    // Refuses any depth above kMaxTextNesting; with 64, the sixty-fifth nested object, list or
    // collection fails.
    static void CheckDepth(int depth, int line)
    {
        if (depth > kMaxTextNesting) throw EParserError("Nesting too deep", line);
    }

    // Properties come first. Once a nested "object" begins, only more objects or "end" may follow,
    // so a property after a child is refused with "'end' expected".
    TTextObject ParseObject(int depth)
    {
        CheckDepth(depth, tok_.line);
        if (!IsKeyword("object")) Expected("'object'");
        TTextObject object;
        object.line = tok_.line;
        Advance();
        // With a colon the first identifier is the name, as in "object Button1: TButton"; without
        // one the object is unnamed and the identifier is its class.
        std::string first = ExpectPlainIdent();
        if (IsSymbol(':')) {
            Advance();
            object.name = std::move(first);
            object.className = ExpectPlainIdent();
        } else {
            object.className = std::move(first);
        }
        while (!IsKeyword("end") && !IsKeyword("object")) object.properties.push_back(ParseProperty(depth));
        while (!IsKeyword("end")) {
            if (!IsKeyword("object")) Expected("'end'");
            object.children.push_back(ParseObject(depth + 1));
        }
        // Consumes the "end".
        Advance();
        return object;
    }

    TTextProperty ParseProperty(int depth)
    {
        // Reached when neither "end" nor "object" came, so the message names the keyword the
        // object still needs; the property name itself may be dotted.
        if (tok_.kind != Tok::Ident) Expected("'end'");
        TTextProperty prop;
        prop.name = tok_.text;
        prop.line = tok_.line;
        Advance();
        ExpectSymbol('=');
        prop.value = ParseValue(depth);
        return prop;
    }

    // The line is taken before any token is consumed, so a string joined over several lines, or a
    // list, records the line where it begins.
    TTextValue ParseValue(int depth)
    {
        const int line = tok_.line;
        TTextValue value;
        switch (tok_.kind) {
        case Tok::Integer:
            value = TTextValue::MakeInteger(tok_.integer);
            Advance();
            break;
        case Tok::Float:
            value = TTextValue::MakeFloat(tok_.number);
            Advance();
            break;
        case Tok::Ident:
            value = TTextValue::MakeIdent(tok_.text);
            Advance();
            break;
        case Tok::Binary:
            // The token's text can be moved out because Advance overwrites tok_ next.
            value = TTextValue::MakeBinary(std::move(tok_.text));
            Advance();
            break;
        case Tok::String: {
            std::string text = std::move(tok_.text);
            Advance();
            // Joins 'a' + 'b' into "ab"; each "+" must be followed by another string.
            while (IsSymbol('+')) {
                Advance();
                if (tok_.kind != Tok::String) Expected("String");
                text += tok_.text;
                Advance();
            }
            value = TTextValue::MakeString(std::move(text));
            break;
        }
        case Tok::Symbol:
            if (IsSymbol('[')) {
                Advance();
                std::vector<std::string> elements;
                // "[]" gives an empty set; elements are separated by commas, and a comma must be
                // followed by another identifier.
                if (!IsSymbol(']')) {
                    for (;;) {
                        elements.push_back(ExpectPlainIdent());
                        if (!IsSymbol(',')) break;
                        Advance();
                    }
                }
                ExpectSymbol(']');
                value = TTextValue::MakeSet(std::move(elements));
            } else if (IsSymbol('(')) {
                // A list's items sit one level deeper than the property holding it, and they need
                // no separators: "(1 2 'x')" holds three values.
                CheckDepth(depth + 1, line);
                Advance();
                std::vector<TTextValue> list;
                while (!IsSymbol(')')) {
                    // Without this check an unclosed list would fail as a bad property value at
                    // end of text, not as a missing bracket.
                    if (tok_.kind == Tok::End) Expected("')'");
                    list.push_back(ParseValue(depth + 1));
                }
                Advance();
                value = TTextValue::MakeList(std::move(list));
            } else if (IsSymbol('<')) {
                CheckDepth(depth + 1, line);
                Advance();
                std::vector<TTextItem> items;
                while (!IsSymbol('>')) {
                    // Each collection item is "item", its properties, then "end"; those properties
                    // are parsed one level deeper, so lists inside items count toward the same
                    // limit.
                    if (!IsKeyword("item")) Expected("'item'");
                    TTextItem item;
                    item.line = tok_.line;
                    Advance();
                    while (!IsKeyword("end")) item.properties.push_back(ParseProperty(depth + 1));
                    Advance();
                    items.push_back(std::move(item));
                }
                Advance();
                value = TTextValue::MakeCollection(std::move(items));
            } else if (IsSymbol('-')) {
                Advance();
                if (!IsKeyword("INF")) Fail("Invalid property value");
                Advance();
                value = TTextValue::MakeFloat(-std::numeric_limits<double>::infinity());
            } else {
                Fail("Invalid property value");
            }
            break;
        // Expected never returns, so no value is built for an end of text.
        case Tok::End:
            Expected("Property value");
        }
        value.line = line;
        return value;
    }

    Scanner scanner_;
    Token tok_;
};

// ---- Formatter ---------------------------------------------------------------------------

constexpr std::size_t kStringPieceChars = 64;
// 32 bytes make 64 hex digits per line.
constexpr std::size_t kBinaryLineBytes = 32;

// Appends everything to one string; Result moves it out, so each Formatter yields a single result.
class Formatter {
public:
    std::string Result() { return std::move(out_); }
    void WriteLoneValue(const TTextValue& value) { WriteValue(value, 0); }

    // Writes the layout the parser reads: a header line, each property on its own line two blanks
    // deeper, then the children, then "end", each line ending with CR LF.
    void WriteObject(const TTextObject& object, int indent)
    {
        Indent(indent);
        out_ += "object ";
        if (!object.name.empty()) out_ += object.name + ": ";
        out_ += object.className;
        out_ += "\r\n";
        for (const TTextProperty& prop : object.properties) {
            Indent(indent + 2);
            WriteProperty(prop, indent + 2);
            out_ += "\r\n";
        }
        for (const TTextObject& child : object.children) WriteObject(child, indent + 2);
        Indent(indent);
        out_ += "end\r\n";
    }

private:
    void Indent(int indent) { out_.append(static_cast<std::size_t>(indent), ' '); }
    void NewLine(int indent)
    {
        out_ += "\r\n";
        Indent(indent);
    }

    void WriteProperty(const TTextProperty& prop, int indent)
    {
        out_ += prop.name;
        out_ += " = ";
        WriteValue(prop.value, indent);
    }

    // indent is the column of the line the value starts on. Lists, binary data and collections put
    // their entries on new lines two blanks deeper (item properties four) and close the bracket
    // right after the last entry, so an empty list gives "()".
    void WriteValue(const TTextValue& value, int indent)
    {
        switch (value.kind) {
        case TTextValue::Kind::Integer:
            out_ += std::to_string(value.integer);
            break;
        case TTextValue::Kind::Float:
            WriteFloat(value.number);
            break;
        case TTextValue::Kind::String:
            WriteString(value.text, indent);
            break;
        case TTextValue::Kind::Ident:
            out_ += value.text;
            break;
        case TTextValue::Kind::Set:
            out_ += '[';
            for (std::size_t i = 0; i < value.elements.size(); ++i) {
                if (i > 0) out_ += ", ";
                out_ += value.elements[i];
            }
            out_ += ']';
            break;
        case TTextValue::Kind::List:
            out_ += '(';
            for (const TTextValue& item : value.list) {
                NewLine(indent + 2);
                WriteValue(item, indent + 2);
            }
            out_ += ')';
            break;
        case TTextValue::Kind::Binary: {
            static const char kHex[] = "0123456789ABCDEF";
            out_ += '{';
            for (std::size_t i = 0; i < value.text.size(); ++i) {
                // A new line starts before bytes 0, 32, 64 and so on, so 40 bytes give one line of
                // 64 digits and one of 16.
                if (i % kBinaryLineBytes == 0) NewLine(indent + 2);
                const auto b = static_cast<unsigned char>(value.text[i]);
                out_ += kHex[b >> 4];
                out_ += kHex[b & 15];
            }
            out_ += '}';
            break;
        }
        case TTextValue::Kind::Collection:
            out_ += '<';
            for (const TTextItem& item : value.items) {
                NewLine(indent + 2);
                out_ += "item";
                for (const TTextProperty& prop : item.properties) {
                    NewLine(indent + 4);
                    WriteProperty(prop, indent + 4);
                }
                NewLine(indent + 2);
                out_ += "end";
            }
            out_ += '>';
            break;
        }
    }

    // NaN and the infinities are written as NAN, INF and -INF, since std::to_chars would spell
    // them in lower case.
    void WriteFloat(double v)
    {
        if (std::isnan(v)) {
            out_ += "NAN";
            return;
        }
        if (std::isinf(v)) {
            out_ += v < 0 ? "-INF" : "INF";
            return;
        }
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        std::string s(buf, r.ptr);
        // std::to_chars writes the shortest text that reads back to v, which for 2.0 is "2"; ".0"
        // is appended so the scanner reads a Float rather than an Integer. "1e+20" already holds
        // an 'e' and is kept as it is.
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        out_ += s;
    }

    // Quoted runs, control characters as "#" codes; long texts in pieces of 64 characters
    // joined by "+" at the end of a line.
    void WriteString(const std::string& text, int indent)
    {
        // An empty text still needs its pair of quotes, because the loop below would write nothing
        // for it.
        if (text.empty()) {
            out_ += "''";
            return;
        }
        std::size_t pos = 0;
        bool first = true;
        // Worked example: a text of 130 characters gives pieces of 64, 64 and 2. Each piece after
        // the first follows " +" and a new line two blanks deeper. Pieces are counted in steps of
        // rtl::Utf8NextCharStart, not in bytes.
        while (pos < text.size()) {
            std::size_t end = pos;
            for (std::size_t n = 0; n < kStringPieceChars && end < text.size(); ++n)
                end = rtl::Utf8NextCharStart(text, end);
            if (!first) {
                out_ += " +";
                NewLine(indent + 2);
            }
            WritePiece(std::string_view(text).substr(pos, end - pos));
            first = false;
            pos = end;
        }
    }

    // A quoted run opens only when a printable byte follows a code or starts the piece: "a\r\nb"
    // becomes 'a'#13#10'b', and a piece of only control characters gets no quotes.
    void WritePiece(std::string_view piece)
    {
        bool quoted = false;
        for (const char c : piece) {
            const auto b = static_cast<unsigned char>(c);
            // Bytes of 128 and above go inside the quotes as they are, so UTF-8 sequences pass
            // through unchanged.
            if (b < 32 || b == 127) {
                if (quoted) out_ += '\'';
                quoted = false;
                out_ += '#';
                out_ += std::to_string(b);
            } else {
                if (!quoted) out_ += '\'';
                quoted = true;
                // A quote in the text is doubled, the form ScanString reads back as one quote.
                if (c == '\'') out_ += '\'';
                out_ += c;
            }
        }
        if (quoted) out_ += '\'';
    }

    std::string out_;
};

}  // namespace

// Succeeds only for a text that is exactly one valid UTF-8 character; on failure codePoint is left
// untouched.
bool DecodeSingleUtf8(std::string_view text, char32_t& codePoint)
{
    if (text.empty() || !rtl::IsValidUtf8(text) || rtl::Utf8CharLen(text, 0) != text.size()) return false;
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (text.size() == 1) {
        codePoint = b0;
        return true;
    }
    // 0x7F >> size keeps the payload bits of the lead byte: 5 for two bytes, 4 for three, 3 for
    // four. Example C3 A9: 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
    char32_t cp = b0 & (0x7F >> text.size());
    for (std::size_t i = 1; i < text.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    codePoint = cp;
    return true;
}

// The Parser keeps a view into text, which needs to live only for this call.
TTextObject ParseObjectText(std::string_view text)
{
    // A text as an editor may leave it: its byte-order mark is no part of the form.
    Parser parser(rtl::SkipUtf8ByteOrderMark(text));
    return parser.ParseRoot();
}

std::string FormatObjectText(const TTextObject& object)
{
    Formatter f;
    f.WriteObject(object, 0);
    return f.Result();
}

// Renders one value in the property-value syntax, for error messages.
std::string FormatValueForMessage(const TTextValue& value)
{
    constexpr std::size_t kShownChars = 40;
    switch (value.kind) {
    case TTextValue::Kind::List: return "(...)";
    case TTextValue::Kind::Binary: return "{...}";
    case TTextValue::Kind::Collection: return "<...>";
    default: break;
    }
    // The copy is cut so the caller's value stays whole; at most 40 characters also keeps the
    // string to one piece, with no line breaks.
    TTextValue shown = value;
    bool cut = false;
    if (value.kind == TTextValue::Kind::String) {
        std::size_t end = 0;
        for (std::size_t n = 0; n < kShownChars && end < value.text.size(); ++n)
            end = rtl::Utf8NextCharStart(value.text, end);
        cut = end < value.text.size();
        shown.text.resize(end);
    }
    Formatter f;
    f.WriteLoneValue(shown);
    // "..." goes after the closing quote, outside the written string, as in 'first forty
    // characters'... .
    return cut ? f.Result() + "..." : f.Result();
}

}  // namespace classes
