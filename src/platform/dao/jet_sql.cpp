// Jet's SQL dialect rewritten for SQLite: tokens, a tree of parenthesised groups, then a few rewrites per level.
#include "platform/dao/dao.h"
#include "platform/dao/jet_text.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace dao {

namespace {

const QString kCollate = QStringLiteral(" COLLATE JETTEXT");

enum class Kind { Space, Word, Name, String, JetString, Number, Date, Param, Op, Comma, Semicolon, Group, Raw };

struct Node {
    Node(Kind k = Kind::Raw, QString t = {}) : kind(k), text(std::move(t)) {}
    Kind kind;
    QString text;  // Word/Op/Number/Param/Raw: as written or as final SQL; Name/JetString/Date: the inside
    std::vector<Node> children;  // Group: between its parentheses
    bool closed = true;          // Group: has its ")"
};

[[noreturn]] void syntaxError(const QString& description)
{
    throw vb::RuntimeError(QStringLiteral("DAO.Database"), jet::SyntaxError, description);
}

QString quoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString quoteString(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// ---- tokens ----

class Tokenizer {
public:
    explicit Tokenizer(const QString& sql) : s_(sql) {}

    std::vector<Node> run()
    {
        std::vector<Node> out;
        while (i_ < s_.size())
            out.push_back(next());
        return out;
    }

private:
    Node next()
    {
        const QChar c = s_[i_];
        if (c.isSpace())
            return take(Kind::Space, [](QChar x) { return x.isSpace(); });
        if (isWordStart(c))
            return take(Kind::Word, isWordChar);
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit()))
            return number();
        switch (c.unicode()) {
        case '[': return bracketed();
        case '\'': return quoted(QLatin1Char('\''), Kind::String);
        case '"': return quoted(QLatin1Char('"'), Kind::JetString);
        case '#': return dateLiteral();
        case '?': {
            const qsizetype start = i_++;
            while (i_ < s_.size() && s_[i_].isDigit())
                ++i_;
            return {Kind::Param, s_.mid(start, i_ - start)};
        }
        case ',': ++i_; return {Kind::Comma, QStringLiteral(",")};
        case ';': ++i_; return {Kind::Semicolon, QStringLiteral(";")};
        default: break;
        }
        static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "==", "||"};
        for (const char* op : twoChar)
            if (s_.mid(i_, 2) == QLatin1String(op)) {
                i_ += 2;
                return {Kind::Op, QLatin1String(op)};
            }
        ++i_;
        return {Kind::Op, QString(c)};
    }

    QChar peek(qsizetype ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : QChar(); }

    template <typename Pred>
    Node take(Kind kind, Pred pred)
    {
        const qsizetype start = i_;
        while (i_ < s_.size() && pred(s_[i_]))
            ++i_;
        return {kind, s_.mid(start, i_ - start)};
    }

    Node number()
    {
        const qsizetype start = i_;
        while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == QLatin1Char('.')))
            ++i_;
        if (i_ < s_.size() && (s_[i_] == QLatin1Char('e') || s_[i_] == QLatin1Char('E'))) {
            qsizetype k = i_ + 1;
            if (k < s_.size() && (s_[k] == QLatin1Char('+') || s_[k] == QLatin1Char('-')))
                ++k;
            if (k < s_.size() && s_[k].isDigit()) {
                i_ = k;
                while (i_ < s_.size() && s_[i_].isDigit())
                    ++i_;
            }
        }
        return {Kind::Number, s_.mid(start, i_ - start)};
    }

    Node bracketed()
    {
        const qsizetype close = s_.indexOf(QLatin1Char(']'), i_ + 1);
        if (close < 0)
            syntaxError(QStringLiteral("Invalid bracketing of name '%1'.").arg(s_.mid(i_)));
        Node n{Kind::Name, s_.mid(i_ + 1, close - i_ - 1)};
        i_ = close + 1;
        return n;
    }

    // A quote inside is written twice.
    Node quoted(QChar quote, Kind kind)
    {
        const qsizetype start = i_++;
        QString inside;
        for (;;) {
            if (i_ >= s_.size())
                syntaxError(QStringLiteral("Syntax error in string in query expression '%1'.").arg(s_.mid(start)));
            if (s_[i_] == quote) {
                if (peek(1) == quote) {
                    inside += quote;
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            inside += s_[i_++];
        }
        return kind == Kind::String ? Node{kind, s_.mid(start, i_ - start)} : Node{kind, inside};
    }

    Node dateLiteral()
    {
        const qsizetype close = s_.indexOf(QLatin1Char('#'), i_ + 1);
        if (close < 0) {
            ++i_;
            return {Kind::Op, QStringLiteral("#")};
        }
        Node n{Kind::Date, s_.mid(i_ + 1, close - i_ - 1)};
        i_ = close + 1;
        return n;
    }

    const QString& s_;
    qsizetype i_ = 0;
};

// Parenthesised groups become one node each; *closed tells whether a group found its ")".
std::vector<Node> buildTree(std::vector<Node>& flat, size_t& i, bool* closed)
{
    std::vector<Node> level;
    while (i < flat.size()) {
        Node& t = flat[i++];
        if (t.kind == Kind::Op && t.text == QLatin1String("(")) {
            Node g(Kind::Group);
            g.children = buildTree(flat, i, &g.closed);
            level.push_back(std::move(g));
        } else if (closed && t.kind == Kind::Op && t.text == QLatin1String(")")) {
            *closed = true;
            return level;
        } else {
            level.push_back(std::move(t));
        }
    }
    if (closed)
        *closed = false;
    return level;
}

// ---- output ----

void appendGlued(QString& out, const QString& piece)
{
    if (piece.isEmpty())
        return;
    // "--" and "/*" would start a comment in SQLite.
    if (!out.isEmpty()) {
        const QChar last = out.back(), first = piece.front();
        if ((last == QLatin1Char('-') && first == QLatin1Char('-')) ||
            (last == QLatin1Char('/') && first == QLatin1Char('*')))
            out += QLatin1Char(' ');
    }
    out += piece;
}

void emitInto(QString& out, const std::vector<Node>& nodes, size_t from, size_t to);

void emitNode(QString& out, const Node& n)
{
    switch (n.kind) {
    case Kind::Space: appendGlued(out, QStringLiteral(" ")); break;
    case Kind::Group:
        appendGlued(out, QStringLiteral("("));
        emitInto(out, n.children, 0, n.children.size());
        if (n.closed)
            out += QLatin1Char(')');
        break;
    case Kind::Name: appendGlued(out, quoteIdentifier(n.text)); break;
    case Kind::JetString: appendGlued(out, quoteString(n.text)); break;
    case Kind::Date: appendGlued(out, QLatin1Char('#') + n.text + QLatin1Char('#')); break;
    default: appendGlued(out, n.text); break;
    }
}

void emitInto(QString& out, const std::vector<Node>& nodes, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < nodes.size(); ++i)
        emitNode(out, nodes[i]);
}

