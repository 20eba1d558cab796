// The SELECT statement of the visual query's model.

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "vquery/VQuery.h"

namespace vquery {

namespace {

// Where the last character of `mark` begins (a whole UTF-8 sequence is one character).
std::size_t LastCharStart(const std::string& mark)
{
    return rtl::Utf8PrevCharStart(mark, mark.size());
}

// A comma after the last line, unless that line is the statement's first.
void AppendComma(rtl::TStrings& s)
{
    // With ["Select", "    a.x"] the last line becomes "    a.x,"; with only ["Select"] nothing
    // changes, so the first column never puts a comma after the keyword.
    if (s.Count() > 1) s.Put(s.Count() - 1, s.Strings(s.Count() - 1) + ",");
}

}  // namespace

// Copies the text one byte at a time, with CR and LF turned into spaces. After each byte it checks
// whether the output now ends with any of the marks and breaks up a match at once, so no mark can
// be completed by later bytes.
std::string CommentText(const std::string& text, const std::string& start, const std::string& end)
{
    // Whatever marks the user chose, the database ends a block comment at "*/" and, on
    // PostgreSQL, opens a nested one at "/*" that would swallow the rest of the statement; a
    // line break ends a line comment.
    const std::string marks[] = {"/*", "*/", start, end};
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c == '\r' || c == '\n' ? ' ' : c;
        for (const std::string& mark : marks) {
            // Empty marks are skipped because every string ends with the empty string, so the
            // check would fire on each byte.
            if (mark.empty() || !out.ends_with(mark)) continue;
            const std::size_t last = LastCharStart(mark);
            if (last == 0)
                out.replace(out.size() - mark.size(), mark.size(), " ");
            else
                out.insert(out.size() - (mark.size() - last), 1, ' ');
        }
    }
    return out;
}

std::string TmfVQuery::JoinKeyword(int joinType)
{
    switch (joinType) {
    case 1: return " LEFT OUTER JOIN ";
    case 2: return " RIGHT OUTER JOIN ";
    default: return " INNER JOIN ";
    }
}

// Used when the destination table is the one already written and the join is added from its far
// side: 1 and 2 swap, and every other value becomes an inner join.
int TmfVQuery::MirrorJoinType(int joinType) { return joinType == 1 ? 2 : joinType == 2 ? 1 : 0; }

std::string TmfVQuery::FieldRef(const TmfVQueryField& field) const
{
    // Alias and field name are quoted separately, so the dot always stays outside any quotes.
    return QuoteName(field.Table->Alias()) + "." + QuoteName(field.FieldName);
}

std::string TmfVQuery::JoinCondition(const TmfVQueryJoin& join) const
{
    return FieldRef(*join.SourceField) + " " + join.CompareOperator + " " + FieldRef(*join.DestField);
}

// A box counts as written once any join that touches it is marked Placed; BuildSql clears every
// flag before a build.
bool TmfVQuery::BoxPlaced(const TmfVQueryTable* box) const
{
    for (const auto& j : joins_)
        if (j->Placed && (j->SourceTable() == box || j->DestTable() == box)) return true;
    return false;
}

