// Jet's SQL dialect rewritten for SQLite: tokens, a tree of parenthesised groups, then a few rewrites per level.
#include "platform/dao/jet_sql.h"
#include "platform/dao/jet_text.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace dao {

namespace {

// Appended to text results such as literals and function calls. A function result has no collation
// of its own in SQLite, so without this suffix a comparison of two such values would be byte by
// byte. The leading blank lets it be added straight after any SQL text, and the connection that
// runs the SQL must have a JETTEXT collation registered.
const QString kCollate = QStringLiteral(" COLLATE JETTEXT");

// String and JetString are kept apart because only the double-quoted kind has to change. A
// single-quoted text is already valid SQLite and keeps its quotes and doubled quotes as written,
// while a JetString holds the bare content and is quoted again on output. Raw marks finished SQL
// that later steps must not look into.
enum class Kind { Space, Word, Name, String, JetString, Number, Date, Param, Op, Comma, Semicolon, Group, Raw };

// The constructor is implicit on purpose: the code builds nodes as {Kind, text} throughout. A node
// owns its children by value, so copying a node copies its whole subtree, and pointers into a
// vector of nodes hold only while that vector is left alone.
struct Node {
    Node(Kind k = Kind::Raw, QString t = {}) : kind(k), text(std::move(t)) {}
    Kind kind;
    QString text;  // Word/Op/Number/Param/Raw: as written or as final SQL; Name/JetString/Date: the inside
    std::vector<Node> children;  // Group: between its parentheses
    bool closed = true;          // Group: has its ")"
};

// Being noreturn lets functions that return a value end in a call to it without a return statement
// of their own.
[[noreturn]] void syntaxError(const QString& description)
{
    throw vb::RuntimeError(QStringLiteral("DAO.Database"), jet::SyntaxError, description);
}

// The name is copied first because QString::replace changes its object in place. A name a"b
// becomes "a""b". Used for column aliases and for the double-quoted words of statements that pass
// through; names that refer to tables and columns go through quoteName() instead.
QString quoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Doubles each single quote inside, so the text O'Neil becomes 'O''Neil'. It expects the bare
// content of a literal; a text still in its quotes would be quoted twice.
QString quoteString(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// The dollar sign counts as part of a word, so Left$ arrives as one token and call() can strip the
// sign and pick the form that refuses Null.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// ---- tokens ----

class Tokenizer {
public:
    explicit Tokenizer(const QString& sql) : s_(sql) {}

    // next() always consumes at least one character, which is what ends this loop. Blanks are kept
    // as tokens because statements that are not translated are written out again from the same
    // nodes.
    std::vector<Node> run()
    {
        std::vector<Node> out;
        while (i_ < s_.size())
            out.push_back(next());
        return out;
    }

private:
    // Must be called with a character left to read, which run() checks. The order of the tests
    // matters: a point followed by a digit has to be tried as a number before it can fall through
    // to an operator, so .5 is one Number while t.a gives Word, Op and Word.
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
            // The digits after the mark stay in the text: a lone ? has length 1 and ?12 has length
            // 3. param() tells the two forms apart by that length.
            const qsizetype start = i_++;
            while (i_ < s_.size() && s_[i_].isDigit())
                ++i_;
            return {Kind::Param, s_.mid(start, i_ - start)};
        }
        case ',': ++i_; return {Kind::Comma, QStringLiteral(",")};
        case ';': ++i_; return {Kind::Semicolon, QStringLiteral(";")};
        default: break;
        }
        // Pairs are tried before single characters, otherwise <= would arrive as < and = and the
        // comparison would not be recognised. The last three pairs are tokens too, but the
        // expression parser has no rule for them: in a data statement they end in a missing
        // operator error, elsewhere they go out as written.
        static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "==", "||"};
        for (const char* op : twoChar)
            if (s_.mid(i_, 2) == QLatin1String(op)) {
                i_ += 2;
                return {Kind::Op, QLatin1String(op)};
            }
        // Any other character becomes an operator of its own, parentheses included; buildTree()
        // looks for them as operators. A character that means nothing is not refused here but by
        // the expression parser, which can quote the expression in its message.
        ++i_;
        return {Kind::Op, QString(c)};
    }

    // Past the end it gives a null character, which is neither a digit nor a quote, so callers
    // need no bounds check of their own.
    QChar peek(qsizetype ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : QChar(); }

    template <typename Pred>
    Node take(Kind kind, Pred pred)
    {
        // The caller has already seen that the first character fits the predicate, so the token is
        // at least one character long.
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
        // The exponent is taken only when a digit really follows, looked up with k before i_
        // moves. So 12.5E-3 is one number, while 1e followed by something else gives the number 1
        // and a separate word starting with e.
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

    // The first closing bracket ends the name; there is no way to write one inside. Since the
    // result is a Name and not a Word, it matches no keyword: [Date] or [From] can be a column
    // without being read as a function or a clause.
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
        // The start is remembered at the opening quote, before stepping over it, because the error
        // message and the String form both need the text with its quotes.
        const qsizetype start = i_++;
        QString inside;
        for (;;) {
            if (i_ >= s_.size())
                syntaxError(QStringLiteral("Syntax error in string in query expression '%1'.").arg(s_.mid(start)));
            if (s_[i_] == quote) {
                // A doubled quote adds one quote and skips both characters; a single one ends the
                // literal. "a""b" therefore gives a"b. At the very end of the input peek(1) is a
                // null character, so a final quote always closes.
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
        // A single-quoted literal is returned exactly as it stands in the statement, a
        // double-quoted one as its unescaped content.
        return kind == Kind::String ? Node{kind, s_.mid(start, i_ - start)} : Node{kind, inside};
    }

    // Only finds the two signs; whether the inside is a date is decided later by
    // parseDateLiteral(). Without a closing sign the first one becomes a plain operator, so a
    // statement that passes through keeps it, while an expression is refused when atom() meets it.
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

    // A reference, not a copy: the string must outlive the tokenizer. The calls here create the
    // tokenizer and run it within a single statement, and the nodes it returns hold their own
    // text.
    const QString& s_;
    qsizetype i_ = 0;
};

// Deeper than any statement a person writes; it keeps the recursion within the stack.
constexpr int kMaxDepth = 200;

// Shared by the two depth limits, the one on parentheses in buildTree() and the one on nested
// expressions in the parser.
[[noreturn]] void tooComplex()
{
    throw vb::RuntimeError(QStringLiteral("DAO.Database"), jet::QueryTooComplex, QStringLiteral("Query is too complex."));
}

// Parenthesised groups become one node each; *closed tells whether a group found its ")".
std::vector<Node> buildTree(std::vector<Node>& flat, size_t& i, bool* closed, int depth = 0)
{
    // Each open parenthesis is one more level of recursion here and later in the functions that
    // walk the tree, so the check belongs in front of any work.
    if (depth > kMaxDepth)
        tooComplex();
    std::vector<Node> level;
    while (i < flat.size()) {
        // The tokens are moved out, so flat is used up afterwards. The index is shared by
        // reference between the levels: when an inner call returns at its closing parenthesis, the
        // outer loop goes on right behind it.
        Node& t = flat[i++];
        if (t.kind == Kind::Op && t.text == QLatin1String("(")) {
            Node g(Kind::Group);
            g.children = buildTree(flat, i, &g.closed, depth + 1);
            level.push_back(std::move(g));
        } else if (closed && t.kind == Kind::Op && t.text == QLatin1String(")")) {
            *closed = true;
            return level;
        } else {
            // At the top level closed is null, so a stray closing parenthesis also lands here as
            // an ordinary operator. The expression parser then fails on it, instead of the rest of
            // the statement being dropped.
            level.push_back(std::move(t));
        }
    }
    // The input ended inside a group. The flag keeps emitNode() from inventing a parenthesis, and
    // group() and call() refuse such a group.
    if (closed)
        *closed = false;
    return level;
}

// ---- output ----

void appendGlued(QString& out, const QString& piece)
{
    // Needed before front() is read below, which requires at least one character.
    if (piece.isEmpty())
        return;
    // "--" and "/*" would start a comment in SQLite.
    if (!out.isEmpty()) {
        // Jet reads a--1 as a minus a negative one, two separate operator tokens. Written side by
        // side they would hide the rest of the line from SQLite, so a blank goes between and the
        // output is a- -1.
        const QChar last = out.back(), first = piece.front();
        if ((last == QLatin1Char('-') && first == QLatin1Char('-')) ||
            (last == QLatin1Char('/') && first == QLatin1Char('*')))
            out += QLatin1Char(' ');
    }
    out += piece;
}

void emitInto(QString& out, const std::vector<Node>& nodes, size_t from, size_t to);

// The place where kinds that hold only their inside get their delimiters back. Whitespace of any
// length, line breaks included, becomes one blank. The closing parenthesis needs no glue check,
// because it cannot start a comment with what precedes it.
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
    // Both bounds are tested because callers may pass SIZE_MAX as the end to mean all nodes.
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
    // Matches unquoted words alone, so a bracketed name or a string that happens to spell a
    // keyword is never taken for one.
    return n.kind == Kind::Word && n.text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

bool isOp(const Node& n, const char* op)
{
    return n.kind == Kind::Op && n.text == QLatin1String(op);
}

size_t nextSolid(const std::vector<Node>& nodes, size_t i)
{
    // Gives nodes.size() when nothing but blanks is left, and knows nothing of clauses: a caller
    // working on a range must compare the result with its own end before indexing.
    while (i < nodes.size() && nodes[i].kind == Kind::Space)
        ++i;
    return i;
}

// Jet's own text of nodes, for error messages.
QString jetText(const std::vector<Node>& nodes, size_t from = 0, size_t to = SIZE_MAX)
{
    // Unlike render() this puts the brackets, double quotes and # signs back and keeps blanks as
    // they were typed, so a message shows the user's text and not the SQLite form.
    QString out;
    for (size_t i = from; i < to && i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        switch (n.kind) {
        case Kind::Name: out += QLatin1Char('[') + n.text + QLatin1Char(']'); break;
        case Kind::JetString: out += QLatin1Char('"') + QString(n.text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); break;
        case Kind::Date: out += QLatin1Char('#') + n.text + QLatin1Char('#'); break;
        case Kind::Group:
            out += QLatin1Char('(') + jetText(n.children) + (n.closed ? QStringLiteral(")") : QString());
            break;
        default: out += n.text; break;
        }
    }
    return out.trimmed();
}

[[noreturn]] void missingOperator(const QString& expression)
{
    syntaxError(QStringLiteral("Syntax error (missing operator) in query expression '%1'.").arg(expression));
}

// Backquotes: SQLite reads an unknown name in double quotes as a text constant, never one in backquotes.
QString quoteName(const QString& name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

// Words that end an expression or start a clause: never a column's bare name.
const QSet<QString>& reservedWords()
{
    // The entries are in capitals, so lookups must convert first, as isReserved() does. LEFT,
    // RIGHT and ASC are also function names; atom() lets them through when a parenthesis follows.
    static const QSet<QString> set = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),    QStringLiteral("WHERE"),   QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),     QStringLiteral("LIKE"),    QStringLiteral("IS"),
        QStringLiteral("IN"),     QStringLiteral("BETWEEN"), QStringLiteral("ON"),      QStringLiteral("HAVING"),
        QStringLiteral("GROUP"),  QStringLiteral("ORDER"),   QStringLiteral("BY"),      QStringLiteral("AS"),
        QStringLiteral("ASC"),    QStringLiteral("DESC"),    QStringLiteral("SET"),     QStringLiteral("VALUES"),
        QStringLiteral("INTO"),   QStringLiteral("UNION"),   QStringLiteral("ALL"),     QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),   QStringLiteral("OUTER"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"), QStringLiteral("EXISTS"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"),  QStringLiteral("INSERT"),  QStringLiteral("PERCENT"),
        QStringLiteral("MOD"),    QStringLiteral("XOR"),     QStringLiteral("EQV"),     QStringLiteral("IMP"),
        QStringLiteral("NULL"),   QStringLiteral("CROSS"),   QStringLiteral("FULL"),
    };
    return set;
}

bool isReserved(const Node& n)
{
    return n.kind == Kind::Word && reservedWords().contains(n.text.toUpper());
}

using detail::JetType;
using detail::JetResultColumn;
using detail::JetSource;
using detail::JetCatalog;

// Folds the field types into the few classes the translation distinguishes. Unknown is a valid
// answer: it makes the parser leave the decision to a jet_ function at run time. Derived columns
// without a known type carry the number 0 and end up there as well.
JetType typeOfField(int fieldType)
{
    switch (fieldType) {
    case dbBoolean: return JetType::Bool;
    case dbDate: return JetType::Date;
    case dbText:
    case dbMemo: return JetType::Text;
    case dbByte: case dbInteger: case dbLong: case dbCurrency: case dbSingle: case dbDouble: return JetType::Number;
    default: return JetType::Unknown;
    }
}

// The type comes from the value bound now, so the SQL produced depends on it. A date column
// compared with a text parameter gets a jet_cdate() around the parameter, with a date parameter it
// does not; the same SQL therefore suits only values of the same types.
JetType typeOfParam(const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: return JetType::Null;
    case vb::VarType::String: return JetType::Text;
    case vb::VarType::Date: return JetType::Date;
    default: return JetType::Number;
    }
}

bool isNumeric(JetType t)
{
    // Unknown and Null count as not numeric. Plain SQLite arithmetic is written only when both
    // operands are known to be numbers; otherwise the jet_ functions take over.
    return t == JetType::Number || t == JetType::Bool;
}

// One expression as SQLite text, with what is known of its value.
struct Val {
    QString sql;
    // Unknown means that the value has to be examined when the query runs; it is not an error.
    JetType type = JetType::Unknown;
    bool cond = false;    // a SQLite truth value (1/0) where Jet's True is -1
    QStringList parts;    // the operands of a chain of "&"
    bool column = false;  // a plain column: its last name part, as written
    QString name;
    int source = -1;      // the FROM entry a plain column reads
    bool literalNumber = false;  // a number, True or False written in the statement
};