QString render(const std::vector<Node>& nodes, size_t from = 0, size_t to = SIZE_MAX)
{
    QString out;
    emitInto(out, nodes, from, to);
    return out.trimmed();
}

// ---- rewrites ----

bool isWord(const Node& n, const char* upper)
{
    return n.kind == Kind::Word && n.text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

size_t nextSolid(const std::vector<Node>& nodes, size_t i)
{
    while (i < nodes.size() && nodes[i].kind == Kind::Space)
        ++i;
    return i;
}

std::optional<size_t> prevSolid(const std::vector<Node>& nodes, size_t i)
{
    while (i > 0) {
        --i;
        if (nodes[i].kind != Kind::Space)
            return i;
    }
    return std::nullopt;
}

struct JetFunction {
    const char* sql;
    bool text;  // returns text, compared as Jet compares text
};

const QHash<QString, JetFunction>& jetFunctions()
{
    static const QHash<QString, JetFunction> map = {
        {QStringLiteral("UCASE"), {"jet_ucase", true}},   {QStringLiteral("LCASE"), {"jet_lcase", true}},
        {QStringLiteral("TRIM"), {"trim", true}},         {QStringLiteral("LTRIM"), {"ltrim", true}},
        {QStringLiteral("RTRIM"), {"rtrim", true}},       {QStringLiteral("LEFT"), {"jet_left", true}},
        {QStringLiteral("RIGHT"), {"jet_right", true}},   {QStringLiteral("MID"), {"jet_mid", true}},
        {QStringLiteral("LEN"), {"length", false}},       {QStringLiteral("INSTR"), {"jet_instr", false}},
        {QStringLiteral("IIF"), {"jet_iif", true}},       {QStringLiteral("NZ"), {"jet_nz", true}},
        {QStringLiteral("VAL"), {"jet_val", false}},      {QStringLiteral("CSTR"), {"jet_cstr", true}},
        {QStringLiteral("FORMAT"), {"jet_format", true}}, {QStringLiteral("NOW"), {"jet_now", false}},
        {QStringLiteral("DATE"), {"jet_date", false}},    {QStringLiteral("YEAR"), {"jet_year", false}},
        {QStringLiteral("MONTH"), {"jet_month", false}},  {QStringLiteral("DAY"), {"jet_day", false}},
    };
    return map;
}

// Words that end an operand of "&" (everything of lower precedence, and the clauses).
const QSet<QString>& operandStops()
{
    static const QSet<QString> set = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),    QStringLiteral("WHERE"),   QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),     QStringLiteral("LIKE"),    QStringLiteral("IS"),
        QStringLiteral("IN"),     QStringLiteral("BETWEEN"), QStringLiteral("ON"),      QStringLiteral("HAVING"),
        QStringLiteral("GROUP"),  QStringLiteral("ORDER"),   QStringLiteral("BY"),      QStringLiteral("AS"),
        QStringLiteral("ASC"),    QStringLiteral("DESC"),    QStringLiteral("WHEN"),    QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("END"),     QStringLiteral("CASE"),    QStringLiteral("SET"),
        QStringLiteral("VALUES"), QStringLiteral("INTO"),    QStringLiteral("UNION"),   QStringLiteral("ALL"),
        QStringLiteral("JOIN"),   QStringLiteral("INNER"),   QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"),  QStringLiteral("CROSS"),   QStringLiteral("DISTINCT"), QStringLiteral("TOP"),
        QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),  QStringLiteral("EXISTS"),  QStringLiteral("ESCAPE"),
        QStringLiteral("GLOB"),   QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),  QStringLiteral("INSERT"),
        QStringLiteral("PERCENT"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
    };
    return set;
}

