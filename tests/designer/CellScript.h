#pragma once
// A reader of the record script the server pages write, for tests: it runs the statements of a
// cell over one record as the ASP host would.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "designer/HtmlText.h"

namespace designertest {

using designer::AppendPercentEncodedAttribute;
using designer::HtmlEscape;
using designer::IsEmptyAddress;
using designer::IsSafeLinkAddress;
using designer::TUrlPart;

// The statements of one cell as the ASP host runs them, over one record: if/else/end if on
// `Rs("K") <> ""`, `GwSafeLink(X)` and `GwEmptyAddress(X)` (with "Not", joined by "And"; a
// null value reads as ""), assignments and Response.Write of expressions built
// of literals, variables and the calls GwUrl(Rs("K"), component) and GwHtml(Rs("K")) joined
// by "&". GwUrl, GwHtml and GwSafeLink stand for the routines the page declares, which do
// what PercentEncode (with "&" for the attribute), HtmlEscape and IsSafeLinkAddress do, and
// GwEmptyAddress what IsEmptyAddress does.
class TCellScript {
public:
    TCellScript(const std::map<std::string, std::string>& record) : record_(record)
    {
        vars_["CssClass"] = "\"TrOdd\"";
    }

    std::string Run(std::string_view script)
    {
        std::string written;
        std::vector<bool> active{true};
        std::size_t at = 0;
        while (at < script.size()) {
            std::size_t end = script.find_first_of("\r\n", at);
            if (end == std::string_view::npos) end = script.size();
            std::string line(script.substr(at, end - at));
            at = end + 1;
            line.erase(0, line.find_first_not_of(" \t"));
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (line.empty()) continue;
            if (line.starts_with("if ") && line.ends_with(" then")) {
                const bool cond = Condition(line.substr(3, line.size() - 8));
                active.push_back(active.back() && cond);
            } else if (line == "else") {
                const bool outer = active[active.size() - 2];
                active.back() = outer && !active.back();
            } else if (line == "end if") {
                active.pop_back();
            } else if (line.starts_with("Response.Write ")) {
                if (active.back()) written += Eval(line.substr(15));
            } else if (const std::size_t eq = line.find(" = "); eq != std::string::npos) {
                if (active.back()) vars_[line.substr(0, eq)] = Eval(line.substr(eq + 3));
            } else {
                ADD_FAILURE() << "a statement the cell should not hold: " << line;
            }
        }
        return written;
    }

private:
    // Tests joined by "And", each perhaps led by "Not".
    bool Condition(const std::string& c)
    {
        bool all = true;
        std::size_t from = 0;
        for (;;) {
            const std::size_t and_ = c.find(" And ", from);
            all = Test(c.substr(from, and_ == std::string::npos ? std::string::npos : and_ - from)) && all;
            if (and_ == std::string::npos) return all;
            from = and_ + 5;
        }
    }
    bool Test(std::string c)
    {
        const bool negated = c.starts_with("Not ");
        if (negated) c.erase(0, 4);
        pos_ = 0;
        text_ = c;
        for (const std::string call : {"GwSafeLink(", "GwEmptyAddress("}) {
            if (!c.starts_with(call)) continue;
            pos_ = call.size();
            std::string url = Term();
            for (Skip(); pos_ < text_.size() && text_[pos_] == '&'; Skip()) {
                ++pos_;
                url += Term();
            }
            EXPECT_EQ(text_.substr(pos_), ")") << c;
            const bool result = call == "GwSafeLink(" ? IsSafeLinkAddress(url) : IsEmptyAddress(url);
            return negated != result;
        }
        const std::size_t ne = c.find(" <> \"\"");
        EXPECT_NE(ne, std::string::npos) << c;
        text_ = c.substr(0, ne);
        return negated != !Field().empty();
    }
    std::string Eval(const std::string& e)
    {
        text_ = e;
        pos_ = 0;
        std::string value = Term();
        for (Skip(); pos_ < text_.size() && text_[pos_] == '&'; Skip()) {
            ++pos_;
            value += Term();
        }
        EXPECT_EQ(pos_, text_.size()) << "not read: " << text_.substr(pos_);
        return value;
    }
    void Skip()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    std::string Literal()
    {
        std::string s;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] != '"') {
                s += text_[pos_];
            } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                s += '"';
                ++pos_;
            } else {
                ++pos_;
                return s;
            }
        }
        ADD_FAILURE() << "a literal without its end: " << text_;
        return s;
    }
    std::string Word()
    {
        const std::size_t from = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
        return text_.substr(from, pos_ - from);
    }
    // Rs("KEY"): the record's value of that field.
    std::string Field()
    {
        Skip();
        EXPECT_EQ(Word(), "Rs");
        ++pos_;  // (
        // The name, a literal that vbCrLf, vbCr and vbLf may join.
        std::string key = Term();
        for (Skip(); text_[pos_] == '&'; Skip()) {
            ++pos_;
            key += Term();
        }
        ++pos_;  // )
        const auto it = record_.find(key);
        EXPECT_NE(it, record_.end()) << key;
        return it == record_.end() ? "" : it->second;
    }
    std::string Term()
    {
        Skip();
        if (text_[pos_] == '"') return Literal();
        const std::string word = Word();
        if (word == "GwUrl") {
            ++pos_;  // (
            const std::string value = Field();
            ++pos_;  // ,
            const bool component = Word() == "True";
            ++pos_;  // )
            std::string encoded;
            AppendPercentEncodedAttribute(encoded, value, component ? TUrlPart::Component : TUrlPart::Path);
            return encoded;
        }
        if (word == "GwHtml") {
            ++pos_;
            const std::string value = Field();
            ++pos_;
            return HtmlEscape(value);
        }
        if (word == "vbCrLf") return "\r\n";
        if (word == "vbCr") return "\r";
        if (word == "vbLf") return "\n";
        const auto it = vars_.find(word);
        EXPECT_NE(it, vars_.end()) << "unknown: " << word << " in " << text_;
        return it == vars_.end() ? "" : it->second;
    }

    const std::map<std::string, std::string>& record_;
    std::map<std::string, std::string> vars_;
    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace designertest