QString valueSql(const Val& v)
{
    // Turns SQLite's 1 into Jet's -1 and leaves 0 and Null as they are. With a condition (a > 1)
    // the result is (-((a > 1))). It must be used wherever a condition is shown, stored, compared
    // or passed on as a value; where only true or false matters, v.sql will do.
    return v.cond ? QStringLiteral("(-(%1))").arg(v.sql) : v.sql;
}

// A value as Jet turns it into text: a date as VB prints it.
QString textSql(const Val& v)
{
    // In the SQL a date is just its serial number, so joining it to a text without this call would
    // show the number.
    if (v.type == JetType::Date)
        return QStringLiteral("jet_datetext(%1)").arg(v.sql);
    return valueSql(v);
}

// The tables one SELECT reads, and the SELECTs around it.
struct Scope {
    // One table or subquery of FROM. Its position in the entries is the number kept as source in
    // Val and Item, so entries are added in reading order and not rearranged.
    struct Entry {
        QString name;   // alias or table as written
        QString table;  // empty for a subquery
        // Null when the catalog knows nothing of the table. Then its columns keep an Unknown type
        // and the width of its star cannot be told.
        const std::vector<JetCatalog::Column>* columns = nullptr;
        std::vector<JetCatalog::Column> derived;  // a subquery's columns
    };
    std::vector<Entry> entries;
    // The enclosing scope is a local variable of the function translating the statement around
    // this one, so the pointer holds for as long as that call is running.
    Scope* outer = nullptr;

    const std::vector<JetCatalog::Column>* columnsOf(const Entry& e) const
    {
        // For a subquery this points into the entry itself, so the result must not be kept across
        // an addition to entries, which may move them.
        return e.table.isEmpty() ? &e.derived : e.columns;
    }
};

struct Function {
    // Both limits are inclusive: MID with {2, 3} takes two or three arguments.
    int minArgs;
    int maxArgs;
};

const QHash<QString, Function>& functionArity()
{
    // Also serves as the list of functions that exist at all: a name missing here is reported as
    // undefined. An entry added here needs a branch in call() too, or the call ends in the same
    // error after its arguments were parsed. Names stand in capitals and without the dollar sign.
    static const QHash<QString, Function> map = {
        {QStringLiteral("UCASE"), {1, 1}},    {QStringLiteral("LCASE"), {1, 1}},    {QStringLiteral("TRIM"), {1, 1}},
        {QStringLiteral("LTRIM"), {1, 1}},    {QStringLiteral("RTRIM"), {1, 1}},    {QStringLiteral("LEFT"), {2, 2}},
        {QStringLiteral("RIGHT"), {2, 2}},    {QStringLiteral("MID"), {2, 3}},      {QStringLiteral("LEN"), {1, 1}},
        {QStringLiteral("INSTR"), {2, 4}},    {QStringLiteral("IIF"), {3, 3}},      {QStringLiteral("NZ"), {1, 2}},
        {QStringLiteral("VAL"), {1, 1}},      {QStringLiteral("CSTR"), {1, 1}},     {QStringLiteral("CLNG"), {1, 1}},
        {QStringLiteral("CINT"), {1, 1}},     {QStringLiteral("CDBL"), {1, 1}},     {QStringLiteral("CDATE"), {1, 1}},
        {QStringLiteral("CBOOL"), {1, 1}},    {QStringLiteral("CBYTE"), {1, 1}},    {QStringLiteral("CSNG"), {1, 1}},
        {QStringLiteral("CCUR"), {1, 1}},     {QStringLiteral("CVDATE"), {1, 1}},   {QStringLiteral("INT"), {1, 1}},
        {QStringLiteral("FIX"), {1, 1}},      {QStringLiteral("ISNULL"), {1, 1}},   {QStringLiteral("FORMAT"), {1, 2}},
        {QStringLiteral("DATEADD"), {3, 3}},  {QStringLiteral("DATEDIFF"), {3, 5}}, {QStringLiteral("DATEPART"), {2, 4}},
        {QStringLiteral("DATESERIAL"), {3, 3}}, {QStringLiteral("YEAR"), {1, 1}},   {QStringLiteral("MONTH"), {1, 1}},
        {QStringLiteral("DAY"), {1, 1}},      {QStringLiteral("WEEKDAY"), {1, 2}},  {QStringLiteral("HOUR"), {1, 1}},
        {QStringLiteral("MINUTE"), {1, 1}},   {QStringLiteral("SECOND"), {1, 1}},   {QStringLiteral("NOW"), {0, 0}},
        {QStringLiteral("DATE"), {0, 0}},     {QStringLiteral("TIME"), {0, 0}},     {QStringLiteral("FIRST"), {1, 1}},
        {QStringLiteral("LAST"), {1, 1}},     {QStringLiteral("COUNT"), {1, 1}},    {QStringLiteral("SUM"), {1, 1}},
        {QStringLiteral("AVG"), {1, 1}},      {QStringLiteral("MIN"), {1, 1}},      {QStringLiteral("MAX"), {1, 1}},
        {QStringLiteral("ABS"), {1, 1}},      {QStringLiteral("SGN"), {1, 1}},      {QStringLiteral("SQR"), {1, 1}},
        {QStringLiteral("LOG"), {1, 1}},      {QStringLiteral("EXP"), {1, 1}},      {QStringLiteral("ROUND"), {1, 2}},
        {QStringLiteral("HEX"), {1, 1}},      {QStringLiteral("STR"), {1, 1}},      {QStringLiteral("SPACE"), {1, 1}},
        {QStringLiteral("CHR"), {1, 1}},      {QStringLiteral("ASC"), {1, 1}},      {QStringLiteral("ISNUMERIC"), {1, 1}},
        {QStringLiteral("ISDATE"), {1, 1}},   {QStringLiteral("DATEVALUE"), {1, 1}}, {QStringLiteral("TIMESERIAL"), {3, 3}},
    };
    return map;
}

// Functions whose "$" form exists: it returns text and refuses Null.
bool hasDollarForm(const QString& upper)
{
    // Asked after call() has removed the sign, so Len$ is refused as undefined although Len
    // exists.
    static const QSet<QString> set = {
        QStringLiteral("UCASE"), QStringLiteral("LCASE"), QStringLiteral("TRIM"),   QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),  QStringLiteral("MID"),
        QStringLiteral("FORMAT"), QStringLiteral("HEX"),  QStringLiteral("STR"),    QStringLiteral("SPACE"),
        QStringLiteral("CHR"),   QStringLiteral("DATE"),  QStringLiteral("TIME"),
    };
    return set.contains(upper);
}

bool isAggregate(const QString& upper)
{
    // Columns read inside one of these are not held against the GROUP BY list, because call()
    // raises aggregateDepth while it parses their arguments.
    return upper == QLatin1String("COUNT") || upper == QLatin1String("SUM") || upper == QLatin1String("AVG") ||
           upper == QLatin1String("MIN") || upper == QLatin1String("MAX") || upper == QLatin1String("FIRST") ||
           upper == QLatin1String("LAST");
}

class Translator;

// Precedence climbing over the solid nodes of one expression, lowest first:
// Imp, Eqv, Xor, Or, And, Not, comparisons, &, + -, Mod, \, * /, unary -, ^.
class ExprParser {
public:
    ExprParser(Translator& tr, Scope* scope, const std::vector<Node>& nodes, size_t from, size_t to);
    ~ExprParser();
    // The destructor puts the nesting count back, so a copy would do that a second time at the
    // wrong moment.
    ExprParser(const ExprParser&) = delete;
    ExprParser& operator=(const ExprParser&) = delete;
    Val parse();

private:
    // Works on tokens without blanks, so ahead counts meaningful tokens. The null result at the
    // end is what the other peek functions and the loops of the parser rely on to stop.
    const Node* peek(size_t ahead = 0) const { return at_ + ahead < toks_.size() ? toks_[at_ + ahead] : nullptr; }
    bool peekWord(const char* w, size_t ahead = 0) const { return peek(ahead) && isWord(*peek(ahead), w); }
    bool peekOp(const char* o) const { return peek() && isOp(*peek(), o); }
    // Reports the whole expression, not the token it stopped at, which is how Jet words this
    // message.
    [[noreturn]] void fail() const { missingOperator(text()); }
    void deeper();
    QString text() const { return jetText(nodes_, from_, to_); }

    Val logical(int level);
    Val notExpr();
    Val comparison();
    Val concat();
    Val additive();
    Val modulo();
    Val intDivision();
    Val multiplicative();
    Val unary();
    Val power();
    Val atom();
    Val columnRef();
    Val call(const Node& word, const Node& group);
    Val group(const Node& group);
    QString inList(const Node& group);

    Translator& tr_;
    Scope* scope_;
    // Pointers into nodes_. The vector must neither change nor go away while the parser lives,
    // which is why subqueries are translated from a copy of their children.
    std::vector<const Node*> toks_;
    size_t at_ = 0;
    // The nesting count on entry, restored by the destructor.
    int base_;
    const std::vector<Node>& nodes_;
    // Kept with nodes_ to quote the expression in error messages; the parsing itself runs on
    // toks_.
    size_t from_, to_;
};

class Translator {
public:
    explicit Translator(const detail::JetOptions& options = {}) : options_(options) {}

    int nesting = 0;  // expressions being parsed, one inside the other

    // The columns of the current SELECT an expression reads outside any aggregate, while a grouped
    // query's list is checked; nullptr otherwise.
    struct FreeColumn {
        // The name as the catalog spells it, not as the statement does, with the position of its
        // table among the scope's entries. Two spellings of one column can thus be matched.
        QString name;
        int source;
    };
    // Set around a single expression and cleared right after it, since it points to a list owned
    // by the code that called the parser.
    std::vector<FreeColumn>* freeColumns = nullptr;
    // A counter and not a flag, so that leaving an inner aggregate does not end the outer one.
    int aggregateDepth = 0;
    // Set by call() and not cleared there: select() resets it before each item of its list and
    // reads it afterwards.
    bool sawAggregate = false;

    detail::JetTranslation run(const QString& jetSql)
    {
        // First tokens, then the tree, then one of two ways out: the four data statements are
        // rebuilt clause by clause, anything else is written out again with only its literals,
        // quoted names and parameters adapted. An empty text takes the second way and gives an
        // empty result.
        std::vector<Node> flat = Tokenizer(jetSql).run();
        size_t i = 0;
        std::vector<Node> tree = buildTree(flat, i, nullptr);
        // Jet's statements end with ";"; SQLite takes one statement without it.
        while (!tree.empty() && (tree.back().kind == Kind::Space || tree.back().kind == Kind::Semicolon))
            tree.pop_back();
        // Trailing semicolons are gone by now, so one found here stands between statements: SELECT
        // 1; SELECT 2 is refused.
        for (const Node& n : tree)
            if (n.kind == Kind::Semicolon)
                throw vb::RuntimeError(QStringLiteral("DAO.Database"), jet::CharactersAfterEnd,
                                       QStringLiteral("Characters found after end of SQL statement."));
        const size_t first = nextSolid(tree, 0);
        detail::JetTranslation out;
        if (first < tree.size() && (isWord(tree[first], "SELECT") || isWord(tree[first], "INSERT") ||
                                    isWord(tree[first], "UPDATE") || isWord(tree[first], "DELETE"))) {
            // Handing over the address of out is what marks this as the outermost statement. It
            // lets select() report result columns and sources and accept an INTO.
            out.sql = statement(tree, nullptr, &out);
        } else {
            passThrough(tree);
            out.sql = render(tree);
        }
        return out;
    }

    // ---- what the expression parser asks ----

    Val param(const Node& n)
    {
        // Numbered, so that a statement repeated inside a rewrite binds the same values.
        int number = 0;
        // A mark with its own number, such as ?3, keeps it and leaves the counter alone; a bare
        // one takes the next count.
        if (n.text.size() > 1)
            number = n.text.mid(1).toInt();
        else
            number = ++params_;
        Val v;
        v.sql = QStringLiteral("?%1").arg(number);
        // Parameters count from 1 and the list from 0, so ?1 reads element 0. A number outside the
        // list is not an error here, its type just stays Unknown.
        if (options_.params && number >= 1 && number <= options_.params->size())
            v.type = typeOfParam(options_.params->at(number - 1));
        return v;
    }

