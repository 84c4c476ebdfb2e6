#include "platform/vb/variant.h"

#include <gtest/gtest.h>

using vb::Variant;

namespace {

enum class Conv { Text, Int, Long, Byte, Double, Bool, Date, TextOrEmpty };

// Each conversion's result as text, so one table holds them all.
QString convert(const Variant& v, Conv c)
{
    switch (c) {
    case Conv::Text: return v.toText();
    case Conv::Int: return QString::number(v.toInt());
    case Conv::Long: return QString::number(v.toLong());
    case Conv::Byte: return QString::number(v.toByte());
    case Conv::Double: return QString::number(v.toDouble(), 'g', 17);
    case Conv::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Conv::Date: return v.toDate().toString(Qt::ISODate);
    case Conv::TextOrEmpty: return v.textOrEmpty();
    }
    return {};
}

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

TEST(VbVariant, KeepsTheTypeItWasMadeFrom)
{
    struct Case {
        const char* name;
        Variant v;
        vb::VarType type;
    } cases[] = {
        {"default", Variant(), vb::VarType::Empty},
        {"null", Variant::null(), vb::VarType::Null},
        {"text", Variant("a"), vb::VarType::String},
        {"integer", Variant(int16_t{1}), vb::VarType::Integer},
        {"long", Variant(int32_t{1}), vb::VarType::Long},
        {"byte", Variant(uint8_t{1}), vb::VarType::Byte},
        {"double", Variant(1.5), vb::VarType::Double},
        {"boolean", Variant(true), vb::VarType::Boolean},
        {"date", Variant(at(2024, 1, 5)), vb::VarType::Date},
        {"invalid date", Variant(QDateTime()), vb::VarType::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.type(), c.type);
        EXPECT_EQ(c.v.isEmpty(), c.type == vb::VarType::Empty);
        EXPECT_EQ(c.v.isNull(), c.type == vb::VarType::Null);
    }
}

TEST(VbVariant, ConvertsAsVbDoes)
{
    struct Case {
        Variant v;
        Conv conv;
        QString expected;
    } cases[] = {
        {Variant(true), Conv::Text, "True"},
        {Variant(false), Conv::Text, "False"},
        {Variant(2.0), Conv::Text, "2"},
        {Variant(2.5), Conv::Text, "2.5"},
        {Variant(0.1 + 0.2), Conv::Text, "0.3"},
        {Variant(-0.25), Conv::Text, "-0.25"},
        {Variant(1e15), Conv::Text, "1E+15"},
        {Variant(int16_t{-7}), Conv::Text, "-7"},
        {Variant(uint8_t{200}), Conv::Text, "200"},
        {Variant(at(2024, 1, 5)), Conv::Text, "1/5/2024"},
        {Variant(at(2024, 11, 25, 14, 5, 9)), Conv::Text, "11/25/2024 2:05:09 PM"},
        {Variant(at(1899, 12, 30, 9, 30)), Conv::Text, "9:30:00 AM"},
        {Variant(), Conv::Text, ""},
        {Variant(), Conv::Int, "0"},
        {Variant(), Conv::Double, "0"},
        {Variant(), Conv::Bool, "false"},
        {Variant(" 42 "), Conv::Int, "42"},
        {Variant("-1.5e2"), Conv::Long, "-150"},
        {Variant(".5"), Conv::Double, "0.5"},
        {Variant("5."), Conv::Double, "5"},
        {Variant("255"), Conv::Byte, "255"},
        {Variant(true), Conv::Int, "-1"},
        {Variant("true"), Conv::Bool, "true"},
        {Variant("False"), Conv::Bool, "false"},
        {Variant("0"), Conv::Bool, "false"},
        {Variant(3.0), Conv::Bool, "true"},
        {Variant("01/05/2024"), Conv::Date, "2024-01-05T00:00:00"},
        {Variant("1/5/2024"), Conv::Date, "2024-01-05T00:00:00"},
        {Variant("11/25/2024 14:05:09"), Conv::Date, "2024-11-25T14:05:09"},
        {Variant("11/25/2024 02:05:09 PM"), Conv::Date, "2024-11-25T14:05:09"},
        {Variant("2024-01-05"), Conv::Date, "2024-01-05T00:00:00"},
        {Variant(at(2024, 1, 5, 18)), Conv::Double, "45296.75"},
        {Variant(at(1899, 12, 29, 6)), Conv::Double, "-1.25"},
        {Variant(45296.75), Conv::Date, "2024-01-05T18:00:00"},
        {Variant(-1.25), Conv::Date, "1899-12-29T06:00:00"},
        {Variant(at(2024, 1, 5, 18)), Conv::Long, "45297"},
        {Variant::null(), Conv::TextOrEmpty, ""},
        {Variant(), Conv::TextOrEmpty, ""},
        {Variant(12.0), Conv::TextOrEmpty, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        EXPECT_EQ(convert(c.v, c.conv), c.expected);
    }
}

TEST(VbVariant, FailedConversionsRaiseVbErrors)
{
    struct Case {
        Variant v;
        Conv conv;
        long number;
        const char* description;
    } cases[] = {
        {Variant::null(), Conv::Text, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Int, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Long, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Byte, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Double, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Bool, 94, "Invalid use of Null"},
        {Variant::null(), Conv::Date, 94, "Invalid use of Null"},
        {Variant("abc"), Conv::Int, 13, "Type mismatch"},
        {Variant(""), Conv::Double, 13, "Type mismatch"},
        {Variant("12pt"), Conv::Long, 13, "Type mismatch"},
        {Variant("1 2"), Conv::Double, 13, "Type mismatch"},
        {Variant("\t12"), Conv::Double, 13, "Type mismatch"},
        {Variant("yes"), Conv::Bool, 13, "Type mismatch"},
        {Variant("13/45/2024"), Conv::Date, 13, "Type mismatch"},
        {Variant("tomorrow"), Conv::Date, 13, "Type mismatch"},
        {Variant(32767.5), Conv::Int, 6, "Overflow"},
        {Variant(-32769.0), Conv::Int, 6, "Overflow"},
        {Variant("40000"), Conv::Int, 6, "Overflow"},
        {Variant(2147483648.0), Conv::Long, 6, "Overflow"},
        {Variant(256.0), Conv::Byte, 6, "Overflow"},
        {Variant(-1.0), Conv::Byte, 6, "Overflow"},
        {Variant(true), Conv::Byte, 6, "Overflow"},
        {Variant(1e10), Conv::Date, 6, "Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        try {
            convert(c.v, c.conv);
            ADD_FAILURE() << "no error raised";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), QString::fromUtf8(c.description));
        }
    }
}