// Builds the nested ANSI From clause. It starts a group with the first unwritten join, then adds
// each join that touches exactly one written table, wrapping all the text so far in parentheses
// each time. Example: A-B left, then B-C inner gives "(A a LEFT OUTER JOIN B b ON (..)) INNER JOIN
// C c ON (..)".
std::string TmfVQuery::BuildJoinedFrom() const
{
    std::string text;
    const auto firstUnplaced = [&](auto accept) -> TmfVQueryJoin* {
        for (const auto& j : joins_)
            if (!j->Placed && accept(*j)) return j.get();
        return nullptr;
    };
    // Runs after each table is added, so a further join between two tables already written adds
    // only its condition, with AND, to the latest ON clause.
    const auto closeGroup = [&] {
        while (TmfVQueryJoin* j = firstUnplaced([&](const TmfVQueryJoin& c) {
                   return BoxPlaced(c.SourceTable()) && BoxPlaced(c.DestTable());
               })) {
            j->Placed = true;
            text += " AND (" + JoinCondition(*j) + ")";
        }
    };
    // The inner loop consumes every join that reaches the current group, so any join found here
    // shares no table with the text so far and starts a new group after a comma.
    while (TmfVQueryJoin* first = firstUnplaced([](const TmfVQueryJoin&) { return true; })) {
        first->Placed = true;
        if (!text.empty()) text += " , ";
        text += first->SourceTable()->DBTableName() + " " + QuoteName(first->SourceTable()->Alias()) +
                JoinKeyword(first->JoinType) + first->DestTable()->DBTableName() + " " +
                QuoteName(first->DestTable()->Alias()) + " ON (" + JoinCondition(*first) + ")";
        closeGroup();
        while (TmfVQueryJoin* next = firstUnplaced([&](const TmfVQueryJoin& c) {
                   return BoxPlaced(c.SourceTable()) != BoxPlaced(c.DestTable());
               })) {
            // When only the destination is written, the source table is the one added and the type
            // is mirrored: a left join from C to B written after B reads "RIGHT OUTER JOIN C".
            const bool sourcePlaced = BoxPlaced(next->SourceTable());
            next->Placed = true;
            text = "(" + text + ")";
            if (sourcePlaced)
                text += JoinKeyword(next->JoinType) + next->DestTable()->DBTableName() + " " +
                        QuoteName(next->DestTable()->Alias());
            else
                text += JoinKeyword(MirrorJoinType(next->JoinType)) + next->SourceTable()->DBTableName() + " " +
                        QuoteName(next->SourceTable()->Alias());
            text += " ON (" + JoinCondition(*next) + ")";
            closeGroup();
        }
    }
    // Boxes that take part in no join; BuildSql calls this only when at least one join exists, so
    // the text is not empty here.
    for (const TmfVQueryTable* box : tables_) {
        const bool referred = std::any_of(joins_.begin(), joins_.end(), [&](const auto& j) {
            return j->SourceTable() == box || j->DestTable() == box;
        });
        if (!referred) text += " , " + box->DBTableName() + "   " + QuoteName(box->Alias());
    }
    return text;
}

rtl::TStrings* TmfVQuery::SQL()
{
    if (tables_.size() >= 2)
        for (std::size_t i = 1; i < tables_.size(); ++i)
            if (joins_.empty()) ui::MessageDlg("You have an unjoined query.", ui::mtWarning, {ui::mbOK});
    BuildSql(sql_);
    return &sql_;
}

// Compares a fresh build with the text stored by MarkDesignUnchanged, so only edits that change
// the generated SQL count; moving a box does not.
bool TmfVQuery::DesignChanged() const
{
    rtl::TStringList sql;
    BuildSql(sql);
    return sql.Text() != markedSql_;
}

void TmfVQuery::MarkDesignUnchanged()
{
    rtl::TStringList sql;
    BuildSql(sql);
    markedSql_ = sql.Text();
}

void TmfVQuery::BuildSql(rtl::TStrings& s) const
{
    s.Clear();
    s.Add(SelectDistinct ? "Select Distinct" : "Select");
    int checked = 0, checkedCalculated = 0;
    AddSelectList(s, checked, checkedCalculated);

    s.Add("From");
    // A single left or right join switches the whole From clause to the nested form; with inner
    // joins only, the tables go in a comma list and the conditions into a Where block.
    bool ansi = false;
    for (const auto& j : joins_) {
        j->Placed = false;
        ansi = ansi || j->JoinType > 0;
    }
    bool whereUsed = false;
    if (ansi)
        s.Add(BuildJoinedFrom());
    else
        whereUsed = AddTablesAndJoins(s);

    // The criteria get their own "And (" block only when the comma form wrote the join Where
    // block.
    if (criterias_.Count() > 0) AddCriteria(s, whereUsed, !ansi && !joins_.empty());
    // Group by is written only when a checked calculated column stands beside at least one other
    // checked field.
    if (checkedCalculated >= 1 && checked >= 2) AddGroupBy(s);
    if (!sortList_.empty()) AddOrderBy(s);
    // Without boxes there is nothing to select from, so the statement ends up empty.
    if (tables_.empty()) s.Clear();
}