bool isOperandPart(const Node& n)
{
    switch (n.kind) {
    case Kind::Space: case Kind::Raw: case Kind::Group: case Kind::Number: case Kind::Param: return true;
    case Kind::Word: return !operandStops().contains(n.text.toUpper());
    case Kind::Op:
        return n.text == QLatin1String(".") || n.text == QLatin1String("+") || n.text == QLatin1String("-") ||
               n.text == QLatin1String("*") || n.text == QLatin1String("/") || n.text == QLatin1String("%");
    default: return false;
    }
}

class Translator {
public:
    QString run(const QString& jetSql)
    {
        std::vector<Node> flat = Tokenizer(jetSql).run();
        size_t i = 0;
        std::vector<Node> tree = buildTree(flat, i, nullptr);
        // Jet's statements end with ";"; SQLite takes one statement without it.
        while (!tree.empty() && (tree.back().kind == Kind::Space || tree.back().kind == Kind::Semicolon))
            tree.pop_back();
        const size_t first = nextSolid(tree, 0);
        dml_ = first < tree.size() &&
               (isWord(tree[first], "SELECT") || isWord(tree[first], "INSERT") || isWord(tree[first], "UPDATE") ||
                isWord(tree[first], "DELETE") || tree[first].kind == Kind::Group);
        level(tree);
        return render(tree);
    }

private:
    void level(std::vector<Node>& nodes)
    {
        for (Node& n : nodes)
            if (n.kind == Kind::Group)
                level(n.children);
        if (!dml_) {
            // Outside Jet's data statements a double-quoted word is an identifier, as in SQLite.
            for (Node& n : nodes) {
                if (n.kind == Kind::Param)
                    n = param(n);
                else if (n.kind == Kind::JetString)
                    n = {Kind::Raw, quoteIdentifier(n.text)};
            }
            return;
        }
        lexical(nodes);
        concatenation(nodes);
        nameColumnsAsWritten(nodes);
        top(nodes);
    }