    // A column by its name parts; an unknown one stays a name, which SQLite refuses.
    Val column(const QString& qualifier, const QString& name, Scope* scope)
    {
        Val v;
        // The set of unknown names is searched in capitals and with the qualifier in front, for
        // example O.TOTAL, so its entries must be built the same way. A name found there reads as
        // Null instead of making the statement fail.
        const QString sqliteName = qualifier.isEmpty() ? name : qualifier + QLatin1Char('.') + name;
        if (options_.unknownNames && options_.unknownNames->contains(sqliteName.toUpper())) {
            v.sql = QStringLiteral("NULL");
            v.type = JetType::Null;
            return v;
        }
        v.sql = qualifier.isEmpty() ? quoteName(name) : quoteName(qualifier) + QLatin1Char('.') + quoteName(name);
        v.column = true;
        v.name = name;
        // Searches the nearest SELECT first and then the ones around it; within a SELECT the first
        // table in FROM order that has the column wins. A qualifier is compared with the alias if
        // there is one, because the entry then carries the alias as its name.
        for (Scope* s = scope; s; s = s->outer) {
            for (size_t e = 0; e < s->entries.size(); ++e) {
                const Scope::Entry& entry = s->entries[e];
                if (!qualifier.isEmpty() && entry.name.compare(qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                const auto* columns = s->columnsOf(entry);
                // A table whose columns are not known cannot answer, so the search goes on to the
                // next one.
                if (!columns)
                    continue;
                for (const JetCatalog::Column& c : *columns)
                    if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                        v.type = typeOfField(c.type);
                        // Only columns of the SELECT being translated get a source and are
                        // recorded as free. One taken from an outer SELECT is fixed while the
                        // inner one runs, so it has no bearing on the inner grouping.
                        if (s == scope) {
                            v.source = static_cast<int>(e);
                            if (freeColumns && aggregateDepth == 0)
                                freeColumns->push_back({c.name, v.source});
                        }
                        return v;
                    }
            }
        }
        // Not found: the quoted name is still returned, with an Unknown type and no source.
        return v;
    }

    // Without a top the inner SELECT reports nothing to the caller of run(), and an INTO inside it
    // is refused.
    QString subquery(std::vector<Node>& nodes, Scope* outer) { return statement(nodes, outer, nullptr); }

    // Everything a subquery in FROM shows: its SQL and its columns' types.
    QString derived(std::vector<Node>& nodes, Scope* outer, std::vector<JetCatalog::Column>& columns)
    {
        detail::JetTranslation t;
        const QString sql = statement(nodes, outer, &t, &columns);
        return sql;
    }

    const std::vector<JetCatalog::Column>* catalogColumns(const QString& table)
    {
        // Null also when no catalog was given; the users of the result treat both cases as not
        // knowing.
        return options_.catalog ? options_.catalog->columns(table) : nullptr;
    }

private:
    // Outside Jet's data statements a double-quoted word is an identifier, as in SQLite.
    void passThrough(std::vector<Node>& nodes)
    {
        // Rewrites in place and goes down into groups. Words, operators and single-quoted strings
        // are left untouched, so the rest of the statement reaches SQLite as it was written, apart
        // from blanks.
        for (Node& n : nodes) {
            if (n.kind == Kind::Group)
                passThrough(n.children);
            else if (n.kind == Kind::Param)
                n = {Kind::Raw, param(n).sql};
            else if (n.kind == Kind::JetString)
                n = {Kind::Raw, quoteIdentifier(n.text)};
            else if (n.kind == Kind::Date) {
                const auto serial = detail::parseDateLiteral(n.text);
                if (!serial)
                    syntaxError(QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(n.text));
                // Seventeen significant digits are enough to read back exactly the same double, so
                // a time of day in the serial number loses nothing.
                n = {Kind::Raw, QString::number(*serial, 'g', 17)};
            }
        }
    }

    // Positions of a level's clause words, and where each clause ends.
    static size_t findWord(const std::vector<Node>& nodes, size_t from, size_t to, const char* word)
    {
        // Looks at this level alone: the words of a subquery sit inside a Group node and are not
        // seen. A missing word gives the end of the range, so results can be used directly as the
        // limit of the clause in front.
        for (size_t i = from; i < to; ++i)
            if (isWord(nodes[i], word))
                return i;
        return to;
    }

    static size_t findPair(const std::vector<Node>& nodes, size_t from, size_t to, const char* first)
    {
        for (size_t i = from; i < to; ++i)
            if (isWord(nodes[i], first)) {
                // GROUP and ORDER count only with a BY behind them; the position returned is that
                // of the first word.
                const size_t by = nextSolid(nodes, i + 1);
                if (by < to && isWord(nodes[by], "BY"))
                    return i;
            }
        return to;
    }

    QString statement(std::vector<Node>& nodes, Scope* outer, detail::JetTranslation* top,
                      std::vector<JetCatalog::Column>* derivedColumns = nullptr)
    {
        // An empty pair of parentheses or a blank part leads here with nothing to read, so this
        // check precedes the first access.
        const size_t first = nextSolid(nodes, 0);
        if (first >= nodes.size())
            missingOperator(QString());
        if (isWord(nodes[first], "SELECT")) {
            // UNION parts each translate on their own; the first names the columns.
            std::vector<size_t> unions;
            // Only the unions of this level; one inside a subquery is found when that subquery is
            // translated.
            for (size_t i = first; i < nodes.size(); ++i)
                if (isWord(nodes[i], "UNION"))
                    unions.push_back(i);
            if (unions.empty())
                return select(nodes, outer, top, derivedColumns, nullptr);
            QString out;
            size_t from = first;
            // Runs once more than there are unions, the last round taking what follows the final
            // one. For A UNION ALL B the first round translates A, writes UNION ALL and sets from
            // behind ALL; the second translates B up to the end of the nodes.
            for (size_t u = 0; u <= unions.size(); ++u) {
                size_t to = u < unions.size() ? unions[u] : nodes.size();
                std::vector<Node> part(nodes.begin() + static_cast<std::ptrdiff_t>(from),
                                       nodes.begin() + static_cast<std::ptrdiff_t>(to));
                const size_t head = nextSolid(part, 0);
                if (head >= part.size() || !isWord(part[head], "SELECT"))
                    syntaxError(QStringLiteral("Syntax error in union query."));
                if (findWord(part, 0, part.size(), "TOP") < part.size() && top)
                    syntaxError(QStringLiteral("TOP is not supported in a UNION query."));
                // The later parts get no place to report to, otherwise the columns would be listed
                // once per part.
                out += select(part, outer, u == 0 ? top : nullptr, u == 0 ? derivedColumns : nullptr, nullptr);
                if (u < unions.size()) {
                    out += QStringLiteral(" UNION ");
                    size_t k = nextSolid(nodes, unions[u] + 1);
                    if (k < nodes.size() && isWord(nodes[k], "ALL")) {
                        out += QStringLiteral("ALL ");
                        k = nextSolid(nodes, k + 1);
                    }
                    from = k;
                }
            }
            return out;
        }
        if (isWord(nodes[first], "INSERT"))
            return insert(nodes, first, outer);
        if (isWord(nodes[first], "UPDATE"))
            return update(nodes, first, outer);
        if (isWord(nodes[first], "DELETE"))
            return deleteFrom(nodes, first, outer);
        missingOperator(jetText(nodes));
    }

    // The temporary parser is gone when this returns, and with it the nesting it counted. The Val
    // holds its own text and no pointers into nodes.
    Val expression(Scope* scope, const std::vector<Node>& nodes, size_t from, size_t to)
    {
        return ExprParser(*this, scope, nodes, from, to).parse();
    }

    std::vector<std::pair<size_t, size_t>> commaRanges(const std::vector<Node>& nodes, size_t from, size_t to)
    {
        // Half-open ranges, one more than there are commas. Empty ones are kept, so a,,b gives
        // three and the expression parser can complain about the middle one; an empty list gives a
        // single empty range. The end is tested before the node is read, since to may be
        // nodes.size().
        std::vector<std::pair<size_t, size_t>> out;
        size_t start = from;
        for (size_t i = from; i <= to; ++i)
            if (i == to || nodes[i].kind == Kind::Comma) {
                out.emplace_back(start, i);
                start = i + 1;
            }
        return out;
    }

    // FROM: tables with aliases, joins with their ON expressions, subqueries.
    QString fromClause(std::vector<Node>& nodes, size_t from, size_t to, Scope& scope)
    {
        // Appends a table to the scope as soon as it is read, so the ON expressions further right
        // find its columns. The order of the entries is the order of the tables in the text.
        QString out;
        auto add = [&](const QString& piece) {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char('(')) && piece != QLatin1String(")") && piece != QLatin1String(","))
                out += QLatin1Char(' ');
            out += piece;
        };
        size_t i = nextSolid(nodes, from);
        // True at the start and after a comma or JOIN. It turns a b c into an error: a is the
        // table, b its alias, and c has nothing to connect it.
        bool expectTable = true;
        while (i < to) {
            Node& n = nodes[i];
            if (n.kind == Kind::Comma) {
                add(QStringLiteral(","));
                expectTable = true;
                i = nextSolid(nodes, i + 1);
                continue;
            }
            if (isWord(n, "INNER") || isWord(n, "LEFT") || isWord(n, "RIGHT") || isWord(n, "OUTER") || isWord(n, "CROSS") ||
                isWord(n, "JOIN")) {
                add(n.text.toUpper());
                if (isWord(n, "JOIN"))
                    expectTable = true;
                i = nextSolid(nodes, i + 1);
                continue;
            }
            if (isWord(n, "ON")) {
                size_t end = i + 1;
                while (end < to && !(isWord(nodes[end], "INNER") || isWord(nodes[end], "LEFT") || isWord(nodes[end], "RIGHT") ||
                                     isWord(nodes[end], "JOIN") || isWord(nodes[end], "CROSS") || nodes[end].kind == Kind::Comma))
                    ++end;
                // The condition is used as it is, without valueSql(), because ON only asks whether
                // it is true.
                add(QStringLiteral("ON ") + expression(&scope, nodes, i + 1, end).sql);
                i = nextSolid(nodes, end);
                continue;
            }
            if (!expectTable)
                missingOperator(jetText(nodes, from, to));
            expectTable = false;
            Scope::Entry entry;
            QString piece;
            if (n.kind == Kind::Group) {
                const size_t head = nextSolid(n.children, 0);
                if (head < n.children.size() && isWord(n.children[head], "SELECT")) {
                    // The subquery gets the scope outside this SELECT and not the one being built,
                    // so it cannot see the tables that stand beside it in FROM. Its own columns
                    // are collected in the entry.
                    piece = QLatin1Char('(') + derived(n.children, scope.outer, entry.derived) + QLatin1Char(')');
                } else {
                    // Parentheses around a join only group it. The inner tables go into the same
                    // scope, and nothing is added here for the group itself, so the code goes on
                    // without looking for an alias.
                    piece = QLatin1Char('(') + fromClause(n.children, 0, n.children.size(), scope) + QLatin1Char(')');
                    add(piece);
                    i = nextSolid(nodes, i + 1);
                    continue;
                }
            } else if (n.kind == Kind::Name || (n.kind == Kind::Word && !isReserved(n))) {
                // Until an alias turns up the table answers to its own name. The table name is
                // kept apart from it, because the result's sources report both.
                entry.table = n.text;
                entry.name = n.text;
                entry.columns = catalogColumns(n.text);
                piece = quoteName(n.text);
            } else {
                missingOperator(jetText(nodes, from, to));
            }
            // AS is optional in the text and always written in the output: Orders o and Orders AS
            // o both give `Orders` AS `o`. A reserved word is not taken as an alias, but a
            // bracketed one is.
            size_t k = nextSolid(nodes, i + 1);
            if (k < to && isWord(nodes[k], "AS"))
                k = nextSolid(nodes, k + 1);
            if (k < to && (nodes[k].kind == Kind::Name || (nodes[k].kind == Kind::Word && !isReserved(nodes[k])))) {
                entry.name = nodes[k].text;
                piece += QStringLiteral(" AS ") + quoteName(nodes[k].text);
                k = nextSolid(nodes, k + 1);
            }
            add(piece);
            scope.entries.push_back(std::move(entry));
            i = k;
        }
        return out;
    }

    struct Item {
        QString sql;
        QString alias;  // as it is named
        JetResultColumn column;
        bool aliased = false;
        // A position in the scope's entries for a plain column, -1 for a computed value and -2 for
        // a star.
        int source = -1;
        QString expression;             // as written, for Jet's message
        std::vector<FreeColumn> free;   // the columns it reads outside an aggregate
        bool aggregate = false;
    };

    // In a grouped query every column shown is grouped on or inside an aggregate: Jet refuses the
    // query rather than show one row's value for the group.
    static void checkGrouping(const std::vector<Item>& items, const std::vector<FreeColumn>& grouped, bool groupBy)
    {
        // An aggregate without GROUP BY makes one group of all rows, so SELECT Name, Count(*) FROM
        // t has to be refused as well. Without either there is nothing to check.
        const bool anyAggregate = std::any_of(items.begin(), items.end(), [](const Item& i) { return i.aggregate; });
        if (!groupBy && !anyAggregate)
            return;
        for (const Item& item : items) {
            if (item.column.star)
                continue;
            for (const FreeColumn& c : item.free) {
                // Compares table position and column name, not the written text, so o.Id in the
                // list matches Id in GROUP BY once both were resolved. Columns that could not be
                // resolved are not in the free list and are left to SQLite.
                const bool inGroup = std::any_of(grouped.begin(), grouped.end(), [&](const FreeColumn& g) {
                    return g.source == c.source && g.name.compare(c.name, Qt::CaseInsensitive) == 0;
                });
                if (!inGroup)
                    throw vb::RuntimeError(QStringLiteral("DAO.Database"), jet::NotInAggregate,
                                           QStringLiteral("You tried to execute a query that does not include the "
                                                          "specified expression '%1' as part of an aggregate function.")
                                               .arg(item.expression));
            }
        }
    }

    int starWidth(const Scope& scope, const QString& table) const
    {
        // Counts the columns a star stands for: all tables for a bare star, the named one
        // otherwise. A single table with unknown columns makes the whole width unknown, which is
        // reported as -1.
        int width = 0;
        for (const Scope::Entry& e : scope.entries) {
            if (!table.isEmpty() && e.name.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            const auto* columns = scope.columnsOf(e);
            if (!columns)
                return -1;
            width += static_cast<int>(columns->size());
        }
        return width;
    }

    QString select(std::vector<Node>& nodes, Scope* outer, detail::JetTranslation* top,
                   std::vector<JetCatalog::Column>* derivedColumns, const std::vector<int>* storeTypes)
    {
        const size_t end = nodes.size();
        // Steps over the word SELECT itself. From here the function reads quantifier and TOP,
        // locates the clauses, translates FROM first and the others against its scope, then
        // assembles fresh nodes for topRewrite().
        size_t i = nextSolid(nodes, nextSolid(nodes, 0) + 1);
        QString quantifier;
        bool distinctRow = false;
        if (i < end && (isWord(nodes[i], "DISTINCT") || isWord(nodes[i], "ALL") || isWord(nodes[i], "DISTINCTROW"))) {
            // SQLite has no such word, so it is only remembered here and later replaced by a GROUP
            // BY on row ids.
            if (isWord(nodes[i], "DISTINCTROW"))
                distinctRow = true;
            else
                quantifier = nodes[i].text.toUpper();
            i = nextSolid(nodes, i + 1);
        }
        QString topCount;
        bool percent = false;
        if (i < end && isWord(nodes[i], "TOP")) {
            const size_t countAt = nextSolid(nodes, i + 1);
            // The count must be a number written in the statement; a parameter or expression is
            // refused.
            if (countAt >= end || nodes[countAt].kind != Kind::Number)
                syntaxError(QStringLiteral("The SELECT statement includes a reserved word or an argument name that is "
                                           "misspelled or missing, or the punctuation is incorrect."));
            topCount = nodes[countAt].text;
            i = nextSolid(nodes, countAt + 1);
            if (i < end && isWord(nodes[i], "PERCENT")) {
                percent = true;
                i = nextSolid(nodes, i + 1);
            }
        }
        // A subquery keeps its own account of free columns.
        struct Saved {
            Translator& t;
            std::vector<FreeColumn>* free;
            int depth;
            bool aggregate;
            ~Saved()
            {
                // Restores the outer query's state on every way out, errors included. The old
                // values were copied when saved was created, before the three resets below, so a
                // subquery in the middle of a select list leaves the account of the outer item as
                // it was.
                t.freeColumns = free;
                t.aggregateDepth = depth;
                t.sawAggregate = aggregate;
            }
        } saved{*this, freeColumns, aggregateDepth, sawAggregate};
        freeColumns = nullptr;
        aggregateDepth = 0;
        sawAggregate = false;

        const size_t listAt = i;
        // The clauses are searched from the last to the first, each search ending where the next
        // clause starts. A missing clause gets the position of the one after it: in SELECT a FROM
        // t ORDER BY a the positions for HAVING, GROUP and WHERE all equal that of ORDER. Each
        // clause is therefore tested for its keyword before it is read.
        const size_t orderAt = findPair(nodes, listAt, end, "ORDER");
        const size_t havingAt = findWord(nodes, listAt, orderAt, "HAVING");
        const size_t groupAt = findPair(nodes, listAt, havingAt, "GROUP");
        const size_t whereAt = findWord(nodes, listAt, groupAt, "WHERE");
        const size_t fromAt = findWord(nodes, listAt, whereAt, "FROM");
        const size_t intoAt = findWord(nodes, listAt, fromAt, "INTO");
        // INTO stands between list and FROM; if it is missing, intoAt equals fromAt and the list
        // runs up to FROM.
        const size_t listEnd = std::min(intoAt, fromAt);

        Scope scope;
        scope.outer = outer;
        QString fromSql;
        // A SELECT without FROM is allowed; its scope then stays empty.
        const bool hasFrom = fromAt < end && isWord(nodes[fromAt], "FROM");
        if (hasFrom)
            fromSql = fromClause(nodes, fromAt + 1, whereAt, scope);

        // The select list.
        std::vector<Item> items;
        // Counts result columns and not list items, for the names given to unnamed expressions.
        // With a star over three known columns in front, the next expression is named Expr1003; in
        // SELECT a, 1 + 1 the second is Expr1001.
        int position = 0;
        const auto ranges = commaRanges(nodes, listAt, listEnd);
        for (size_t r = 0; r < ranges.size(); ++r) {
            const auto [a, b] = ranges[r];
            std::vector<size_t> solid;
            for (size_t k = a; k < b; ++k)
                if (nodes[k].kind != Kind::Space)
                    solid.push_back(k);
            if (solid.empty())
                missingOperator(jetText(nodes, listAt, listEnd));
            Item item;
            // Either a lone star or name, point, star. It has to be recognised before the
            // expression parser is called, which would take the star for a multiplication without
            // operands.
            const bool star = (solid.size() == 1 && isOp(nodes[solid[0]], "*")) ||
                              (solid.size() == 3 && isOp(nodes[solid[1]], ".") && isOp(nodes[solid[2]], "*") &&
                               (nodes[solid[0]].kind == Kind::Name || nodes[solid[0]].kind == Kind::Word));
            if (star) {
                item.column.star = true;
                if (solid.size() == 3) {
                    item.column.starTable = nodes[solid[0]].text;
                    item.sql = quoteName(nodes[solid[0]].text) + QStringLiteral(".*");
                } else {
                    item.sql = QStringLiteral("*");
                }
                const int width = starWidth(scope, item.column.starTable);
                // An unknown width counts as 0, so the numbering goes on without those columns.
                position += width < 0 ? 0 : width;
                item.source = -2;
                items.push_back(std::move(item));
                continue;
            }
            size_t exprEnd = b;
            // An alias is recognised only as the last token with AS in front of it and at least
            // one token before that.
            if (solid.size() >= 3 && isWord(nodes[solid[solid.size() - 2]], "AS")) {
                const Node& alias = nodes[solid.back()];
                if (alias.kind != Kind::Name && alias.kind != Kind::Word && alias.kind != Kind::JetString)
                    missingOperator(jetText(nodes, a, b));
                item.alias = alias.text;
                item.aliased = true;
                exprEnd = solid[solid.size() - 2];
            }
            // Points into the local item, so it is cleared again before the item is moved into the
            // list. The flag is reset here so that an aggregate in one item is not credited to the
            // next.
            freeColumns = &item.free;
            sawAggregate = false;
            Val v = expression(&scope, nodes, a, exprEnd);
            freeColumns = nullptr;
            item.aggregate = sawAggregate;
            item.expression = jetText(nodes, a, exprEnd);
            // A plain column is named by its last part as the user wrote it, without the table.
            if (!item.aliased)
                item.alias = v.column ? v.name : QStringLiteral("Expr%1").arg(1000 + position);
            // A literal Null says nothing about the type of the column, so it is reported as
            // Unknown.
            item.column.type = v.type == JetType::Null ? JetType::Unknown : v.type;
            item.source = v.source;
            QString sql = valueSql(v);
            // Given when this SELECT feeds an INSERT: the value is then wrapped so that it is
            // converted to the type of the target field.
            if (storeTypes && r < storeTypes->size())
                sql = storeSql((*storeTypes)[r], v);
            // An alias is written even for plain columns, because SQLite does not promise what a
            // result column without AS is called.
            item.sql = sql + QStringLiteral(" AS ") + quoteIdentifier(item.alias);
            ++position;
            items.push_back(std::move(item));
        }

        if (derivedColumns)
            for (const Item& item : items)
                if (!item.column.star)
                    derivedColumns->push_back({item.alias, item.column.type == JetType::Date   ? int(dbDate)
                                                           : item.column.type == JetType::Bool ? int(dbBoolean)
                                                           : item.column.type == JetType::Text ? int(dbMemo)
                                                           : item.column.type == JetType::Number ? int(dbDouble)
                                                                                                 : 0});

        QString whereSql, groupSql, havingSql;
        // Without a WHERE, whereAt is the position of the next clause or the end, hence both
        // tests.
        if (whereAt < end && isWord(nodes[whereAt], "WHERE"))
            whereSql = conditionSql(expression(&scope, nodes, whereAt + 1, groupAt));
        std::vector<FreeColumn> grouped;  // every column a GROUP BY term reads
        const bool groupBy = groupAt < end && isWord(nodes[groupAt], "GROUP");
        if (groupBy) {
            QStringList terms;
            const size_t by = nextSolid(nodes, groupAt + 1);
            for (const auto& [a, b] : commaRanges(nodes, by + 1, havingAt)) {
                // The same mechanism as for the list, but all terms write into one list. A column
                // inside a computed term counts too, so grouping on a + b admits both a and b in
                // the select list.
                freeColumns = &grouped;
                const Val v = expression(&scope, nodes, a, b);
                freeColumns = nullptr;
                terms << valueSql(v);
            }
            groupSql = terms.join(QStringLiteral(", "));
        }
        // Has to wait until the list and GROUP BY are both parsed. HAVING is parsed later with
        // freeColumns cleared and takes no part in it.
        checkGrouping(items, grouped, groupBy);
        // Rows of the tables whose fields are shown, each once: other tables only filter.
        if (distinctRow && groupSql.isEmpty() && scope.entries.size() > 1) {
            // Finds the tables that supply plain columns or a qualified star. In SELECT
            // DISTINCTROW c.Name FROM c INNER JOIN o ... only c is marked, so the query is grouped
            // on `c`.rowid: a customer with three orders appears once, while two customers of the
            // same name both remain.
            std::vector<bool> shown(scope.entries.size(), false);
            bool all = false;
            for (const Item& item : items) {
                if (item.source == -2 && item.column.starTable.isEmpty())
                    all = true;
                else if (item.source == -2) {
                    for (size_t e = 0; e < scope.entries.size(); ++e)
                        if (scope.entries[e].name.compare(item.column.starTable, Qt::CaseInsensitive) == 0)
                            shown[e] = true;
                } else if (item.source >= 0) {
                    shown[static_cast<size_t>(item.source)] = true;
                }
            }
            QStringList keys;
            for (size_t e = 0; e < scope.entries.size(); ++e)
                if (shown[e])
                    keys << quoteName(scope.entries[e].name) + QStringLiteral(".rowid");
            // No grouping when a bare star shows everything, when all tables are shown, or when
            // the list has no plain column to go by.
            if (!all && !keys.isEmpty() && keys.size() < static_cast<qsizetype>(scope.entries.size()))
                groupSql = keys.join(QStringLiteral(", "));
        }
        if (havingAt < end && isWord(nodes[havingAt], "HAVING"))
            havingSql = conditionSql(expression(&scope, nodes, havingAt + 1, orderAt));

        // The node shape the TOP rewrite reads.
        std::vector<Node> out;
        // Keywords become Word nodes so that topRewrite() can find them, whereas translated
        // expressions go in as Raw. A FROM or ORDER inside such an expression is thereby hidden
        // from its search.
        auto word = [&](const QString& w) {
            out.push_back({Kind::Word, w});
            out.push_back({Kind::Space, QStringLiteral(" ")});
        };
        word(QStringLiteral("SELECT"));
        if (!quantifier.isEmpty())
            word(quantifier);
        if (!topCount.isEmpty()) {
            word(QStringLiteral("TOP"));
            out.push_back({Kind::Number, topCount});
            out.push_back({Kind::Space, QStringLiteral(" ")});
            if (percent)
                word(QStringLiteral("PERCENT"));
        }
        for (size_t k = 0; k < items.size(); ++k) {
            if (k > 0) {
                out.push_back({Kind::Comma, QStringLiteral(",")});
                out.push_back({Kind::Space, QStringLiteral(" ")});
            }
            // Takes the alias off again, since selectItem() looks for AS as a node of its own. The
            // four characters skipped are the word with its two blanks: `a` AS "x" is split into
            // `a`, AS and "x".
            const qsizetype as = items[k].column.star ? -1 : items[k].sql.lastIndexOf(QStringLiteral(" AS "));
            if (as < 0) {
                out.push_back({Kind::Raw, items[k].sql});
            } else {
                out.push_back({Kind::Raw, items[k].sql.left(as)});
                out.push_back({Kind::Space, QStringLiteral(" ")});
                out.push_back({Kind::Word, QStringLiteral("AS")});
                out.push_back({Kind::Space, QStringLiteral(" ")});
                out.push_back({Kind::Raw, items[k].sql.mid(as + 4)});
            }
        }
        auto clause = [&](const QString& keyword, const QString& sql) {
            out.push_back({Kind::Space, QStringLiteral(" ")});
            // GROUP BY is split into two Word nodes, the same shape the tokenizer gives.
            for (const QString& w : keyword.split(QLatin1Char(' ')))
                word(w);
            out.push_back({Kind::Raw, sql});
        };
        if (hasFrom)
            clause(QStringLiteral("FROM"), fromSql);
        if (!whereSql.isEmpty())
            clause(QStringLiteral("WHERE"), whereSql);
        if (!groupSql.isEmpty())
            clause(QStringLiteral("GROUP BY"), groupSql);
        if (!havingSql.isEmpty())
            clause(QStringLiteral("HAVING"), havingSql);
        if (orderAt < end) {
            out.push_back({Kind::Space, QStringLiteral(" ")});
            word(QStringLiteral("ORDER"));
            word(QStringLiteral("BY"));
            const size_t by = nextSolid(nodes, orderAt + 1);
            bool firstTerm = true;
            for (const auto& [a, b] : commaRanges(nodes, by + 1, end)) {
                size_t termEnd = b;
                // Blanks behind the term would hide the ASC or DESC looked for next.
                while (termEnd > a && nodes[termEnd - 1].kind == Kind::Space)
                    --termEnd;
                QString direction;
                if (termEnd > a && (isWord(nodes[termEnd - 1], "ASC") || isWord(nodes[termEnd - 1], "DESC"))) {
                    // The direction is kept aside while the term is translated, because to the
                    // expression parser ASC and DESC are reserved words.
                    direction = nodes[termEnd - 1].text.toUpper();
                    --termEnd;
                }
                if (!firstTerm) {
                    out.push_back({Kind::Comma, QStringLiteral(",")});
                    out.push_back({Kind::Space, QStringLiteral(" ")});
                }
                firstTerm = false;
                // A number standing alone stays a Number node, the kind by which orderKey()
                // recognises an ordinal. Anything longer, such as 1 + 1, is translated as an
                // expression.
                const size_t single = nextSolid(nodes, a);
                // An ordinal names a column of the list.
                if (single < termEnd && nodes[single].kind == Kind::Number && nextSolid(nodes, single + 1) >= termEnd)
                    out.push_back({Kind::Number, nodes[single].text});
                else
                    out.push_back({Kind::Raw, valueSql(expression(&scope, nodes, a, termEnd))});
                if (!direction.isEmpty()) {
                    out.push_back({Kind::Space, QStringLiteral(" ")});
                    out.push_back({Kind::Word, direction});
                }
            }
        }
        if (top) {
            // Columns are reported in list order and sources in FROM order. A star is one entry
            // here, flagged as such, and not one per column.
            for (const Item& item : items)
                top->columns.push_back(item.column);
            for (const Scope::Entry& e : scope.entries)
                top->sources.push_back({e.name, e.table});
            if (intoAt < fromAt && isWord(nodes[intoAt], "INTO")) {
                const size_t target = nextSolid(nodes, intoAt + 1);
                if (target >= fromAt || (nodes[target].kind != Kind::Name && nodes[target].kind != Kind::Word))
                    missingOperator(jetText(nodes));
                // The target is not written into the SQL, which stays a plain SELECT. Whoever
                // asked for the translation learns the name of the new table from this field.
                top->makeTable = nodes[target].text;
            }
        } else if (intoAt < fromAt && isWord(nodes[intoAt], "INTO")) {
            missingOperator(jetText(nodes));
        }
        // Does nothing unless the nodes contain a TOP; otherwise it replaces them by a single
        // piece of finished SQL.
        topRewrite(out);
        return render(out);
    }

    // A condition is not converted to -1 or 0: SQLite takes any number but 0 as true, so 1 and -1
    // serve equally.
    static QString conditionSql(const Val& v) { return v.sql; }

    // A value written to a field of a type: converted or refused as Jet does.
    static QString storeSql(int fieldType, const Val& v)
    {
        // Type 0 means that the field is not known, so there is nothing to convert to and the
        // value is stored as it is.
        if (fieldType == 0)
            return valueSql(v);
        // For a text field a date is turned into its printed form first, because jet_store()
        // receives only a number and could not tell it was one.
        if (fieldType == dbText || fieldType == dbMemo)
            return QStringLiteral("jet_store(%1, %2)").arg(fieldType).arg(textSql(v));
        // The type is filled in before the SQL. The other way round, a %1 or %2 occurring in the
        // SQL text could be taken for a place to fill.
        return QStringLiteral("jet_store(%1, %2)").arg(fieldType).arg(valueSql(v));
    }

    int fieldTypeOf(const std::vector<JetCatalog::Column>* columns, const QString& name) const
    {
        if (columns)
            for (const JetCatalog::Column& c : *columns)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                    return c.type;
        // Also the answer when no columns are known; storeSql() then leaves the value alone.
        return 0;
    }

    QString tableName(const std::vector<Node>& nodes, size_t at)
    {
        // Checks the position before reading it, so callers may pass the result of nextSolid()
        // unchecked. A reserved word is accepted as a table name only in brackets.
        if (at >= nodes.size() || (nodes[at].kind != Kind::Name && (nodes[at].kind != Kind::Word || isReserved(nodes[at]))))
            missingOperator(jetText(nodes));
        return nodes[at].text;
    }

    QString insert(std::vector<Node>& nodes, size_t at, Scope* outer)
    {
        const size_t into = nextSolid(nodes, at + 1);
        if (into >= nodes.size() || !isWord(nodes[into], "INTO"))
            missingOperator(jetText(nodes));
        const size_t tableAt = nextSolid(nodes, into + 1);
        const QString table = tableName(nodes, tableAt);
        const auto* columns = catalogColumns(table);
        QString sql = QStringLiteral("INSERT INTO ") + quoteName(table);
        size_t k = nextSolid(nodes, tableAt + 1);
        std::vector<int> types;
        // With a field list, the types follow the order of that list; without one, they follow the
        // order of the table's columns. In both cases types[i] belongs to the i-th value.
        if (k < nodes.size() && nodes[k].kind == Kind::Group) {
            const Node& list = nodes[k];
            const size_t head = nextSolid(list.children, 0);
            if (head < list.children.size() && isWord(list.children[head], "SELECT"))
                missingOperator(jetText(nodes));
            QStringList names;
            for (const auto& [a, b] : commaRanges(list.children, 0, list.children.size())) {
                const size_t n = nextSolid(list.children, a);
                // Exactly one name between two commas: the search for a next token must land at or
                // behind the end of the range. t.a or an empty place is refused.
                if (n >= b || nextSolid(list.children, n + 1) < b ||
                    (list.children[n].kind != Kind::Name && list.children[n].kind != Kind::Word))
                    missingOperator(jetText(list.children));
                names << quoteName(list.children[n].text);
                types.push_back(fieldTypeOf(columns, list.children[n].text));
            }
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
            k = nextSolid(nodes, k + 1);
        } else if (columns) {
            for (const JetCatalog::Column& c : *columns)
                types.push_back(c.type);
        }
        if (k < nodes.size() && isWord(nodes[k], "VALUES")) {
            const size_t g = nextSolid(nodes, k + 1);
            // VALUES takes one group, and nothing may follow it.
            if (g >= nodes.size() || nodes[g].kind != Kind::Group || nextSolid(nodes, g + 1) < nodes.size())
                missingOperator(jetText(nodes));
            // There is no table to read from, so the scope has no entries and only an outer one
            // could supply columns.
            Scope scope;
            scope.outer = outer;
            QStringList values;
            const auto ranges = commaRanges(nodes[g].children, 0, nodes[g].children.size());
            for (size_t r = 0; r < ranges.size(); ++r) {
                const Val v = expression(&scope, nodes[g].children, ranges[r].first, ranges[r].second);
                // A value beyond the known fields gets type 0 and passes unconverted; a wrong
                // number of values is for SQLite to refuse.
                values << storeSql(r < types.size() ? types[r] : 0, v);
            }
            return sql + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (k < nodes.size() && isWord(nodes[k], "SELECT")) {
            // The copy starts at SELECT because select() expects its keyword to be the first solid
            // node.
            std::vector<Node> rest(nodes.begin() + static_cast<std::ptrdiff_t>(k), nodes.end());
            if (findWord(rest, 0, rest.size(), "UNION") < rest.size())
                return sql + QLatin1Char(' ') + statement(rest, outer, nullptr);
            return sql + QLatin1Char(' ') + select(rest, outer, nullptr, nullptr, &types);
        }
        missingOperator(jetText(nodes));
    }

    QString update(std::vector<Node>& nodes, size_t at, Scope* outer)
    {
        const size_t setAt = findWord(nodes, at + 1, nodes.size(), "SET");
        if (setAt >= nodes.size())
            missingOperator(jetText(nodes));
        const size_t whereAt = findWord(nodes, setAt + 1, nodes.size(), "WHERE");
        Scope scope;
        scope.outer = outer;
        const QString target = fromClause(nodes, at + 1, setAt, scope);
        // The types of the fields are looked up only if a single table is updated. With more than
        // one, fieldTypeOf() is given null and the values are stored without conversion.
        const std::vector<JetCatalog::Column>* columns =
            scope.entries.size() == 1 ? scope.columnsOf(scope.entries[0]) : nullptr;
        QStringList sets;
        for (const auto& [a, b] : commaRanges(nodes, setAt + 1, whereAt)) {
            // The first equals sign at this level separates field and value; later ones belong to
            // the value. a = b = c sets a to the comparison of b and c, stored as -1 or 0.
            size_t eq = a;
            while (eq < b && !isOp(nodes[eq], "="))
                ++eq;
            if (eq >= b)
                missingOperator(jetText(nodes, a, b));
            // The field: name or table.name; SQLite takes the name alone.
            std::vector<size_t> solid;
            for (size_t k = a; k < eq; ++k)
                if (nodes[k].kind != Kind::Space)
                    solid.push_back(k);
            // One token, or three with a point in the middle. An empty left side fails here too,
            // before solid.back() is read.
            const bool plain = solid.size() == 1 || (solid.size() == 3 && isOp(nodes[solid[1]], "."));
            if (!plain || (nodes[solid.back()].kind != Kind::Name && nodes[solid.back()].kind != Kind::Word))
                missingOperator(jetText(nodes, a, b));
            const QString field = nodes[solid.back()].text;
            if (solid.size() == 3)
                column(nodes[solid[0]].text, field, &scope);  // a qualifier is checked as a name
            const Val v = expression(&scope, nodes, eq + 1, b);
            sets << quoteName(field) + QStringLiteral(" = ") + storeSql(fieldTypeOf(columns, field), v);
        }
        QString sql = QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (whereAt < nodes.size())
            sql += QStringLiteral(" WHERE ") + conditionSql(expression(&scope, nodes, whereAt + 1, nodes.size()));
        return sql;
    }

    // DELETE [*|t.*] FROM t [WHERE ...]: SQLite takes DELETE FROM t.
    QString deleteFrom(std::vector<Node>& nodes, size_t at, Scope* outer)
    {
        const size_t fromAt = findWord(nodes, at + 1, nodes.size(), "FROM");
        if (fromAt >= nodes.size())
            missingOperator(jetText(nodes));
        std::vector<size_t> solid;
        for (size_t k = at + 1; k < fromAt; ++k)
            if (nodes[k].kind != Kind::Space)
                solid.push_back(k);
        // Whatever stands between DELETE and FROM must be nothing, a star or name.*; it is checked
        // and then dropped, since the table is taken from FROM.
        const bool ok = solid.empty() || (solid.size() == 1 && isOp(nodes[solid[0]], "*")) ||
                        (solid.size() == 3 && isOp(nodes[solid[1]], ".") && isOp(nodes[solid[2]], "*"));
        if (!ok)
            missingOperator(jetText(nodes));
        const size_t whereAt = findWord(nodes, fromAt + 1, nodes.size(), "WHERE");
        Scope scope;
        scope.outer = outer;
        QString sql = QStringLiteral("DELETE FROM ") + fromClause(nodes, fromAt + 1, whereAt, scope);
        if (whereAt < nodes.size())
            sql += QStringLiteral(" WHERE ") + conditionSql(expression(&scope, nodes, whereAt + 1, nodes.size()));
        return sql;
    }

    struct SelectItem {
        QString expr;
        // Empty if the item has no alias, so it must not be matched against an empty name.
        QString alias;  // without quotes
    };

    static std::vector<std::vector<Node>> splitAtCommas(const std::vector<Node>& nodes, size_t from, size_t to)
    {
        // Starts with one part, so even an empty range gives one. The nodes are copied, which lets
        // the caller strip blanks and directions from a part without changing the original.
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
        // Removes the quotes of a name that was already turned into SQL and undoes the doubling:
        // "a""b" gives a"b. Anything that is neither a quoted Raw nor a Word gives an empty
        // string, meaning no name.
        for (const QChar q : {QLatin1Char('"'), QLatin1Char('`')})
            if (n.kind == Kind::Raw && n.text.size() >= 2 && n.text.front() == q && n.text.back() == q)
                return n.text.mid(1, n.text.size() - 2).replace(QString(2, q), QString(q));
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
            // Searches backwards because the alias belongs to the last AS. The test decrements k,
            // which lets the unsigned index reach 0 without wrapping.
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
        // The key is going to be an additional column of the same select list, where an ordinal
        // would be a mere constant and an alias is not visible. Both are therefore replaced by the
        // expression they stand for: with SELECT a, b the term 2 gives the expression of b.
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
    // SQLite's LIMIT becomes n plus the rows after the n-th that tie with it (they follow it at once).
    void topRewrite(std::vector<Node>& nodes)
    {
        // Expects the nodes select() assembled. It returns early, leaving them untouched, if there
        // is no SELECT or no TOP.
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
        // A plain count must be whole and at least 1, so TOP 0 and TOP 2.5 are refused. Only a
        // percentage may have a fraction.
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
                    // The search ends at ORDER BY, so whatever follows it cannot be taken for a
                    // FROM.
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
        // Without ORDER BY there are no keys on which rows could tie, so a simple LIMIT is enough.
        if (order == nodes.size()) {
            const QString all = QStringLiteral("SELECT ") + quantifier + list + QLatin1Char(' ') + rest;
            sql = head + QStringLiteral(" LIMIT ") + limitCount(count, percent, all);
        } else {
            // The first node behind BY.
            const size_t termsAt = nextSolid(nodes, order + 1) + 1;
            const QString orderBy = render(nodes, termsAt);
            std::vector<SelectItem> items;
            for (const auto& part : splitAtCommas(nodes, listAt, std::min(from, order)))
                items.push_back(selectItem(part));
            QStringList keys;
            for (auto term : splitAtCommas(nodes, termsAt, nodes.size())) {
                while (!term.empty() && term.back().kind == Kind::Space)
                    term.pop_back();
                // The direction decides the order but is no part of the key's value, and the key
                // is needed as a bare expression.
                if (!term.empty() && (isWord(term.back(), "ASC") || isWord(term.back(), "DESC")))
                    term.pop_back();
                keys << orderKey(term, items);
            }
            QString keyList;
            QStringList aIs;
            for (int n = 0; n < keys.size(); ++n) {
                keyList += QStringLiteral(", %1 AS jet_k%2").arg(keys[n]).arg(n + 1);
                // IS instead of =, so that two Null keys count as a tie; with = the comparison
                // would give Null and the row would be missed.
                aIs << QStringLiteral("jet_a.jet_k%1 IS jet_c.jet_k%1").arg(n + 1);
            }
            // The original query with its sort keys as extra columns and the same ORDER BY, so
            // that its rows can be compared by key. It is used in both halves of the tie count
            // below.
            const QString keyed = QStringLiteral("SELECT ") + quantifier + list + keyList + QLatin1Char(' ') + rest +
                                  QStringLiteral(" ORDER BY ") + orderBy;
            // Either the count as written or a scalar subquery in parentheses; both can stand in
            // the sums n - 1 and n + ties.
            const QString n = limitCount(count, percent, keyed);
            // The n-th row itself, as a one-row table. With fewer than n rows it is empty, the
            // join below finds nothing, and the limit stays at n.
            const QString cut = QStringLiteral("(%1 LIMIT 1 OFFSET %2 - 1) AS jet_c").arg(keyed, n);
            // Take TOP 3 over the sorted keys 9, 8, 7, 7, 5. The cut is the third row with key 7;
            // behind it come 7 and 5, one of which matches, so the limit is 3 + 1 = 4. LIMIT -1
            // means no limit and is there because SQLite takes OFFSET only after a LIMIT. All
            // pieces go in with one arg() call, so a %1 inside the SQL text is not filled in.
            const QString limit = QStringLiteral("%1 + (SELECT count(*) FROM (%2 LIMIT -1 OFFSET %1) AS jet_a, %3 WHERE %4)")
                                      .arg(n, keyed, cut, aIs.join(QStringLiteral(" AND ")));
            sql = head + QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(" LIMIT ") + limit;
        }
        // All the nodes were already rendered into sql, so the vector is reduced to that one Raw
        // node.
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


    detail::JetOptions options_;
    // One counter for the whole statement, subqueries included, because they are translated by the
    // same Translator.
    int params_ = 0;
};

// ---- expressions ----

ExprParser::ExprParser(Translator& tr, Scope* scope, const std::vector<Node>& nodes, size_t from, size_t to)
    : tr_(tr), scope_(scope), base_(tr.nesting), nodes_(nodes), from_(from), to_(to)
{
    deeper();
    // The comparison guards against an empty or reversed range, where the unsigned difference
    // would wrap to a huge size.
    toks_.reserve(to > from ? to - from : 0);
    for (size_t i = from; i < to && i < nodes.size(); ++i)
        if (nodes[i].kind != Kind::Space)
            toks_.push_back(&nodes[i]);
}

ExprParser::~ExprParser()
{
    // Sets the old value instead of subtracting one, because NOT and signs inside the expression
    // have raised the count further.
    tr_.nesting = base_;
}

// Nested expressions and chains of unary operators recurse: their depth is bounded.
void ExprParser::deeper()
{
    // The count lives in the Translator, so it adds up over nested parentheses, arguments and
    // subqueries, each of which has a parser of its own.
    if (++tr_.nesting > kMaxDepth)
        tooComplex();
}

Val ExprParser::parse()
{
    // An empty range, for instance between two commas or behind WHERE, is an error and not an
    // empty value.
    if (toks_.empty())
        missingOperator(text());
    Val v = logical(0);
    // Everything must have been used. In a b the parser stops after a, and the token left over is
    // reported as a missing operator.
    if (at_ != toks_.size())
        fail();
    return v;
}

namespace {

Val numberVal(const QString& sql)
{
    Val v;
    v.sql = sql;
    v.type = JetType::Number;
    return v;
}

Val condVal(const QString& sql)
{
    Val v;
    v.sql = sql;
    // Typed as a number because that is what valueSql() makes of it; the cond flag records that
    // the SQL still yields 1 and not -1.
    v.type = JetType::Number;
    v.cond = true;
    return v;
}

Val callVal(const char* fn, const QStringList& args, JetType type)
{
    Val v;
    v.sql = QLatin1String(fn) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The result of a function has no collation, so a text one gets it here; callers need not
    // think of it. The type passed in decides this, so a call typed Unknown goes without.
    if (type == JetType::Text)
        v.sql += kCollate;
    v.type = type;
    return v;
}

bool isTruth(const Val& v)
{
    // A Bool field holds Jet's values and a condition SQLite's, but both can stand next to SQL's
    // logical operators.
    return v.cond || v.type == JetType::Bool;
}

}  // namespace

// Levels 0..4: Imp, Eqv, Xor, Or, And. On truth values Or and And are SQL's; on numbers Jet's are bitwise.
Val ExprParser::logical(int level)
{
    // Indexed by level. Each level reads its operands from the next higher one, so Imp binds
    // loosest and And tightest, and the loop makes equal operators associate to the left.
    static const char* const words[] = {"IMP", "EQV", "XOR", "OR", "AND"};
    Val left = level < 4 ? logical(level + 1) : notExpr();
    while (peekWord(words[level])) {
        ++at_;
        Val right = level < 4 ? logical(level + 1) : notExpr();
        // a > 1 And b < 2 becomes a plain SQL AND and stays a condition. With a number on either
        // side, as in 5 And 3, jet_logic() is called, and conditions are converted to -1 or 0
        // first so that their bits are Jet's. Xor, Eqv and Imp take that way in every case.
        if (level >= 3 && isTruth(left) && isTruth(right)) {
            left = condVal(QStringLiteral("(%1 %2 %3)").arg(left.sql, QLatin1String(words[level]), right.sql));
            continue;
        }
        left = callVal("jet_logic", {QStringLiteral("'%1'").arg(QLatin1String(words[level])), valueSql(left), valueSql(right)},
                       JetType::Number);
    }
    return left;
}

Val ExprParser::notExpr()
{
    if (!peekWord("NOT"))
        return comparison();
    ++at_;
    deeper();
    // Calls itself, so NOT NOT a works, and reads a comparison below that, so NOT a = b negates
    // the whole comparison.
    Val v = notExpr();
    // SQL's NOT fits truth values only. On a number Jet's Not flips bits: Not 5 is -6 and still
    // true, where SQLite's NOT 5 would be 0.
    if (isTruth(v))
        return condVal(QStringLiteral("(NOT %1)").arg(v.sql));
    return callVal("jet_not", {valueSql(v)}, JetType::Number);
}

Val ExprParser::comparison()
{
    // The loop lets comparisons chain from the left: a = b = c compares the result of a = b, as -1
    // or 0, with c.
    Val left = concat();
    for (;;) {
        const Node* n = peek();
        if (!n)
            return left;
        if (n->kind == Kind::Op && (n->text == QLatin1String("=") || n->text == QLatin1String("<>") ||
                                    n->text == QLatin1String("<") || n->text == QLatin1String(">") ||
                                    n->text == QLatin1String("<=") || n->text == QLatin1String(">="))) {
            ++at_;
            Val right = concat();
            // A Text field is never compared with a number written in the statement.
            const auto textField = [](const Val& v) { return v.column && v.type == JetType::Text; };
            // Holds for either order of the operands and for a signed number, as unary() passes
            // the mark on. A parameter does not count as written, and neither does a column in
            // parentheses count as a plain field.
            if ((textField(left) && right.literalNumber) || (textField(right) && left.literalNumber))
                throw vb::RuntimeError(QStringLiteral("DAO.Database"), jet::DataTypeMismatch,
                                       QStringLiteral("Data type mismatch in criteria expression."));
            // Text against a date reads as a date.
            QString l = valueSql(left), r = valueSql(right);
            // Dates are serial numbers in the SQL, and SQLite sorts any text behind any number, so
            // OrderDate < '1/2/2000' would compare the wrong things without the conversion.
            if (left.type == JetType::Date && right.type == JetType::Text)
                r = QStringLiteral("jet_cdate(%1)").arg(r);
            else if (right.type == JetType::Date && left.type == JetType::Text)
                l = QStringLiteral("jet_cdate(%1)").arg(l);
            left = condVal(QStringLiteral("(%1 %2 %3)").arg(l, n->text, r));
            continue;
        }
        bool negated = false;
        // The offset of the keyword if a NOT stands in front. Nothing is consumed until LIKE,
        // BETWEEN or IN is really found, so a NOT followed by something else stays in place and
        // parse() reports it.
        size_t k = 0;
        if (peekWord("NOT")) {
            negated = true;
            k = 1;
        }
        const QString no = negated ? QStringLiteral("NOT ") : QString();
        if (peekWord("LIKE", k)) {
            at_ += k + 1;
            Val right = concat();
            // Both sides are matched as text, so a date is compared in its printed form.
            left = condVal(QStringLiteral("(%1 %2LIKE %3)").arg(textSql(left), no, textSql(right)));
            continue;
        }
        if (peekWord("BETWEEN", k)) {
            at_ += k + 1;
            // The bounds are read one level below comparisons, so the AND between them is left
            // over and is consumed here. logical() would otherwise take it for a logical And.
            Val low = concat();
            if (!peekWord("AND"))
                fail();
            ++at_;
            Val high = concat();
            left = condVal(QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(valueSql(left), no, valueSql(low), valueSql(high)));
            continue;
        }
        if (peekWord("IN", k)) {
            at_ += k + 1;
            const Node* g = peek();
            if (!g || g->kind != Kind::Group)
                fail();
            ++at_;
            left = condVal(QStringLiteral("(%1 %2IN %3)").arg(valueSql(left), no, inList(*g)));
            continue;
        }
        if (!negated && peekWord("IS")) {
            ++at_;
            bool isNot = false;
            // IS is accepted with NULL or NOT NULL behind it; anything else is an error.
            if (peekWord("NOT")) {
                isNot = true;
                ++at_;
            }
            if (!peekWord("NULL"))
                fail();
            ++at_;
            left = condVal(QStringLiteral("(%1 IS %2NULL)").arg(valueSql(left), isNot ? QStringLiteral("NOT ") : QString()));
            continue;
        }
        return left;
    }
}

// a & b & c -> jet_concat(a, b, c): Null only when every part is Null.
Val ExprParser::concat()
{
    Val first = additive();
    if (!peekOp("&"))
        return first;
    QStringList parts{textSql(first)};
    // Collects the whole chain into one call instead of nesting calls, each part as text so that
    // dates appear as Jet prints them.
    while (peekOp("&")) {
        ++at_;
        parts << textSql(additive());
    }
    return callVal("jet_concat", parts, JetType::Text);
}

Val ExprParser::additive()
{
    Val left = modulo();
    while (peekOp("+") || peekOp("-")) {
        const bool plus = peek()->text == QLatin1String("+");
        ++at_;
        Val right = modulo();
        JetType type = JetType::Unknown;
        // Plain arithmetic needs both types to be known as numbers. In all other cases jet_add()
        // or jet_sub() decides at run time, and the tests below only work out what type the result
        // is known to have.
        if (isNumeric(left.type) && isNumeric(right.type)) {
            left = numberVal(QStringLiteral("(%1 %2 %3)").arg(valueSql(left), plus ? QStringLiteral("+") : QStringLiteral("-"),
                                                              valueSql(right)));
            continue;
        }
        // A date plus or minus a number is a date, the difference of two dates is a number, and +
        // between two texts joins them to a text. Any other pairing stays Unknown.
        if (left.type == JetType::Date && isNumeric(right.type))
            type = JetType::Date;
        else if (plus && right.type == JetType::Date && isNumeric(left.type))
            type = JetType::Date;
        else if (!plus && left.type == JetType::Date && right.type == JetType::Date)
            type = JetType::Number;
        else if (plus && left.type == JetType::Text && right.type == JetType::Text)
            type = JetType::Text;
        left = callVal(plus ? "jet_add" : "jet_sub", {valueSql(left), valueSql(right)}, type);
    }
    return left;
}

Val ExprParser::modulo()
{
    Val left = intDivision();
    // Mod is a word, so it is looked up with peekWord() and not among the operators.
    while (peekWord("MOD")) {
        ++at_;
        Val right = intDivision();
        left = callVal("jet_mod", {valueSql(left), valueSql(right)}, JetType::Number);
    }
    return left;
}

Val ExprParser::intDivision()
{
    Val left = multiplicative();
    while (peekOp("\\")) {
        ++at_;
        Val right = multiplicative();
        left = callVal("jet_idiv", {valueSql(left), valueSql(right)}, JetType::Number);
    }
    return left;
}

Val ExprParser::multiplicative()
{
    Val left = unary();
    while (peekOp("*") || peekOp("/")) {
        const bool times = peek()->text == QLatin1String("*");
        ++at_;
        Val right = unary();
        // Only multiplication is left to SQLite. Division always goes through jet_div(), because
        // SQLite divides two integers to an integer and 1 / 2 would be 0.
        if (times && isNumeric(left.type) && isNumeric(right.type))
            left = numberVal(QStringLiteral("(%1 * %2)").arg(valueSql(left), valueSql(right)));
        else
            left = callVal(times ? "jet_mul" : "jet_div", {valueSql(left), valueSql(right)}, JetType::Number);
    }
    return left;
}

Val ExprParser::unary()
{
    // The sign is taken before power() is reached, so it applies to the result of ^: -2 ^ 2 is the
    // negative of 2 ^ 2.
    if (peekOp("-")) {
        ++at_;
        deeper();
        Val v = unary();
        if (isNumeric(v.type)) {
            Val negative = numberVal(QStringLiteral("(-%1)").arg(valueSql(v)));
            // Keeps -5 a number written in the statement, so a Text field compared with it is
            // refused like one compared with 5.
            negative.literalNumber = v.literalNumber;
            return negative;
        }
        return callVal("jet_neg", {valueSql(v)}, v.type == JetType::Date ? JetType::Date : JetType::Number);
    }
    if (peekOp("+")) {
        ++at_;
        deeper();
        return unary();
    }
    return power();
}

Val ExprParser::power()
{
    Val left = atom();
    // A loop, not recursion, so powers associate to the left: 2 ^ 3 ^ 2 gives jet_pow(jet_pow(2,
    // 3), 2).
    while (peekOp("^")) {
        ++at_;
        bool negative = false;
        // atom() takes no sign, so signs of the exponent are read here. Each minus flips the flag
        // and a plus changes nothing: 2 ^ -1 becomes jet_pow(2, jet_neg(1)), while two minus signs
        // cancel out.
        while (peekOp("-") || peekOp("+")) {
            negative = negative != (peek()->text == QLatin1String("-"));
            ++at_;
        }
        Val right = atom();
        QString exponent = valueSql(right);
        if (negative)
            exponent = QStringLiteral("jet_neg(%1)").arg(exponent);
        left = callVal("jet_pow", {valueSql(left), exponent}, JetType::Number);
    }
    return left;
}

Val ExprParser::atom()
{
    const Node* n = peek();
    if (!n)
        fail();
    switch (n->kind) {
    case Kind::Number: {
        ++at_;
        Val v = numberVal(n->text);
        // Marks the value as written in the statement, which the check on Text fields in
        // comparison() asks for.
        v.literalNumber = true;
        return v;
    }
    case Kind::String: {
        ++at_;
        Val v;
        // An explicit COLLATE on a literal outranks the collation of the column it is compared
        // with, so such a comparison follows JETTEXT whatever the table declares.
        v.sql = n->text + kCollate;
        v.type = JetType::Text;
        return v;
    }
    case Kind::JetString: {
        ++at_;
        Val v;
        v.sql = quoteString(n->text) + kCollate;
        v.type = JetType::Text;
        return v;
    }
    case Kind::Date: {
        ++at_;
        const auto serial = detail::parseDateLiteral(n->text);
        if (!serial)
            syntaxError(QStringLiteral("Syntax error in date in query expression '%1'.").arg(text()));
        Val v;
        // Seventeen digits, as in passThrough(), so the value is read back unchanged.
        v.sql = QString::number(*serial, 'g', 17);
        v.type = JetType::Date;
        return v;
    }
    case Kind::Param: {
        ++at_;
        return tr_.param(*n);
    }
    case Kind::Group: {
        ++at_;
        return group(*n);
    }
    case Kind::Name: return columnRef();
    case Kind::Word: {
        const QString upper = n->text.toUpper();
        if (upper == QLatin1String("NULL")) {
            ++at_;
            Val v;
            v.sql = QStringLiteral("NULL");
            v.type = JetType::Null;
            return v;
        }
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            // Followed by a point or a parenthesis the word is not the constant but a table name
            // or a call, which the code below deals with.
            if (!(peek(1) && (isOp(*peek(1), ".") || peek(1)->kind == Kind::Group))) {
                ++at_;
                // Jet's True is -1, and it counts as a written number.
                Val v = numberVal(upper == QLatin1String("TRUE") ? QStringLiteral("-1") : QStringLiteral("0"));
                v.literalNumber = true;
                return v;
            }
        }
        if (upper == QLatin1String("EXISTS")) {
            const Node* g = peek(1);
            if (!g || g->kind != Kind::Group)
                fail();
            at_ += 2;
            // The tree is const here while statement() takes nodes it may change, so the subquery
            // works on a copy. The same is done in group() and inList().
            std::vector<Node> children = g->children;
            return condVal(QStringLiteral("(EXISTS (%1))").arg(tr_.subquery(children, scope_)));
        }
        // A name with a parenthesis behind it is a call. Left, Right and Asc are reserved but
        // known as functions, so they pass; other reserved words do not. An unknown name also goes
        // to call(), which reports it as undefined.
        if (peek(1) && peek(1)->kind == Kind::Group && (!isReserved(*n) || functionArity().contains(upper))) {
            const Node* g = peek(1);
            at_ += 2;
            return call(*n, *g);
        }
        if (isReserved(*n))
            fail();
        return columnRef();
    }
    default: fail();
    }
}

Val ExprParser::columnRef()
{
    const Node* first = peek();
    // atom() has checked the first token, so it is stepped over at once. A point must then be
    // followed by a name; a reserved word is accepted there because the point leaves no doubt.
    ++at_;
    if (peekOp(".")) {
        const Node* second = peek(1);
        if (!second || (second->kind != Kind::Name && second->kind != Kind::Word))
            fail();
        at_ += 2;
        return tr_.column(first->text, second->text, scope_);
    }
    return tr_.column(QString(), first->text, scope_);
}

Val ExprParser::group(const Node& g)
{
    if (!g.closed)
        syntaxError(QStringLiteral("Syntax error (missing operator) in query expression '%1'.").arg(text()));
    const size_t head = nextSolid(g.children, 0);
    if (head < g.children.size() && isWord(g.children[head], "SELECT")) {
        std::vector<Node> children = g.children;
        // The type of a subquery used as a value stays Unknown, so operators on it go through the
        // jet_ functions.
        Val v;
        v.sql = QStringLiteral("(%1)").arg(tr_.subquery(children, scope_));
        return v;
    }
    // The inner parser starts from the current nesting and restores it when done. What it found
    // out about the value, such as its type or being a condition, is kept.
    Val v = ExprParser(tr_, scope_, g.children, 0, g.children.size()).parse();
    v.sql = QStringLiteral("(%1)").arg(v.sql);
    v.parts.clear();
    // A column in parentheses is an expression: shown without an alias it is named Expr and a
    // number, not after the column.
    v.column = false;
    return v;
}

QString ExprParser::inList(const Node& g)
{
    const size_t head = nextSolid(g.children, 0);
    std::vector<Node> children = g.children;
    if (head < children.size() && isWord(children[head], "SELECT"))
        return QStringLiteral("(%1)").arg(tr_.subquery(children, scope_));
    QStringList values;
    size_t start = 0;
    for (size_t i = 0; i <= children.size(); ++i)
        if (i == children.size() || children[i].kind == Kind::Comma) {
            // Each value has a parser of its own, so an empty list or an empty place in it is
            // refused. Conditions are converted, because the left side is compared in Jet's values
            // as well.
            values << valueSql(ExprParser(tr_, scope_, children, start, i).parse());
            start = i + 1;
        }
    return QStringLiteral("(%1)").arg(values.join(QStringLiteral(", ")));
}

namespace {

[[noreturn]] void undefinedFunction(const QString& name)
{
    throw vb::RuntimeError(QStringLiteral("DAO.Database"), jet::UndefinedFunction,
                           QStringLiteral("Undefined function '%1' in expression.").arg(name));
}

}  // namespace

Val ExprParser::call(const Node& word, const Node& g)
{
    QString upper = word.text.toUpper();
    const bool dollar = upper.endsWith(QLatin1Char('$'));
    if (dollar)
        upper.chop(1);
    // The name is checked before the arguments are parsed, so a misspelt function is reported as
    // such even if its arguments contain errors too.
    const auto arity = functionArity().constFind(upper);
    if (arity == functionArity().cend() || (dollar && !hasDollarForm(upper)))
        undefinedFunction(word.text);
    if (!g.closed)
        fail();

    // Count(*) is the one call with a star.
    const size_t head = nextSolid(g.children, 0);
    // The star is no expression and would fail in the argument loop, so this form is answered
    // first.
    if (upper == QLatin1String("COUNT") && head < g.children.size() && isOp(g.children[head], "*") &&
        nextSolid(g.children, head + 1) >= g.children.size()) {
        tr_.sawAggregate = true;
        return numberVal(QStringLiteral("count(*)"));
    }
    const bool aggregate = isAggregate(upper);
    if (aggregate) {
        // Raised only while the arguments are parsed, so the columns in them are not recorded as
        // free.
        tr_.sawAggregate = true;
        ++tr_.aggregateDepth;
    }

    std::vector<Val> a;
    // Without this test, Now() would run the loop once for an empty argument and fail instead of
    // having none.
    if (head < g.children.size()) {
        size_t start = 0;
        for (size_t i = 0; i <= g.children.size(); ++i)
            if (i == g.children.size() || g.children[i].kind == Kind::Comma) {
                // SELECT accepts these two words, but inside an aggregate they are refused.
                if (isAggregate(upper) && nextSolid(g.children, start) < i &&
                    (isWord(g.children[nextSolid(g.children, start)], "DISTINCT") ||
                     isWord(g.children[nextSolid(g.children, start)], "ALL")))
                    fail();
                a.push_back(ExprParser(tr_, scope_, g.children, start, i).parse());
                start = i + 1;
            }
    }
    if (aggregate)
        --tr_.aggregateDepth;
    // The branches below read a[0], a[1] and a[2] without further checks and rely on this test and
    // the table of limits.
    if (static_cast<int>(a.size()) < arity->minArgs || static_cast<int>(a.size()) > arity->maxArgs)
        syntaxError(QStringLiteral("Wrong number of arguments used with function in query expression '%1'.").arg(text()));

    // The "$" forms refuse Null.
    auto text = [&](size_t i) {
        // Wraps the argument so that a Null reaches jet_notnull() first; the form without the sign
        // hands Null on. The lambda hides the member function text() from here to the end of the
        // function.
        const QString s = textSql(a[i]);
        return dollar ? QStringLiteral("jet_notnull(%1)").arg(s) : s;
    };
    auto value = [&](size_t i) { return valueSql(a[i]); };
    auto values = [&]() {
        QStringList out;
        for (const Val& v : a)
            out << valueSql(v);
        return out;
    };
    const JetType textType = JetType::Text;

    if (upper == QLatin1String("UCASE")) return callVal("jet_ucase", {text(0)}, textType);
    if (upper == QLatin1String("LCASE")) return callVal("jet_lcase", {text(0)}, textType);
    if (upper == QLatin1String("TRIM")) return callVal("trim", {text(0), QStringLiteral("' '")}, textType);
    if (upper == QLatin1String("LTRIM")) return callVal("ltrim", {text(0), QStringLiteral("' '")}, textType);
    if (upper == QLatin1String("RTRIM")) return callVal("rtrim", {text(0), QStringLiteral("' '")}, textType);
    if (upper == QLatin1String("LEFT")) return callVal("jet_left", {text(0), value(1)}, textType);
    if (upper == QLatin1String("RIGHT")) return callVal("jet_right", {text(0), value(1)}, textType);
    if (upper == QLatin1String("MID"))
        return callVal("jet_mid", a.size() > 2 ? QStringList{text(0), value(1), value(2)} : QStringList{text(0), value(1)}, textType);
    if (upper == QLatin1String("LEN")) return callVal("length", {text(0)}, JetType::Number);
    if (upper == QLatin1String("INSTR")) {
        QStringList args;
        // With two arguments both are texts. With three or four the first is the starting position
        // and a fourth the kind of comparison, so those two go in as values and the others as
        // texts.
        for (size_t i = 0; i < a.size(); ++i)
            args << ((a.size() >= 3 && i == 0) || i == 3 ? value(i) : text(i));
        return callVal("jet_instr", args, JetType::Number);
    }
    if (upper == QLatin1String("IIF")) {
        // Only the branch taken is evaluated, so IIf(x = 0, 0, 1 / x) never divides by zero.
        Val v;
        const JetType t = a[1].type == a[2].type                                             ? a[1].type
                          : a[1].type == JetType::Null                                       ? a[2].type
                          : a[2].type == JetType::Null                                       ? a[1].type
                                                                                             : JetType::Unknown;
        // The condition stands bare, as CASE only tests it for truth, while the branches are
        // converted to Jet's values. The result's type is known if both branches agree or one of
        // them is Null.
        v.sql = QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(a[0].sql, value(1), value(2));
        // Names the collation for the CASE as a whole, also when the type is Unknown, since the
        // value may turn out to be text.
        if (t == JetType::Text || t == JetType::Unknown)
            v.sql += kCollate;
        v.type = t;
        return v;
    }
    if (upper == QLatin1String("NZ")) {
        Val v = callVal("jet_nz", values(), JetType::Unknown);
        // With one argument the type is that of the argument, or text for a Null. With two it is
        // known if both agree or the first is Null, where the second is what comes out.
        if (a.size() == 1)
            v.type = a[0].type == JetType::Null ? JetType::Text : a[0].type;
        else
            v.type = a[0].type == a[1].type ? a[0].type : a[0].type == JetType::Null ? a[1].type : JetType::Unknown;
        if (v.type == JetType::Text || v.type == JetType::Unknown)
            v.sql += kCollate;
        return v;
    }
    if (upper == QLatin1String("ISNULL")) return condVal(QStringLiteral("(%1 IS NULL)").arg(value(0)));
    if (upper == QLatin1String("VAL")) return callVal("jet_val", {text(0)}, JetType::Number);
    if (upper == QLatin1String("CSTR")) return callVal("jet_cstr", {textSql(a[0])}, textType);
    if (upper == QLatin1String("STR")) return callVal("jet_str", {text(0)}, textType);
    struct Conversion {
        const char* name;
        const char* code;
        JetType type;
    };
    // The letter tells jet_conv() which conversion to do, and the third member is the type the
    // parser may count on afterwards. CDate and CVDate are the same conversion.
    static const Conversion conversions[] = {
        {"CLNG", "L", JetType::Number}, {"CINT", "I", JetType::Number},  {"CBYTE", "B", JetType::Number},
        {"CDBL", "D", JetType::Number}, {"CSNG", "S", JetType::Number},  {"CCUR", "C", JetType::Number},
        {"CBOOL", "O", JetType::Bool},  {"CDATE", "T", JetType::Date},   {"CVDATE", "T", JetType::Date},
        {"DATEVALUE", "V", JetType::Date},
    };
    for (const Conversion& c : conversions)
        if (upper == QLatin1String(c.name))
            return callVal("jet_conv", {QStringLiteral("'%1'").arg(QLatin1String(c.code)), value(0)}, c.type);
    if (upper == QLatin1String("INT") || upper == QLatin1String("FIX")) {
        Val v = callVal(upper == QLatin1String("INT") ? "jet_int" : "jet_fix", {value(0)}, JetType::Number);
        // Cutting the time off a date leaves a date, so the result is still printed and compared
        // as one.
        if (a[0].type == JetType::Date)
            v.type = JetType::Date;
        return v;
    }
    if (upper == QLatin1String("FORMAT")) {
        const QString picture = a.size() > 1 ? value(1) : QStringLiteral("NULL");
        // The type has to be settled here: in the SQL a date is an ordinary number, and the
        // function called could not tell the two apart. Without a picture NULL is passed in its
        // place.
        if (a[0].type == JetType::Date)
            return callVal(dollar ? "jet_formatdate_s" : "jet_formatdate", {value(0), picture}, textType);
        return callVal(dollar ? "jet_format_s" : "jet_format", {value(0), picture}, textType);
    }
    if (upper == QLatin1String("DATEADD")) return callVal("jet_dateadd", {value(0), value(1), value(2)}, JetType::Date);
    if (upper == QLatin1String("DATEDIFF")) return callVal("jet_datediff", values(), JetType::Number);
    if (upper == QLatin1String("DATEPART")) return callVal("jet_datepart", values(), JetType::Number);
    if (upper == QLatin1String("DATESERIAL")) return callVal("jet_dateserial", values(), JetType::Date);
    if (upper == QLatin1String("TIMESERIAL")) return callVal("jet_timeserial", values(), JetType::Date);
    if (upper == QLatin1String("YEAR") || upper == QLatin1String("MONTH") || upper == QLatin1String("DAY") ||
        upper == QLatin1String("HOUR") || upper == QLatin1String("MINUTE") || upper == QLatin1String("SECOND"))
        return callVal("jet_datepart", {QStringLiteral("'%1'").arg(upper), value(0)}, JetType::Number);
    // The first day of the week defaults to 1 if it is not given.
    if (upper == QLatin1String("WEEKDAY"))
        return callVal("jet_datepart", {QStringLiteral("'w'"), value(0), a.size() > 1 ? value(1) : QStringLiteral("1")},
                       JetType::Number);
    if (upper == QLatin1String("NOW")) return callVal("jet_now", {}, JetType::Date);
    if (upper == QLatin1String("DATE"))
        return dollar ? callVal("jet_formatdate", {QStringLiteral("jet_now()"), QStringLiteral("'mm-dd-yyyy'")}, textType)
                      : callVal("jet_date", {}, JetType::Date);
    if (upper == QLatin1String("TIME"))
        return dollar ? callVal("jet_formatdate", {QStringLiteral("jet_now()"), QStringLiteral("'hh:nn:ss'")}, textType)
                      : callVal("jet_time", {}, JetType::Date);
    if (upper == QLatin1String("COUNT")) return numberVal(QStringLiteral("count(%1)").arg(value(0)));
    if (upper == QLatin1String("SUM")) return callVal("jet_sum", {value(0)}, JetType::Number);
    if (upper == QLatin1String("AVG")) return callVal("jet_avg", {value(0)}, JetType::Number);
    if (upper == QLatin1String("MIN") || upper == QLatin1String("MAX") || upper == QLatin1String("FIRST") ||
        upper == QLatin1String("LAST")) {
        Val v;
        v.sql = QStringLiteral("%1(%2)").arg(upper == QLatin1String("MIN")   ? QStringLiteral("min")
                                             : upper == QLatin1String("MAX") ? QStringLiteral("max")
                                             : upper == QLatin1String("FIRST") ? QStringLiteral("jet_first")
                                                                               : QStringLiteral("jet_last"),
                                             a[0].sql);
        // These four give back one of the values they read, so the type carries over: the largest
        // of some dates is a date.
        v.type = a[0].type;
        v.cond = a[0].cond;
        return v;
    }
    if (upper == QLatin1String("ABS") || upper == QLatin1String("SGN") || upper == QLatin1String("SQR") ||
        upper == QLatin1String("LOG") || upper == QLatin1String("EXP"))
        return callVal("jet_math", {QStringLiteral("'%1'").arg(upper), value(0)}, JetType::Number);
    if (upper == QLatin1String("ROUND"))
        return callVal("jet_round", {value(0), a.size() > 1 ? value(1) : QStringLiteral("0")}, JetType::Number);
    if (upper == QLatin1String("HEX")) return callVal(dollar ? "jet_hex_s" : "jet_hex", {value(0)}, textType);
    if (upper == QLatin1String("SPACE")) return callVal("jet_space", {value(0)}, textType);
    if (upper == QLatin1String("CHR")) return callVal("jet_chr", {value(0)}, textType);
    if (upper == QLatin1String("ASC")) return callVal("jet_asc", {text(0)}, JetType::Number);
    if (upper == QLatin1String("ISNUMERIC")) return callVal("jet_isnumeric", {value(0)}, JetType::Number);
    if (upper == QLatin1String("ISDATE")) return callVal("jet_isdate", {value(0)}, JetType::Number);
    // Reached only when a name is in the table of limits but has no branch above.
    undefinedFunction(word.text);
}


}  // namespace

QString translateJetSql(const QString& jetSql)
{
    // With no options there is no catalog and no list of parameters, so the types of columns and
    // parameters stay Unknown and more of the work is left to the jet_ functions.
    return Translator().run(jetSql).sql;
}

bool isDateLiteral(const QString& inside)
{
    // A # inside would end the literal early, so such a text is refused before it is parsed.
    return !inside.contains(QLatin1Char('#')) && detail::parseDateLiteral(inside).has_value();
}

namespace detail {

JetTranslation translate(const QString& jetSql, const JetOptions& options)
{
    return Translator(options).run(jetSql);
}

namespace {

[[noreturn]] void ddlError(long number)
{
    // Two messages for two numbers: any number other than CreateTableSyntax gets the text about
    // the field definition.
    throw vb::RuntimeError(QStringLiteral("DAO.Database"), number,
                           number == jet::CreateTableSyntax ? QStringLiteral("Syntax error in CREATE TABLE statement.")
                                                            : QStringLiteral("Syntax error in field definition."));
}

bool isNameNode(const Node& n)
{
    // A keyword can serve as a name only in brackets, where it arrives as a Name.
    return n.kind == Kind::Name || (n.kind == Kind::Word && !isReserved(n));
}

std::vector<const Node*> solidNodes(const std::vector<Node>& nodes, size_t from, size_t to)
{
    // The pointers refer to the nodes passed in, which must outlive the result and stay unchanged.
    std::vector<const Node*> out;
    for (size_t i = from; i < to && i < nodes.size(); ++i)
        if (nodes[i].kind != Kind::Space)
            out.push_back(&nodes[i]);
    return out;
}

// Jet's names of the field types in DDL.
std::optional<Field> fieldOfType(const QString& typeName)
{
    // Mind the integer names: INTEGER and INT mean dbLong here, and the type called dbInteger is
    // reached through SHORT, SMALLINT or INTEGER2.
    static const QHash<QString, int> types = {
        {QStringLiteral("TEXT"), dbText},       {QStringLiteral("CHAR"), dbText},          {QStringLiteral("VARCHAR"), dbText},
        {QStringLiteral("CHARACTER"), dbText},  {QStringLiteral("STRING"), dbText},        {QStringLiteral("ALPHANUMERIC"), dbText},
        {QStringLiteral("MEMO"), dbMemo},       {QStringLiteral("LONGTEXT"), dbMemo},      {QStringLiteral("LONGCHAR"), dbMemo},
        {QStringLiteral("NOTE"), dbMemo},       {QStringLiteral("LONG"), dbLong},          {QStringLiteral("INT"), dbLong},
        {QStringLiteral("INTEGER"), dbLong},    {QStringLiteral("INTEGER4"), dbLong},      {QStringLiteral("SHORT"), dbInteger},
        {QStringLiteral("SMALLINT"), dbInteger}, {QStringLiteral("INTEGER2"), dbInteger},  {QStringLiteral("BYTE"), dbByte},
        {QStringLiteral("TINYINT"), dbByte},    {QStringLiteral("INTEGER1"), dbByte},      {QStringLiteral("SINGLE"), dbSingle},
        {QStringLiteral("REAL"), dbSingle},     {QStringLiteral("FLOAT4"), dbSingle},      {QStringLiteral("IEEESINGLE"), dbSingle},
        {QStringLiteral("DOUBLE"), dbDouble},   {QStringLiteral("FLOAT"), dbDouble},       {QStringLiteral("FLOAT8"), dbDouble},
        {QStringLiteral("NUMBER"), dbDouble},   {QStringLiteral("NUMERIC"), dbDouble},     {QStringLiteral("IEEEDOUBLE"), dbDouble},
        {QStringLiteral("CURRENCY"), dbCurrency}, {QStringLiteral("MONEY"), dbCurrency},   {QStringLiteral("DATETIME"), dbDate},
        {QStringLiteral("DATE"), dbDate},       {QStringLiteral("TIME"), dbDate},          {QStringLiteral("TIMESTAMP"), dbDate},
        {QStringLiteral("BIT"), dbBoolean},     {QStringLiteral("YESNO"), dbBoolean},      {QStringLiteral("LOGICAL"), dbBoolean},
        {QStringLiteral("LOGICAL1"), dbBoolean}, {QStringLiteral("BOOLEAN"), dbBoolean},   {QStringLiteral("COUNTER"), dbLong},
        {QStringLiteral("AUTOINCREMENT"), dbLong}, {QStringLiteral("IDENTITY"), dbLong},
    };
    const QString upper = typeName.toUpper();
    const auto it = types.constFind(upper);
    if (it == types.cend())
        return std::nullopt;
    Field f;
    f.type = *it;
    // The three names of the counting type are plain dbLong in the table above and differ by this
    // attribute alone.
    if (upper == QLatin1String("COUNTER") || upper == QLatin1String("AUTOINCREMENT") || upper == QLatin1String("IDENTITY"))
        f.attributes = dbAutoIncrField;
    if (f.type == dbText)
        f.size = 255;
    return f;
}

QStringList nameList(const Node& group)
{
    QStringList names;
    size_t start = 0;
    for (size_t i = 0; i <= group.children.size(); ++i)
        if (i == group.children.size() || group.children[i].kind == Kind::Comma) {
            // Exactly one name per place, so an empty list, a doubled comma or a name with a
            // direction behind it is a syntax error.
            const auto s = solidNodes(group.children, start, i);
            if (s.size() != 1 || !isNameNode(*s[0]))
                ddlError(jet::CreateTableSyntax);
            names << s[0]->text;
            start = i + 1;
        }
    return names;
}

// One field: name, type, an optional (size) or (seed, increment), then NOT NULL, NULL, PRIMARY KEY,
// UNIQUE, each perhaps after CONSTRAINT name.
Field fieldDefinition(const std::vector<const Node*>& s, QStringList& keyedAlone)
{
    // Expects the tokens of one field without blanks. The type must be an unbracketed word; the
    // name may be either.
    if (s.size() < 2 || !isNameNode(*s[0]) || s[1]->kind != Kind::Word)
        ddlError(jet::FieldDefinitionSyntax);
    std::optional<Field> f = fieldOfType(s[1]->text);
    if (!f)
        ddlError(jet::FieldDefinitionSyntax);
    f->name = s[0]->text;
    size_t k = 2;
    if (k < s.size() && s[k]->kind == Kind::Group) {
        // The parentheses are read for text fields alone, where they must hold one number from 1
        // to 255. For other types, as in COUNTER (1, 1), they are skipped unread.
        if (f->type == dbText) {
            const auto size = solidNodes(s[k]->children, 0, s[k]->children.size());
            if (size.size() != 1 || size[0]->kind != Kind::Number || size[0]->text.toInt() < 1 || size[0]->text.toInt() > 255)
                ddlError(jet::FieldDefinitionSyntax);
            f->size = size[0]->text.toInt();
        }
        ++k;
    }
    for (; k < s.size(); ++k) {
        if (isWord(*s[k], "CONSTRAINT") && k + 1 < s.size() && isNameNode(*s[k + 1])) {
            // The name of the constraint is stepped over and not kept. The two-word forms below
            // work the same way: the branch skips the second word and the loop the first.
            ++k;
        } else if (isWord(*s[k], "NOT") && k + 1 < s.size() && isWord(*s[k + 1], "NULL")) {
            f->required = true;
            ++k;
        } else if (isWord(*s[k], "NULL")) {
        } else if (isWord(*s[k], "PRIMARY") && k + 1 < s.size() && isWord(*s[k + 1], "KEY")) {
            f->required = true;
            // Fields that are a key by themselves are collected by name, and the caller turns each
            // into a key of one column.
            keyedAlone << f->name;
            ++k;
        } else if (isWord(*s[k], "UNIQUE")) {
            keyedAlone << f->name;
        } else {
            ddlError(jet::FieldDefinitionSyntax);
        }
    }
    return *f;
}

}  // namespace

std::optional<JetDdl> parseDdl(const QString& jetSql)
{
    // Nothing as a result means that this is not a statement handled here, so it can be passed on
    // as SQL. Once it is recognised as CREATE TABLE, a mistake in it raises an error instead.
    std::vector<Node> flat = Tokenizer(jetSql).run();
    size_t i = 0;
    std::vector<Node> tree = buildTree(flat, i, nullptr);
    while (!tree.empty() && (tree.back().kind == Kind::Space || tree.back().kind == Kind::Semicolon))
        tree.pop_back();
    const auto s = solidNodes(tree, 0, tree.size());
    if (s.size() < 3 || !isWord(*s[1], "TABLE") || !(isWord(*s[0], "CREATE") || isWord(*s[0], "ALTER")))
        return std::nullopt;
    JetDdl ddl;
    if (!isNameNode(*s[2]))
        ddlError(jet::CreateTableSyntax);
    ddl.table = s[2]->text;
    if (isWord(*s[0], "ALTER")) {
        // ALTER TABLE t ADD [COLUMN] field: other changes go to SQLite as written.
        if (s.size() < 4 || !isWord(*s[3], "ADD"))
            return std::nullopt;
        size_t k = 4;
        if (k < s.size() && isWord(*s[k], "COLUMN"))
            ++k;
        // Adding a key instead of a field is one of the changes not handled here.
        if (k < s.size() && (isWord(*s[k], "CONSTRAINT") || isWord(*s[k], "PRIMARY") || isWord(*s[k], "UNIQUE")))
            return std::nullopt;
        ddl.kind = JetDdl::AddField;
        QStringList keyed;
        // If nothing follows ADD the list is empty, and fieldDefinition() refuses it.
        ddl.fields.push_back(fieldDefinition(std::vector<const Node*>(s.begin() + static_cast<std::ptrdiff_t>(k), s.end()), keyed));
        for (const QString& name : keyed)
            ddl.uniqueKeys.push_back({name});
        return ddl;
    }
    // CREATE, TABLE, the name and one closed group, with nothing behind it.
    if (s.size() != 4 || s[3]->kind != Kind::Group || !s[3]->closed)
        ddlError(jet::CreateTableSyntax);
    const std::vector<Node>& defs = s[3]->children;
    size_t start = 0;
    // Runs one step past the end so that the last definition, which has no comma behind it, is
    // handled as well.
    for (size_t k = 0; k <= defs.size(); ++k) {
        if (k < defs.size() && defs[k].kind != Kind::Comma)
            continue;
        auto part = solidNodes(defs, start, k);
        start = k + 1;
        // Covers an empty pair of parentheses, a doubled comma and a comma before the closing
        // parenthesis.
        if (part.empty())
            ddlError(jet::CreateTableSyntax);
        // Where the key words start: 0, or 2 behind CONSTRAINT and its name. A value above 0 also
        // tells that a key must follow, since a named constraint cannot introduce a field.
        size_t at = 0;
        if (isWord(*part[0], "CONSTRAINT")) {
            if (part.size() < 3 || !isNameNode(*part[1]))
                ddlError(jet::CreateTableSyntax);
            at = 2;
        }
        // A key over fields: PRIMARY KEY (a, b) or UNIQUE (a, b).
        const bool primary = at + 2 < part.size() && isWord(*part[at], "PRIMARY") && isWord(*part[at + 1], "KEY");
        const bool unique = at + 1 < part.size() && isWord(*part[at], "UNIQUE");
        if (primary || unique || at > 0) {
            // The position of the list of fields, two words behind PRIMARY KEY or one behind
            // UNIQUE. It must be the last token and a group.
            const size_t list = at + (primary ? 2 : 1);
            if (!(primary || unique) || list + 1 != part.size() || part[list]->kind != Kind::Group)
                ddlError(jet::CreateTableSyntax);
            ddl.uniqueKeys.push_back(nameList(*part[list]));
            // The primary key is stored among the unique keys and marked by its position. With
            // UNIQUE (a), PRIMARY KEY (a, b) the list has two entries and this is 1.
            if (primary)
                ddl.primaryKey = ddl.uniqueKeys.size() - 1;
            continue;
        }
        QStringList keyed;
        ddl.fields.push_back(fieldDefinition(part, keyed));
        for (const QString& name : keyed)
            ddl.uniqueKeys.push_back({name});
    }
    return ddl;
}

}  // namespace detail

QString passwordOf(const QString& connect)
{
    // The parts are views into connect and copy nothing; only the value returned is a string of
    // its own.
    const auto parts = QStringView(connect).split(QLatin1Char(';'));
    for (const QStringView part : parts) {
        const QStringView item = part.trimmed();
        // Four is the length of PWD= in front of the value. The first such entry counts, its value
        // ends at the next semicolon, and blanks around the entry are dropped.
        if (item.startsWith(QLatin1String("PWD="), Qt::CaseInsensitive))
            return item.mid(4).toString();
    }
    // An absent entry and an empty value look the same to the caller.
    return {};
}

}  // namespace dao