// The checked fields of every box, counted in `checked`, the calculated ones also in
// `checkedCalculated`.
void TmfVQuery::AddSelectList(rtl::TStrings& s, int& checked, int& checkedCalculated) const
{
    const bool anyCalculated = GetCalculatedCount() > 0;
    for (const TmfVQueryTable* box : tables_) {
        TmfVQueryListBox* list = box->ListBox();
        for (int i = 0; i < list->Items()->Count(); ++i) {
            if (!list->Checked(i)) continue;
            const TmfVQueryField* f = list->Field(i);
            if (f == nullptr) continue;
            ++checked;
            // A plain field gets an "As" alias only when its display name differs from the column
            // name, for example after Rename.
            if (!f->Calculated) {
                AppendComma(s);
                s.Add("    " + FieldRef(*f) + (f->DisplayName != f->FieldName ? " As " + QuoteName(f->DisplayName) : ""));
            } else {
                ++checkedCalculated;
                if (anyCalculated) {
                    AppendComma(s);
                    s.Add("    " + f->CalColExpression + "   As " + QuoteName(f->DisplayName));
                }
            }
        }
    }
}

// The tables one a line, then the joins as a Where block; true when that block was added.
bool TmfVQuery::AddTablesAndJoins(rtl::TStrings& s) const
{
    for (std::size_t i = 0; i < tables_.size(); ++i)
        s.Add("    " + tables_[i]->DBTableName() + "   " + QuoteName(tables_[i]->Alias()) +
              (i + 1 < tables_.size() ? "," : ""));
    if (joins_.empty()) return false;
    s.Add("Where (");
    for (std::size_t i = 0; i < joins_.size(); ++i) {
        const TmfVQueryJoin& j = *joins_[i];
        if (ShowJoinComment) s.Add(JoinComment(j));
        // The first condition is indented to line up under the "And" of the conditions after it.
        s.Add((i == 0 ? "            " : "    And    ") + JoinCondition(j));
    }
    s.Add(")");
    return true;
}

std::string TmfVQuery::JoinComment(const TmfVQueryJoin& j) const
{
    // Names keep their quoting here as in the statement: drivers that look for
    // parameter marks and statement ends do not know comments.
    const std::string text = j.SourceTable()->DBTableName() + "    " + QuoteName(j.SourceField->DisplayName) + " " +
                             j.CompareOperator + " " + QuoteName(j.DestField->DisplayName) + "    " +
                             j.DestTable()->DBTableName();
    // Passing the text through CommentText with the same marks keeps line breaks and closing marks
    // in names from ending the comment early.
    return "        " + SQLCommentStartChars + "    " + CommentText(text, SQLCommentStartChars, SQLCommentEndChars) +
           "    " + SQLCommentEndChars;
}

// The criteria, inside an "And (...)" block after the joins' Where block.
void TmfVQuery::AddCriteria(rtl::TStrings& s, bool whereUsed, bool andBlock) const
{
    // After the join Where block a blank line is written instead of "Where", because the following
    // "And (" block continues that clause.
    s.Add(whereUsed ? " " : "Where ");
    if (andBlock) s.Add("And (");
    for (int i = 0; i < criterias_.Count(); ++i) s.Add("    " + criterias_.Items(i)->GetText());
    if (andBlock) s.Add("    )");
}

// The checked fields that are not calculated.
void TmfVQuery::AddGroupBy(rtl::TStrings& s) const
{
    s.Add("Group by");
    bool first = true;
    for (const TmfVQueryTable* box : tables_) {
        TmfVQueryListBox* list = box->ListBox();
        for (int i = 0; i < list->Items()->Count(); ++i) {
            const TmfVQueryField* f = list->Field(i);
            if (!list->Checked(i) || f == nullptr || f->Calculated) continue;
            s.Add((first ? "" : ",") + FieldRef(*f));
            first = false;
        }
    }
}

void TmfVQuery::AddOrderBy(rtl::TStrings& s) const
{
    s.Add("Order by");
    // SortDirection 1 gives Asc and any other value Desc; only the last entry has no trailing
    // comma.
    for (std::size_t k = 0; k < sortList_.size(); ++k)
        s.Add("    " + FieldRef(*sortList_[k]) + (sortList_[k]->SortDirection == 1 ? " Asc" : " Desc") +
              (k + 1 < sortList_.size() ? "," : ""));
}

}  // namespace vquery