    static bool isNamePart(const Node& n)
    {
        return (n.kind == Kind::Word && !operandStops().contains(n.text.toUpper()) &&
                n.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) ||
               (n.kind == Kind::Raw && n.text.startsWith(QLatin1Char('"')));
    }

    // Jet names an output column as the statement spells it ("SELECT CITY" gives CITY), SQLite as the table
    // does; a plain column of a select list gets its spelling as an alias.
    static void nameColumnsAsWritten(std::vector<Node>& nodes)
    {
        for (size_t select = 0; select < nodes.size(); ++select) {
            if (!isWord(nodes[select], "SELECT"))
                continue;
            size_t i = nextSolid(nodes, select + 1);
            if (i < nodes.size() && (isWord(nodes[i], "DISTINCT") || isWord(nodes[i], "ALL")))
                i = nextSolid(nodes, i + 1);
            if (i < nodes.size() && isWord(nodes[i], "TOP")) {
                i = nextSolid(nodes, nextSolid(nodes, i + 1) + 1);
                if (i < nodes.size() && isWord(nodes[i], "PERCENT"))
                    i = nextSolid(nodes, i + 1);
            }
            std::vector<size_t> item;  // solid nodes of the current item
            for (; i <= nodes.size(); ++i) {
                const bool end = i == nodes.size() || isWord(nodes[i], "FROM") || isWord(nodes[i], "UNION") ||
                                 isWord(nodes[i], "ORDER") || isWord(nodes[i], "INTO") || nodes[i].kind == Kind::Semicolon;
                if (end || nodes[i].kind == Kind::Comma) {
                    const bool plain = (item.size() == 1 && isNamePart(nodes[item[0]])) ||
                                       (item.size() == 3 && isNamePart(nodes[item[0]]) && nodes[item[1]].kind == Kind::Op &&
                                        nodes[item[1]].text == QLatin1String(".") && isNamePart(nodes[item[2]]));
                    if (plain) {
                        const Node& name = nodes[item.back()];
                        const QString alias = name.kind == Kind::Raw ? name.text : quoteIdentifier(name.text);
                        const std::vector<Node> as = {Node(Kind::Space, QStringLiteral(" ")), Node(Kind::Word, QStringLiteral("AS")),
                                                      Node(Kind::Space, QStringLiteral(" ")), Node(Kind::Raw, alias)};
                        nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(item.back()) + 1, as.begin(), as.end());
                        i += as.size();
                    }
                    item.clear();
                    if (end)
                        break;
                    continue;
                }
                if (nodes[i].kind != Kind::Space)
                    item.push_back(i);
            }
            select = i;
        }
    }

    Node param(const Node& n)
    {
        // Numbered, so that a statement repeated inside a rewrite binds the same values.
        if (n.text.size() > 1)
            return n;
        return {Kind::Raw, QStringLiteral("?%1").arg(++params_)};
    }

    void lexical(std::vector<Node>& nodes)
    {
        std::vector<Node> out;
        out.reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node& n = nodes[i];
            switch (n.kind) {
            case Kind::Name: out.push_back({Kind::Raw, quoteIdentifier(n.text)}); break;
            case Kind::String: out.push_back({Kind::Raw, n.text + kCollate}); break;
            case Kind::JetString: out.push_back({Kind::Raw, quoteString(n.text) + kCollate}); break;
            case Kind::Param: out.push_back(param(n)); break;
            case Kind::Date: {
                const auto serial = detail::parseDateLiteral(n.text);
                if (!serial)
                    syntaxError(QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(n.text));
                out.push_back({Kind::Raw, QString::number(*serial, 'g', 17)});
                break;
            }
            case Kind::Word: i = word(nodes, i, out); break;
            default: out.push_back(std::move(n)); break;
            }
        }
        nodes = std::move(out);
    }

    // Returns the index of the last node it consumed.
    size_t word(std::vector<Node>& nodes, size_t i, std::vector<Node>& out)
    {
        const Node& n = nodes[i];
        const QString upper = n.text.toUpper();
        const auto prev = prevSolid(nodes, i);
        const bool afterDot = prev && nodes[*prev].kind == Kind::Op && nodes[*prev].text == QLatin1String(".");
        const size_t next = nextSolid(nodes, i + 1);
        const bool beforeGroup = next < nodes.size() && nodes[next].kind == Kind::Group;
        const bool beforeDot = next < nodes.size() && nodes[next].kind == Kind::Op && nodes[next].text == QLatin1String(".");

        if (!afterDot && beforeGroup && jetFunctions().contains(upper) && !namesObject(nodes, prev)) {
            const JetFunction f = jetFunctions().value(upper);
            QString call = QLatin1String(f.sql);
            emitNode(call, nodes[next]);
            if (f.text)
                call += kCollate;
            out.push_back({Kind::Raw, call});
            return next;
        }
        if (!afterDot && !beforeDot && !beforeGroup && (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))) {
            out.push_back({Kind::Raw, upper == QLatin1String("TRUE") ? QStringLiteral("-1") : QStringLiteral("0")});
            return i;
        }
        if (upper == QLatin1String("DELETE"))
            return deleteStar(nodes, i, out);
        out.push_back(n);
        return i;
    }

    // A name right after INTO, FROM, JOIN, UPDATE or TABLE is a table, even when "(" follows.
    static bool namesObject(const std::vector<Node>& nodes, std::optional<size_t> prev)
    {
        if (!prev)
            return false;
        const Node& p = nodes[*prev];
        return isWord(p, "INTO") || isWord(p, "FROM") || isWord(p, "JOIN") || isWord(p, "UPDATE") || isWord(p, "TABLE");
    }

    // DELETE * FROM t, DELETE t.* FROM t: SQLite takes DELETE FROM t.
    size_t deleteStar(std::vector<Node>& nodes, size_t i, std::vector<Node>& out)
    {
        out.push_back(nodes[i]);
        size_t k = nextSolid(nodes, i + 1);
        size_t afterStar = k;
        if (k < nodes.size() && nodes[k].kind == Kind::Op && nodes[k].text == QLatin1String("*")) {
            afterStar = k + 1;
        } else {
            // name . *
            const size_t dot = nextSolid(nodes, k + 1);
            const size_t star = nextSolid(nodes, dot + 1);
            if (k < nodes.size() && (nodes[k].kind == Kind::Word || nodes[k].kind == Kind::Name) && dot < nodes.size() &&
                nodes[dot].kind == Kind::Op && nodes[dot].text == QLatin1String(".") && star < nodes.size() &&
                nodes[star].kind == Kind::Op && nodes[star].text == QLatin1String("*"))
                afterStar = star + 1;
        }
        if (afterStar == k)
            return i;
        const size_t from = nextSolid(nodes, afterStar);
        if (from >= nodes.size() || !isWord(nodes[from], "FROM"))
            return i;
        out.push_back({Kind::Space, QStringLiteral(" ")});
        return from - 1;
    }

    // a & b & c -> jet_concat(a, b, c): Null only when every part is Null, as Jet's "&".
    void concatenation(std::vector<Node>& nodes)
    {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!(nodes[i].kind == Kind::Op && nodes[i].text == QLatin1String("&")))
                continue;
            size_t start = i;
            while (start > 0 && isOperandPart(nodes[start - 1]))
                --start;
            start = nextSolid(nodes, start);
            if (start >= i)
                syntaxError(QStringLiteral("Syntax error (missing operand) in query expression '&'."));
            QStringList operands{render(nodes, start, i)};
            size_t end = i;  // at an "&"; after the loop one past the chain, its trailing blank kept
            for (;;) {
                size_t k = end + 1;
                while (k < nodes.size() && isOperandPart(nodes[k]))
                    ++k;
                const QString operand = render(nodes, end + 1, k);
                if (operand.isEmpty())
                    syntaxError(QStringLiteral("Syntax error (missing operand) in query expression '&'."));
                operands << operand;
                if (k < nodes.size() && nodes[k].kind == Kind::Op && nodes[k].text == QLatin1String("&")) {
                    end = k;
                    continue;
                }
                while (k > end + 1 && nodes[k - 1].kind == Kind::Space)
                    --k;
                end = k;
                break;
            }
            Node call{Kind::Raw, QStringLiteral("jet_concat(%1)").arg(operands.join(QStringLiteral(", "))) + kCollate};
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(start), nodes.begin() + static_cast<std::ptrdiff_t>(end));
            nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(start), std::move(call));
            i = start;
        }
    }

    struct SelectItem {
        QString expr;
        QString alias;  // without quotes
    };

    static std::vector<std::vector<Node>> splitAtCommas(const std::vector<Node>& nodes, size_t from, size_t to)
    {
        std::vector<std::vector<Node>> parts(1);
        for (size_t i = from; i < to; ++i) {
            if (nodes[i].kind == Kind::Comma)
                parts.emplace_back();
            else
                parts.back().push_back(nodes[i]);
        }
        return parts;
    }

    static QString unquoted(const Node& n)
    {
        if (n.kind == Kind::Raw && n.text.size() >= 2 && n.text.front() == QLatin1Char('"') && n.text.back() == QLatin1Char('"'))
            return n.text.mid(1, n.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        return n.kind == Kind::Word ? n.text : QString();
    }

    static std::vector<Node> solid(const std::vector<Node>& nodes)
    {
        std::vector<Node> out;
        for (const Node& n : nodes)
            if (n.kind != Kind::Space)
                out.push_back(n);
        return out;
    }

    static SelectItem selectItem(const std::vector<Node>& nodes)
    {
        const std::vector<Node> s = solid(nodes);
        if (s.size() >= 3 && isWord(s[s.size() - 2], "AS")) {
            size_t asAt = nodes.size();
            for (size_t k = nodes.size(); k-- > 0;)
                if (isWord(nodes[k], "AS")) {
                    asAt = k;
                    break;
                }
            return {render(nodes, 0, asAt), unquoted(s.back())};
        }
        return {render(nodes), QString()};
    }

    // The key a term of ORDER BY sorts on, as an expression of the source rows.
    static QString orderKey(const std::vector<Node>& term, const std::vector<SelectItem>& items)
    {
        const std::vector<Node> s = solid(term);
        if (s.size() == 1) {
            if (s[0].kind == Kind::Number) {
                const int index = s[0].text.toInt();
                if (index >= 1 && index <= static_cast<int>(items.size()))
                    return items[static_cast<size_t>(index - 1)].expr;
            }
            const QString name = unquoted(s[0]);
            for (const SelectItem& item : items)
                if (!name.isEmpty() && item.alias.compare(name, Qt::CaseInsensitive) == 0)
                    return item.expr;
        }
        return render(term);
    }

    // SELECT TOP n [PERCENT]: Jet also returns every row that ties with the last one on the ORDER BY keys.
    // SQLite's LIMIT becomes n, less the tied rows among the first n, plus all the tied rows.
    void top(std::vector<Node>& nodes)
    {
        size_t select = 0;
        while (select < nodes.size() && !isWord(nodes[select], "SELECT"))
            ++select;
        if (select >= nodes.size())
            return;
        size_t k = nextSolid(nodes, select + 1);
        QString quantifier;
        if (k < nodes.size() && (isWord(nodes[k], "DISTINCT") || isWord(nodes[k], "ALL"))) {
            quantifier = nodes[k].text.toUpper() + QLatin1Char(' ');
            k = nextSolid(nodes, k + 1);
        }
        if (k >= nodes.size() || !isWord(nodes[k], "TOP"))
            return;
        const size_t countAt = nextSolid(nodes, k + 1);
        if (countAt >= nodes.size() || nodes[countAt].kind != Kind::Number)
            syntaxError(QStringLiteral("The SELECT statement includes a reserved word or an argument name that is "
                                       "misspelled or missing, or the punctuation is incorrect."));
        const QString count = nodes[countAt].text;
        size_t listAt = nextSolid(nodes, countAt + 1);
        bool percent = false;
        if (listAt < nodes.size() && isWord(nodes[listAt], "PERCENT")) {
            percent = true;
            listAt = nextSolid(nodes, listAt + 1);
        }
        if (!percent && (count.contains(QLatin1Char('.')) || count.toLongLong() < 1))
            syntaxError(QStringLiteral("Invalid TOP count '%1'.").arg(count));

        size_t from = nodes.size(), order = nodes.size();
        for (size_t i = listAt; i < nodes.size(); ++i) {
            if (from == nodes.size() && isWord(nodes[i], "FROM"))
                from = i;
            if (isWord(nodes[i], "UNION") || isWord(nodes[i], "INTERSECT") || isWord(nodes[i], "EXCEPT"))
                syntaxError(QStringLiteral("TOP is not supported in a UNION query."));
            if (isWord(nodes[i], "ORDER")) {
                const size_t by = nextSolid(nodes, i + 1);
                if (by < nodes.size() && isWord(nodes[by], "BY")) {
                    order = i;
                    break;
                }
            }
        }
        const QString prefix = render(nodes, 0, select);
        const QString list = render(nodes, listAt, std::min(from, order));
        const QString rest = from < order ? render(nodes, from, order) : QString();
        const QString head = (prefix.isEmpty() ? QString() : prefix + QLatin1Char(' ')) + QStringLiteral("SELECT ") +
                             quantifier + list + (rest.isEmpty() ? QString() : QLatin1Char(' ') + rest);

        QString sql;
        if (order == nodes.size()) {
            const QString all = QStringLiteral("SELECT ") + quantifier + list + QLatin1Char(' ') + rest;
            sql = head + QStringLiteral(" LIMIT ") + limitCount(count, percent, all);
        } else {
            const size_t termsAt = nextSolid(nodes, order + 1) + 1;
            const QString orderBy = render(nodes, termsAt);
            std::vector<SelectItem> items;
            for (const auto& part : splitAtCommas(nodes, listAt, std::min(from, order)))
                items.push_back(selectItem(part));
            QStringList keys;
            for (auto term : splitAtCommas(nodes, termsAt, nodes.size())) {
                while (!term.empty() && term.back().kind == Kind::Space)
                    term.pop_back();
                if (!term.empty() && (isWord(term.back(), "ASC") || isWord(term.back(), "DESC")))
                    term.pop_back();
                keys << orderKey(term, items);
            }
            QString keyList;
            QStringList fIs, aIs;
            for (int n = 0; n < keys.size(); ++n) {
                keyList += QStringLiteral(", %1 AS jet_k%2").arg(keys[n]).arg(n + 1);
                fIs << QStringLiteral("jet_f.jet_k%1 IS jet_c.jet_k%1").arg(n + 1);
                aIs << QStringLiteral("jet_a.jet_k%1 IS jet_c.jet_k%1").arg(n + 1);
            }
            const QString keyed = QStringLiteral("SELECT ") + quantifier + list + keyList + QLatin1Char(' ') + rest +
                                  QStringLiteral(" ORDER BY ") + orderBy;
            const QString n = limitCount(count, percent, keyed);
            const QString cut = QStringLiteral("(%1 LIMIT 1 OFFSET %2 - 1) AS jet_c").arg(keyed, n);
            const QString limit =
                QStringLiteral("%1 - (SELECT count(*) FROM (%2 LIMIT %1) AS jet_f, %3 WHERE %4)"
                               " + (SELECT count(*) FROM (%2) AS jet_a, %3 WHERE %5)")
                    .arg(n, keyed, cut, fIs.join(QStringLiteral(" AND ")), aIs.join(QStringLiteral(" AND ")));
            sql = head + QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(" LIMIT ") + limit;
        }
        nodes.clear();
        nodes.push_back({Kind::Raw, sql});
    }

    static QString limitCount(const QString& count, bool percent, const QString& rows)
    {
        if (!percent)
            return count;
        // Jet rounds a share of the rows up.
        return QStringLiteral("(SELECT -CAST(-(count(*) * %1 / 100.0) AS INTEGER) FROM (%2))").arg(count, rows);
    }

    bool dml_ = false;
    int params_ = 0;
};

}  // namespace

QString translateJetSql(const QString& jetSql)
{
    return Translator().run(jetSql);
}

QString passwordOf(const QString& connect)
{
    const auto parts = QStringView(connect).split(QLatin1Char(';'));
    for (const QStringView part : parts) {
        const QStringView item = part.trimmed();
        if (item.startsWith(QLatin1String("PWD="), Qt::CaseInsensitive))
            return item.mid(4).toString();
    }
    return {};
}

}  // namespace dao