TEST(VbVariant, ErrorsCarryVbDescriptionsAndJoinWithTheirSource)
{
    struct Case {
        long number;
        const char* description;
    } cases[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {13, "Type mismatch"},
        {94, "Invalid use of Null"},
        {380, "Invalid property value"},
        {429, "ActiveX component can't create object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(vb::errorDescription(c.number), QString::fromUtf8(c.description));
        try {
            vb::raise(c.number, "Pellorin");
        } catch (const vb::RuntimeError& e) {
            const QString joined = QStringLiteral("Pellorin: %1: %2").arg(c.number).arg(c.description);
            EXPECT_EQ(e.joined(), joined);
            EXPECT_EQ(QString::fromStdString(e.what()), joined);
        }
    }
}

TEST(VbVariant, RoundsHalvesToEven)
{
    struct Case {
        double v;
        int expected;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {254.5, 254},
        {-0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(vb::CInt(c.v), c.expected);
        EXPECT_EQ(vb::CLng(c.v), c.expected);
        EXPECT_EQ(Variant(c.v).toInt(), c.expected);
        if (c.expected >= 0) {
            EXPECT_EQ(vb::CByte(c.v), c.expected);
        }
    }
}

TEST(VbVariant, IsNumericAsVb)
{
    struct Case {
        Variant v;
        bool numeric;
    } cases[] = {
        {Variant(), true},        {Variant::null(), false}, {Variant(" 12 "), true},
        {Variant("1.5e3"), true}, {Variant("12pt"), false}, {Variant(""), false},
        {Variant(true), true},    {Variant(at(2024, 1, 5)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        EXPECT_EQ(c.v.isNumeric(), c.numeric);
    }
}

TEST(VbVariant, ComparesDatesAndNumbersByValue)
{
    EXPECT_EQ(Variant(int16_t{5}), Variant(5.0));
    EXPECT_EQ(Variant(at(2024, 1, 5)), Variant(at(2024, 1, 5)));
    EXPECT_FALSE(Variant(at(2024, 1, 5)) == Variant(at(2024, 1, 6)));
    EXPECT_LT(Variant(at(2024, 1, 5)).toDouble(), Variant(at(2024, 1, 5, 0, 0, 1)).toDouble());
    EXPECT_EQ(Variant::null(), Variant::null());
    EXPECT_FALSE(Variant::null() == Variant());
    EXPECT_FALSE(Variant("5") == Variant(5));
}

TEST(VbVariant, CrossesToAndFromQVariant)
{
    struct Case {
        const char* name;
        Variant v;
        QVariant q;
    } cases[] = {
        {"text", Variant("abc"), QVariant(QStringLiteral("abc"))},
        {"long", Variant(int32_t{42}), QVariant(42)},
        {"double", Variant(1.25), QVariant(1.25)},
        {"boolean", Variant(true), QVariant(true)},
        {"date", Variant(at(2024, 1, 5, 13, 30)), QVariant(at(2024, 1, 5, 13, 30))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.toQVariant(), c.q);
        const Variant back = Variant::fromQVariant(c.q);
        EXPECT_EQ(back.type(), c.v.type());
        EXPECT_EQ(back, c.v);
    }
    EXPECT_TRUE(Variant::null().toQVariant().isNull());
    EXPECT_TRUE(Variant().toQVariant().isNull());
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isNull());
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType(QMetaType::QString))).isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant(qlonglong{7})).type(), vb::VarType::Long);
}
