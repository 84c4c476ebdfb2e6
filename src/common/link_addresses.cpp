/*
 * Turns typed text into an address a browser or mail program can open, or into nullopt. Both
 * functions trim first, refuse blanks and control characters inside, and return the result
 * percent-encoded.
 */
#include "common/link_addresses.h"

#include "platform/vb/variant.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Format characters count too, so invisible ones such as a zero-width space are refused.
bool hasBlankOrControl(const QString& text)
{
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

}  // namespace

std::optional<QString> WebPageAddress(const QString& text)
{
    const QString address = vb::Trim(text);
    if (address.isEmpty() || hasBlankOrControl(address))
        return std::nullopt;
    // "name:" followed by something other than a port number is a scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(/|$))"));
    const QRegularExpressionMatch m = scheme.match(address);
    QString full = address;
    if (m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return std::nullopt;
    } else {
        full = QStringLiteral("http://") + address;
    }
    const QUrl url(full, QUrl::StrictMode);
    // Catches what the prefix test lets through, such as "http:" with no host after it.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    return QString::fromLatin1(url.toEncoded());
}

std::optional<QString> MailtoAddress(const QString& text)
{
    const QString address = vb::Trim(text);
    if (address.isEmpty() || hasBlankOrControl(address))
        return std::nullopt;
    static const QRegularExpression extra(QStringLiteral("[,;?&<>\"()\\[\\]\\\\]"));
    if (address.contains(extra) || address.count(QLatin1Char('@')) != 1)
        return std::nullopt;
    // Exactly one "@" is certain here; it may be neither the first nor the last character.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at == 0 || at == address.size() - 1)
        return std::nullopt;
    // A percent sign is encoded as well, and "a+b" becomes "a%2Bb".
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@"));
}
