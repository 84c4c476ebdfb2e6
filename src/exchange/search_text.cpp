/*
 * Tells whether a field's value holds the searched text, whatever the case of either. The text is
 * put in upper case once, at construction, and one with an apostrophe carries a second matcher for
 * its backtick form; a value matches when either is found. Values wholly in ASCII are compared
 * byte by byte with a skip table, others are decoded and put in upper case first.
 */
#include "exchange/search_text.h"

#include "exchange/text_1252.h"

namespace exchange {

namespace {

inline unsigned char asciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

bool isAscii(QByteArrayView text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

// What the saves do to a typed apostrophe.
static QString asSaved(const QString& typed)
{
    return QString(typed).replace(QLatin1Char('\''), QLatin1Char('`'));
}

SearchText::SearchText(const QString& typed) : SearchText(typed, false)
{
    if (typed.contains(QLatin1Char('\''))) {
        storedText_ = std::shared_ptr<const SearchText>(new SearchText(asSaved(typed), true));
        stored_ = storedText_->upper_;
    }
}

SearchText::SearchText(const QString& typed, bool) : upper_(UpperText(typed))
{
    for (const QChar c : upper_)
        ascii_ = ascii_ && c.unicode() < 0x80;
    // A text beyond ASCII leaves the skip table unfilled, so foundInAscii may run only when ascii_
    // holds.
    if (!ascii_)
        return;
    asciiUpper_ = upper_.toLatin1();
    const qsizetype m = asciiUpper_.size();
    // How far the window may move, by the byte under its last place: for "ABCA", A gives 3, B 2, C
    // 1 and any other byte 4. The last letter is left out of the loop, as its skip would be 0 and
    // the search would never advance.
    skip_.fill(m);
    for (qsizetype i = 0; i + 1 < m; ++i)
        skip_[static_cast<unsigned char>(asciiUpper_[i])] = m - 1 - i;
}

bool SearchText::foundInAscii(QByteArrayView text) const
{
    const qsizetype m = asciiUpper_.size();
    const qsizetype n = text.size();
    // An empty text is in any value that is not empty; p[m - 1] below needs at least one byte.
    if (m == 0)
        return true;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(asciiUpper_.constData());
    const unsigned char last = p[m - 1];
    for (qsizetype i = 0; i + m <= n;) {
        const unsigned char c = asciiUpper(t[i + m - 1]);
        if (c == last) {
            qsizetype j = 0;
            while (j + 1 < m && asciiUpper(t[i + j]) == p[j])
                ++j;
            if (j + 1 == m)
                return true;
        }
        i += skip_[c];
    }
    return false;
}

bool SearchText::foundIn(QByteArrayView utf8) const
{
    return foundHere(utf8) || (storedText_ && storedText_->foundHere(utf8));
}

bool SearchText::foundIn(const QString& value) const
{
    return foundHere(value) || (storedText_ && storedText_->foundHere(value));
}

bool SearchText::foundHere(QByteArrayView utf8) const
{
    if (utf8.isEmpty())
        return false;
    // Only a value wholly in ASCII keeps its bytes under upper case; any other byte may be part of a
    // letter whose capital is another character.
    const bool asciiValue = isAscii(utf8);
    if (asciiValue)
        return ascii_ && foundInAscii(utf8);  // nothing in ASCII holds a capital beyond it
    return foundHere(QString::fromUtf8(utf8));
}

bool SearchText::foundHere(const QString& value) const
{
    if (value.isEmpty())
        return false;
    return UpperText(value).contains(upper_);
}

}  // namespace exchange
