// The order of text gives the same answer for a text read as UTF-8 (as the database hands it to the
// collation) as for the same text in UTF-16.
#include "platform/dao/jet_text.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(DaoTextOrder, Utf8AndUtf16ReadingsAgree)
{
    const QString alphabet = QStringLiteral("aAbBzZ -'09.\u00E9\u00C9\u00E8eE\u00DF\u00FF\u0178\u0161\u20AC\U0001F600");
    QRandomGenerator random(1234);
    auto text = [&] {
        QString t;
        const int n = static_cast<int>(random.bounded(6));
        for (int i = 0; i < n; ++i) {
            const int k = static_cast<int>(random.bounded(static_cast<int>(alphabet.size())));
            if (alphabet.at(k).isLowSurrogate())
                continue;  // half a character is no text
            t += alphabet.at(k);
            if (alphabet.at(k).isHighSurrogate())
                t += alphabet.at(k + 1);
        }
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString a = text();
        const QString b = text();
        const QByteArray ua = a.toUtf8();
        const QByteArray ub = b.toUtf8();
        ASSERT_EQ(sign(dao::detail::compareText(std::string_view(ua.constData(), ua.size()),
                                                std::string_view(ub.constData(), ub.size()))),
                  sign(dao::detail::compareText(QStringView(a), QStringView(b))))
            << a.toStdString() << " / " << b.toStdString();
    }
    EXPECT_LT(dao::detail::compareText(std::string_view("abc"), std::string_view("ABCD")), 0);
    EXPECT_EQ(dao::detail::compareText(std::string_view("Abc"), std::string_view("aBC")), 0);
    EXPECT_LT(dao::detail::compareText(std::string_view("ab"), std::string_view("ab\xC3\xA9")), 0);
}

// ASCII texts are compared in place; the same texts behind one common accented letter go through the
// whole folding, and must come out in the same order.
TEST(DaoTextOrder, AsciiTextsCompareAsWhenFoldedWhole)
{
    const QString alphabet = QStringLiteral("aAbBmMzZ 09-'.`&");
    QRandomGenerator random(4321);
    auto text = [&] {
        QString t;
        const int n = static_cast<int>(random.bounded(7));
        for (int i = 0; i < n; ++i)
            t += alphabet.at(static_cast<int>(random.bounded(static_cast<int>(alphabet.size()))));
        if (random.bounded(4) == 0)
            t += QString(static_cast<int>(random.bounded(20)), QLatin1Char(' ')) + QStringLiteral("C1");
        return t;
    };
    const QString accent = QStringLiteral("\u00E9");
    for (int round = 0; round < 20000; ++round) {
        const QString a = text();
        const QString b = random.bounded(3) == 0 ? a.toLower() : text();
        ASSERT_EQ(sign(dao::detail::compareText(QStringView(a), QStringView(b))),
                  sign(dao::detail::compareText(QStringView(accent + a), QStringView(accent + b))))
            << a.toStdString() << " / " << b.toStdString();
    }
    EXPECT_LT(dao::detail::compareText(QStringView(u"coop"), QStringView(u"co-op")), 0);
    EXPECT_LT(dao::detail::compareText(QStringView(u"co'op"), QStringView(u"co-op")), 0);
    EXPECT_EQ(dao::detail::compareText(QStringView(u"Acme Bolts"), QStringView(u"ACME BOLTS")), 0);
}

}  // namespace
