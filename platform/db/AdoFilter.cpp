/*
 * Parses text row filters and sort orders against a dataset's columns, and tests filters against
 * one row at a time. A Lexer turns the text into tokens on demand. Parser builds a tree of
 * TFilterExpression::Node by recursive descent, resolving each field name to a column index
 * through the caller's lookup and recording it. Evaluate walks that tree with a callback that
 * supplies one row's column values, and ParseSortText uses the same Lexer to read comma-separated
 * sort keys. Syntax errors, unknown fields and bad literals all throw EDatabaseError.
 */
#include "platform/db/AdoFilter.h"

#include <algorithm>

#include "platform/db/DbErrors.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// Date holds the text between '#' marks, and Name also covers bracketed names, so "[Order Date]"
// arrives as one Name token without its brackets.
enum class Tok { End, Name, Number, Text, Date, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    std::string text;
};

// Letters, digits, '_' and '$' form names, and so does any byte from 0x80 up, so every byte of a
// multi-byte UTF-8 name passes.
bool IsNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           u >= 0x80;
}

// Holds only the text and a read position, and each Next call consumes exactly one token; text
// that fits no token ends in Fail.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token Next()
    {
        SkipBlanks();
        // At the end of the text every further call returns End, which both parsers use as their
        // stop condition.
        if (pos_ >= text_.size()) return {Tok::End, {}};
        const char c = text_[pos_];
        switch (c) {
        case '(': return Single(Tok::LParen, "(");
        case ')': return Single(Tok::RParen, ")");
        case ',': return Single(Tok::Comma, ",");
        case '=': return Single(Tok::Op, "=");
        case '<':
        case '>': return Comparison(c);
        case '\'': return {Tok::Text, Quoted('\'')};
        case '#': return Enclosed(Tok::Date, '#');
        case '[': return Enclosed(Tok::Name, ']');
        default: break;
        }
        // A sign counts as a number only when a digit or point follows it, so "-5" is a Number
        // while a lone "-" falls through to Fail.
        if (StartsNumber(c)) return Number();
        if (IsNameChar(c)) return Name();
        Fail();
    }

    [[noreturn]] void Fail() const
    {
        throw EDatabaseError("Invalid filter or sort expression: \"" + std::string(text_) + "\"");
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                       text_[pos_] == '\n'))
            ++pos_;
    }

    // A token of the one character at pos_.
    Token Single(Tok kind, const char* text)
    {
        ++pos_;
        return {kind, text};
    }

    // "<" or ">", with a following "=" (or "<>").
    Token Comparison(char c)
    {
        std::string op(1, c);
        ++pos_;
        // Example: "<=" and "<>" are taken whole, while "><" yields ">" and leaves "<" for the
        // next token.
        if (pos_ < text_.size() && (text_[pos_] == '=' || (c == '<' && text_[pos_] == '>'))) op += text_[pos_++];
        return {Tok::Op, op};
    }

    // The text from after the opening character at pos_ up to `close`, which must come.
    Token Enclosed(Tok kind, char close)
    {
        ++pos_;
        const std::size_t end = text_.find(close, pos_);
        // An unclosed "#" or "[" finds no end and is rejected.
        if (end == std::string_view::npos) Fail();
        Token t{kind, std::string(text_.substr(pos_, end - pos_))};
        pos_ = end + 1;
        return t;
    }

    // A digit or a point, or a sign before one.
    bool StartsNumber(char c) const
    {
        return IsDigit(c) || c == '.' ||
               ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
                (IsDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '.'));
    }

    // Digits, points and exponents; a sign only at the start or after the exponent's "e".
    Token Number()
    {
        const std::size_t start = pos_++;
        // Example: "1.5e-3" is read as one token because its '-' follows 'e', but "3-2" stops
        // after "3".
        while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.' || text_[pos_] == 'e' ||
                                       text_[pos_] == 'E' ||
                                       ((text_[pos_] == '-' || text_[pos_] == '+') &&
                                        (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E'))))
            ++pos_;
        return {Tok::Number, std::string(text_.substr(start, pos_ - start))};
    }

    Token Name()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        return {Tok::Name, std::string(text_.substr(start, pos_ - start))};
    }

    // Reads a literal after its opening quote, where a doubled quote stands for one quote, so
    // 'it''s' yields it's; text that ends before the closing quote fails.
    std::string Quoted(char quote)
    {
        ++pos_;
        std::string out;
        for (;;) {
            if (pos_ >= text_.size()) Fail();
            const char c = text_[pos_++];
            if (c == quote) {
                if (pos_ < text_.size() && text_[pos_] == quote) {
                    out += quote;
                    ++pos_;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Example: "42" becomes an integer, "1.25" a decimal made from its text, and "1e3" a double parsed
// with US English settings, so the point is the decimal separator whatever the locale.
TVariant NumberValue(const std::string& text)
{
    std::int64_t i = 0;
    if (rtl::TryStrToInt64(text, i)) return TVariant(static_cast<long long>(i));
    if (text.find_first_of("eE") == std::string::npos) return TVariant::FromDecimal(text);
    double d = 0;
    if (!rtl::TryStrToFloat(text, d, rtl::TFormatSettings::UsEnglish()))
        throw EDatabaseError("Invalid number in filter: " + text);
    return TVariant(d);
}

// Tries US English date settings first, then a yyyy-mm-dd format with '-' separators; text that
// fits neither throws.
TVariant DateValue(const std::string& text)
{
    rtl::TDateTime d = 0;
    if (rtl::TryStrToDateTime(text, d, rtl::TFormatSettings::UsEnglish())) return TVariant::FromDateTime(d);
    rtl::TFormatSettings iso = rtl::TFormatSettings::UsEnglish();
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = "-";
    if (rtl::TryStrToDateTime(text, d, iso)) return TVariant::FromDateTime(d);
    throw EDatabaseError("Invalid date in filter: #" + text + "#");
}

// Matches t from byte ti against p from pi: '*' and '%' match any run, '_' one UTF-8 character,
// and any other byte only itself. A run of wildcards is collapsed, a trailing one matches the rest
// at once, and otherwise each later character start, including the end, is tried recursively.
// Example: "AB%D" against "ABCD" tries "CD", then "D", and succeeds.
bool LikeFrom(std::string_view t, std::size_t ti, std::string_view p, std::size_t pi)
{
    while (pi < p.size()) {
        const char c = p[pi];
        if (c == '*' || c == '%') {
            while (pi < p.size() && (p[pi] == '*' || p[pi] == '%')) ++pi;
            if (pi == p.size()) return true;
            for (std::size_t k = ti; k <= t.size(); k = k < t.size() ? rtl::Utf8NextCharStart(t, k) : k + 1)
                if (LikeFrom(t, k, p, pi)) return true;
            return false;
        }
        if (ti >= t.size()) return false;
        if (c == '_') {
            ti = rtl::Utf8NextCharStart(t, ti);
            ++pi;
            continue;
        }
        if (t[ti] != c) return false;
        ++ti;
        ++pi;
    }
    // A match needs the pattern to use up the whole text, so "AB" does not match "ABC".
    return ti == t.size();
}

}  // namespace

// Both sides are upper-cased first, so LIKE ignores case as far as AnsiUpperCase folds it.
bool MatchesLike(std::string_view text, std::string_view pattern)
{
    const std::string t = rtl::AnsiUpperCase(text);
    const std::string p = rtl::AnsiUpperCase(pattern);
    return LikeFrom(t, 0, p, 0);
}

// And and Or use both children, Not uses only left, and column, op and value apply only to Compare
// nodes.
struct TFilterExpression::Node {
    enum Kind { And, Or, Not, Compare } kind = Compare;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    int column = -1;
    std::string op;
    TVariant value;  // null for "= NULL"
};

namespace {

// Recursive descent with OR binding loosest, then AND, then NOT and parentheses, then a
// comparison; AND and OR are left-associative, so "A=1 OR B=2 AND C=3" becomes Or(A=1, And(B=2,
// C=3)). One token of lookahead lives in token_, and each resolved column is appended to the
// caller's vector in text order, repeats included.
class Parser {
public:
    Parser(std::string_view text, const TColumnLookup& lookup, std::vector<int>& columns)
        : lexer_(text), lookup_(lookup), columns_(columns)
    {
        // Loads the first token so every rule can inspect token_ before consuming it.
        Advance();
    }

    std::unique_ptr<TFilterExpression::Node> Parse()
    {
        auto node = Or();
        // Anything left after a complete expression, such as a stray ")", is an error.
        if (token_.kind != Tok::End) lexer_.Fail();
        return node;
    }

private:
    using Node = TFilterExpression::Node;

    void Advance() { token_ = lexer_.Next(); }
    bool IsKeyword(const char* word) const { return token_.kind == Tok::Name && rtl::SameText(token_.text, word); }

    std::unique_ptr<Node> Or()
    {
        auto left = And();
        while (IsKeyword("OR")) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Or;
            node->left = std::move(left);
            node->right = And();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> And()
    {
        auto left = Unary();
        while (IsKeyword("AND")) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::And;
            node->left = std::move(left);
            node->right = Unary();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> Unary()
    {
        if (IsKeyword("NOT")) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->left = Unary();
            return node;
        }
        if (token_.kind == Tok::LParen) {
            Advance();
            auto node = Or();
            if (token_.kind != Tok::RParen) lexer_.Fail();
            Advance();
            return node;
        }
        return Comparison();
    }

    // A comparison is a field name, then a symbolic operator or LIKE, then a literal. NULL is
    // accepted only after "=" or "<>" and leaves value null, and LIKE requires a quoted text
    // literal.
    std::unique_ptr<Node> Comparison()
    {
        if (token_.kind != Tok::Name) lexer_.Fail();
        auto node = std::make_unique<Node>();
        node->column = lookup_(token_.text);
        if (node->column < 0) throw EDatabaseError("Field '" + token_.text + "' not found");
        columns_.push_back(node->column);
        Advance();
        if (token_.kind == Tok::Op) {
            node->op = token_.text;
        } else if (IsKeyword("LIKE")) {
            node->op = "LIKE";
        } else {
            lexer_.Fail();
        }
        Advance();
        switch (token_.kind) {
        case Tok::Number: node->value = NumberValue(token_.text); break;
        case Tok::Text: node->value = TVariant(token_.text); break;
        case Tok::Date: node->value = DateValue(token_.text); break;
        case Tok::Name:
            if (!rtl::SameText(token_.text, "NULL") || (node->op != "=" && node->op != "<>")) lexer_.Fail();
            break;
        default: lexer_.Fail();
        }
        if (node->op == "LIKE" && node->value.Type() != TVarType::String) lexer_.Fail();
        Advance();
        return node;
    }

    Lexer lexer_;
    const TColumnLookup& lookup_;
    std::vector<int>& columns_;
    Token token_;
};

// && and || short-circuit, so columns on the right side are not read when the left side already
// decides.
bool Evaluate(const TFilterExpression::Node& n, const TColumnValue& valueOf)
{
    using Node = TFilterExpression::Node;
    switch (n.kind) {
    case Node::And: return Evaluate(*n.left, valueOf) && Evaluate(*n.right, valueOf);
    case Node::Or: return Evaluate(*n.left, valueOf) || Evaluate(*n.right, valueOf);
    case Node::Not: return !Evaluate(*n.left, valueOf);
    case Node::Compare: break;
    }
    const TVariant v = valueOf(n.column);
    // Only the "= NULL" and "<> NULL" forms reach here with a null value, since the parser admits
    // NULL nowhere else.
    if (n.value.IsNull()) return n.op == "=" ? v.IsNull() : !v.IsNull();
    // A null column value fails every other comparison, "<>" included, so "X <> 5" leaves out rows
    // where X is null.
    if (v.IsNull()) return false;
    if (n.op == "LIKE") return MatchesLike(v.AsString(), n.value.Text());
    const int c = CompareVariants(v, n.value, true);
    if (n.op == "=") return c == 0;
    if (n.op == "<>") return c != 0;
    if (n.op == "<") return c < 0;
    if (n.op == ">") return c > 0;
    if (n.op == "<=") return c <= 0;
    // The lexer produces only six symbolic operators, so what reaches here is ">=".
    return c >= 0;
}

}  // namespace

TFilterExpression::~TFilterExpression() = default;

std::unique_ptr<TFilterExpression> TFilterExpression::Parse(std::string_view text, const TColumnLookup& lookup)
{
    std::unique_ptr<TFilterExpression> e(new TFilterExpression());
    // The parser fills e->columns_ directly while it runs; if it throws, e is released and nothing
    // is returned.
    Parser parser(text, lookup, e->columns_);
    e->root_ = parser.Parse();
    return e;
}

// Parse sets root_ on every path that returns, because each rule returns a node or throws.
bool TFilterExpression::Matches(const TColumnValue& valueOf) const { return Evaluate(*root_, valueOf); }

// Reads "Name [ASC|DESC], ..." into keys, ascending unless DESC is given. Example: "Name DESC, Id"
// yields Name descending, then Id ascending. Empty text yields no keys, while a trailing comma or
// two names without a comma between them fail.
std::vector<TSortKey> ParseSortText(std::string_view text, const TColumnLookup& lookup)
{
    std::vector<TSortKey> keys;
    Lexer lexer(text);
    Token t = lexer.Next();
    while (t.kind != Tok::End) {
        if (t.kind != Tok::Name) lexer.Fail();
        TSortKey key;
        key.column = lookup(t.text);
        if (key.column < 0) throw EDatabaseError("Field '" + t.text + "' not found");
        t = lexer.Next();
        if (t.kind == Tok::Name && (rtl::SameText(t.text, "ASC") || rtl::SameText(t.text, "DESC"))) {
            key.descending = rtl::SameText(t.text, "DESC");
            t = lexer.Next();
        }
        keys.push_back(key);
        if (t.kind == Tok::Comma) {
            t = lexer.Next();
            if (t.kind == Tok::End) lexer.Fail();
        } else if (t.kind != Tok::End) {
            lexer.Fail();
        }
    }
    return keys;
}

}  // namespace db
