// The functions Jet SQL calls, registered on every connection under the names the translator writes.
#include "platform/dao/connection.h"
#include "platform/dao/jet_text.h"
#include "platform/vb/variant.h"

#include <cmath>
#include <string_view>

namespace dao::detail {

namespace {

using Args = sqlite3_value**;

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string_view utf8Of(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// A value as Jet turns it into text: a Double as VB writes it.
QString textOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return vb::Variant(sqlite3_value_double(v)).toText();
    const std::string_view s = utf8Of(v);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

int intArg(sqlite3_value* v)
{
    if (isNull(v))
        vb::raise(vb::err::InvalidUseOfNull, QStringLiteral("DAO.Database"));
    return vb::CLng(sqlite3_value_double(v));
}

QDateTime dateOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return dateTimeFromSerial(sqlite3_value_double(v));
    default: {
        const auto serial = parseDateLiteral(textOf(v));
        if (!serial)
            vb::raise(vb::err::TypeMismatch, QStringLiteral("DAO.Database"));
        return dateTimeFromSerial(*serial);
    }
    }
}

QString folded(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        c = QChar(static_cast<char16_t>(foldCase(c.unicode())));
    return out;
}

// ---- the functions ----

void jetLikeFn(sqlite3_context* ctx, int, Args argv)
{
    // SQLite calls like(pattern, text) for "text LIKE pattern".
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, jetLike(utf8Of(argv[1]), utf8Of(argv[0])) ? 1 : 0);
}

void ucaseFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::UCase(textOf(argv[0])));
}

void lcaseFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::LCase(textOf(argv[0])));
}

void leftFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Left(textOf(argv[0]), intArg(argv[1])));
}

void rightFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Right(textOf(argv[0]), intArg(argv[1])));
}

void midFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Mid(textOf(argv[0]), intArg(argv[1]), argc > 2 ? intArg(argv[2]) : -1));
}

// InStr([start,] text, sought): compares as Jet compares text, without regard to case.
void instrFn(sqlite3_context* ctx, int argc, Args argv)
{
    const int first = argc == 3 ? 1 : 0;
    if (isNull(argv[first]) || isNull(argv[first + 1]) || (argc == 3 && isNull(argv[0])))
        return sqlite3_result_null(ctx);
    const int start = argc == 3 ? intArg(argv[0]) : 1;
    if (start < 1)
        vb::raise(vb::err::InvalidProcedureCall, QStringLiteral("DAO.Database"));
    const QString text = folded(textOf(argv[first]));
    const QString sought = folded(textOf(argv[first + 1]));
    if (start > text.size())
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, text.indexOf(sought, start - 1) + 1);
}

void iifFn(sqlite3_context* ctx, int, Args argv)
{
    bool condition = false;
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER: condition = sqlite3_value_int64(argv[0]) != 0; break;
    case SQLITE_FLOAT: condition = sqlite3_value_double(argv[0]) != 0; break;
    case SQLITE_NULL: break;
    default: vb::raise(vb::err::TypeMismatch, QStringLiteral("DAO.Database"));
    }
    sqlite3_result_value(ctx, argv[condition ? 1 : 2]);
}

void nzFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (!isNull(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1)
        return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void valFn(sqlite3_context* ctx, int, Args argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    default: sqlite3_result_double(ctx, vb::Val(textOf(argv[0])));
    }
}

void cstrFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]));
}

void formatFn(sqlite3_context* ctx, int argc, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString picture = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return resultText(ctx, vb::Format(sqlite3_value_double(argv[0]), picture));
    default: resultText(ctx, vb::Format(vb::Variant(textOf(argv[0])), picture));
    }
}

void nowFn(sqlite3_context* ctx, int, Args)
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));  // Jet keeps whole seconds
    sqlite3_result_double(ctx, serialFromDateTime(now));
}

void dateFn(sqlite3_context* ctx, int, Args)
{
    sqlite3_result_double(ctx, serialFromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

template <int (QDate::*part)() const>
void datePartFn(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, (dateOf(argv[0]).date().*part)());
}

// Jet's "&": Null only when every part is Null.
void concatFn(sqlite3_context* ctx, int argc, Args argv)
{
    QString out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            continue;
        any = true;
        out += textOf(argv[i]);
    }
    if (!any)
        return sqlite3_result_null(ctx);
    resultText(ctx, out);
}

int collate(void*, int n1, const void* s1, int n2, const void* s2)
{
    return compareText(std::string_view(static_cast<const char*>(s1), static_cast<size_t>(n1)),
                       std::string_view(static_cast<const char*>(s2), static_cast<size_t>(n2)));
}

// No exception may cross SQLite; a runtime error is kept for the statement to raise.
template <void (*F)(sqlite3_context*, int, Args)>
void guarded(sqlite3_context* ctx, int argc, Args argv)
{
    try {
        F(ctx, argc, argv);
    } catch (const vb::RuntimeError& e) {
        static_cast<ConnectionState*>(sqlite3_user_data(ctx))->functionError = e;
        sqlite3_result_error(ctx, e.description().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

struct Function {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, Args);
    bool deterministic = true;
};

}  // namespace

void registerJetFunctions(sqlite3* db, ConnectionState* state)
{
    static const Function functions[] = {
        {"like", 2, guarded<jetLikeFn>},
        {"jet_ucase", 1, guarded<ucaseFn>},
        {"jet_lcase", 1, guarded<lcaseFn>},
        {"jet_left", 2, guarded<leftFn>},
        {"jet_right", 2, guarded<rightFn>},
        {"jet_mid", 2, guarded<midFn>},
        {"jet_mid", 3, guarded<midFn>},
        {"jet_instr", 2, guarded<instrFn>},
        {"jet_instr", 3, guarded<instrFn>},
        {"jet_iif", 3, guarded<iifFn>},
        {"jet_nz", 1, guarded<nzFn>},
        {"jet_nz", 2, guarded<nzFn>},
        {"jet_val", 1, guarded<valFn>},
        {"jet_cstr", 1, guarded<cstrFn>},
        {"jet_format", 1, guarded<formatFn>},
        {"jet_format", 2, guarded<formatFn>},
        {"jet_now", 0, guarded<nowFn>, false},
        {"jet_date", 0, guarded<dateFn>, false},
        {"jet_year", 1, guarded<datePartFn<&QDate::year>>},
        {"jet_month", 1, guarded<datePartFn<&QDate::month>>},
        {"jet_day", 1, guarded<datePartFn<&QDate::day>>},
        {"jet_concat", -1, guarded<concatFn>},
    };
    sqlite3_create_collation_v2(db, "JETTEXT", SQLITE_UTF8, nullptr, collate, nullptr);
    for (const Function& f : functions)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   state, f.fn, nullptr, nullptr, nullptr);
}

}  // namespace dao::detail
