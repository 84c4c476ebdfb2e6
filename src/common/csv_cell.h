#pragma once
#include <QByteArrayView>
#include <QStringView>

// A spreadsheet opening a CSV file runs a cell that begins with "=", "+", "-", "@", TAB or CR as a
// formula (HYPERLINK, DDE). Such a cell gets a leading "'", which shows it as the text it is; a plain
// number ("-3", "+1.5", "-2E3") keeps its form, being no formula.
namespace csv {

namespace detail {

template <typename View>
bool isPlainNumber(View text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto at = [&](qsizetype k) { return static_cast<char16_t>(text[k].unicode()); };
    const auto digit = [&](qsizetype k) { return k < n && at(k) >= u'0' && at(k) <= u'9'; };
    if (i < n && (at(i) == u'+' || at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; digit(i); ++i)
        ++digits;
    if (i < n && at(i) == u'.')
        for (++i; digit(i); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        ++i;
        if (i < n && (at(i) == u'+' || at(i) == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

template <typename View>
bool needsGuard(View text)
{
    if (text.isEmpty())
        return false;
    const auto first = static_cast<char16_t>(text[0].unicode());
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    return (first == u'+' || first == u'-') && !isPlainNumber(text);
}

}  // namespace detail

// Whether the cell needs the leading "'"; for text, and for bytes of an ASCII-compatible code page.
inline bool NeedsFormulaGuard(QStringView text) { return detail::needsGuard(text); }
inline bool NeedsFormulaGuard(QByteArrayView bytes)
{
    return detail::needsGuard(QLatin1String(bytes.data(), bytes.size()));
}

}  // namespace csv
