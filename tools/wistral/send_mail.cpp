/*
 * Turns the positional arguments of a SendMail call into a request, the request into a MIME text,
 * and that text into an .eml file in the mail folder. The file is committed before a relay is
 * tried, so a refused relay still leaves the message on disk. Failures travel as texts:
 * BuildMessage returns an empty message and fills the reason, while SendMail returns the reason
 * itself, with an empty string for success. Once the mail folder is found to exist, one time stamp
 * serves the Date header, the Message-ID and the file name.
 */
#include "wistral/send_mail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>

namespace wistral {
namespace {

const QByteArray kCrLf("\r\n");

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A plain address: local@domain, printable ASCII, none of the characters that would let it name more
// than one address or a display name.
bool plainAddress(const QString& address)
{
    static const QRegularExpression plain(QStringLiteral("^[!#-'*+\\-/-9=?A-Z^-~.]+@[A-Za-z0-9.\\-\\[\\]:]+$"));
    return plain.match(address).hasMatch();
}

QStringList addressList(const QString& text)
{
    QStringList list;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    return list;
}

// A header text: ASCII as it is, anything else as an RFC 2047 encoded word.
QByteArray headerText(const QString& text)
{
    // Control characters, tabs included, count as not plain and force the encoded form. "é" is C3
    // A9 in UTF-8 and becomes =?UTF-8?B?w6k=?=.
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            ascii = false;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray displayName(const QString& name)
{
    const QByteArray text = headerText(name);
    // An encoded word stays outside quotes, because mail readers do not decode it inside a quoted
    // string.
    if (text.startsWith("=?"))
        return text;
    QByteArray quoted = text;
    // Backslashes are doubled first; the other order would double the ones just placed before the
    // quotes.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Each full line of 76 characters costs two more bytes, and the last 2 cover a shorter final
    // line. 100 bytes of data make 136 characters, so 136 + 2 + 2 = 140 bytes in two lines.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + kCrLf;
    return out;
}

QByteArray rfc2822Date(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    // The sign is written apart from the digits, so both parts use absolute values: -210 minutes
    // gives "-0330". The C locale below keeps day and month names in English, as mail dates
    // require.
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QLatin1Char(' ') + zone).toLatin1();
}

QByteArray priorityHeader(const QString& priority)
{
    // Anything not recognised here, an empty text included, falls through to normal priority.
    const QString p = priority.trimmed().toUpper();
    if (p == QLatin1String("HIGH") || p == QLatin1String("URGENT"))
        return "1 (Highest)";
    if (p == QLatin1String("LOW"))
        return "5 (Lowest)";
    return "3 (Normal)";
}

QString randomHex(int bytes)
{
    QString hex;
    for (int i = 0; i < bytes; ++i)
        hex += QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(256), 2, 16, QLatin1Char('0'));
    return hex;
}

// The right-hand side of a Message-ID: the machine's name when it is a plain host name.
QByteArray messageIdHost(const QString& machine)
{
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.\\-]*$"));
    return host.match(machine).hasMatch() ? machine.toLatin1() : QByteArray("localhost");
}

QString senderAddress(const MailRequest& r)
{
    // Used for the From header and again for the relay's envelope, so both name the same sender.
    if (!r.from.trimmed().isEmpty())
        return r.from.trimmed();
    // A user without an address still sends: from this machine, under a name no one answers.
    return QStringLiteral("noreply@") + QString::fromLatin1(messageIdHost(r.machine.trimmed()));
}

bool readFile(const QString& path, QByteArray* data, QString* error)
{
    QFile f(path);
    // A blank path fails before any attempt to open it. An empty file is a success with no data.
    if (path.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The file to send cannot be read: %1").arg(path);
        return false;
    }
    *data = f.readAll();
    return true;
}

QString folderOf(const QString& folder)
{
    QString f = folder.trimmed();
    // A single "/" is kept, since chopping it would turn the root folder into an empty name;
    // "/var/mail//" becomes "/var/mail".
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

void logLine(const MailRequest& r, const QString& file, const QString& outcome)
{
    const QString folder = folderOf(r.logFolder);
    // Logging is best effort: a missing folder or a log that cannot be opened leaves the result of
    // the sending unchanged.
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    QFile log(QDir(folder).filePath(QStringLiteral("wistral.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\t') +
                   r.system + QLatin1Char('\t') + r.to + QLatin1Char('\t') + r.subject + QLatin1Char('\t') + file +
                   QLatin1Char('\t') + (outcome.isEmpty() ? QStringLiteral("sent") : outcome);
    // Refused messages are logged too, so the values may still hold line breaks; blanks in their
    // place keep one record to one line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    log.write((line + QLatin1Char('\n')).toUtf8());
}

}  // namespace

std::optional<MailRequest> MailRequest::fromArguments(const QVariantList& args, QString* error)
{
    // Must come before the indexing below, which relies on all 25 positions being there.
    if (args.size() != 25) {
        *error = QStringLiteral("SendMail takes 25 arguments, not %1").arg(args.size());
        return std::nullopt;
    }
    MailRequest r;
    // The order of this table is the calling contract: position i receives args[i], so args[11]
    // becomes the recipient. Moving an entry silently swaps two fields.
    QString* const texts[] = {&r.token, &r.mailFolder, &r.logFolder, &r.system, &r.subject, &r.account,
                              &r.fullName, &r.from, &r.machine, &r.site, &r.priority, &r.to, &r.toName,
                              &r.replyTo, &r.sender, &r.cc, &r.bcc, &r.title, &r.body};
    for (int i = 0; i < 19; ++i)
        *texts[i] = args[i].toString();
    r.html = static_cast<int16_t>(args[19].toInt());
    r.attachment = args[20].toString();
    for (int i = 21; i < 25; ++i)
        r.spare << args[i].toString();
    return r;
}

QStringList Recipients(const MailRequest& r)
{
    // The recipient is taken whole, not split like the copies, so a list in it fails the address
    // check. A blank one stays in as an empty address and fails there too.
    return QStringList{r.to.trimmed()} + addressList(r.cc) + addressList(r.bcc);
}

QByteArray BuildMessage(const MailRequest& r, const QDateTime& now, QString* error)
{
    // A line break in a header value would begin a header of its own.
    for (const QString* value : {&r.subject, &r.fullName, &r.from, &r.to, &r.replyTo, &r.sender, &r.cc, &r.bcc,
                                 &r.site, &r.machine, &r.system, &r.priority}) {
        // Tested before trimming, so even a trailing line break refuses the message.
        if (hasLineBreak(*value)) {
            *error = QStringLiteral("A header value holds a line break.");
            return {};
        }
    }
    const QString from = senderAddress(r);
    // Blind copies are checked as well: they appear in no header, but they do go into the SMTP
    // envelope.
    for (const QString& address : Recipients(r) + QStringList{from}) {
        if (!plainAddress(address)) {
            *error = QStringLiteral("Not a valid e-mail address: %1").arg(address);
            return {};
        }
    }
    if (!r.replyTo.trimmed().isEmpty() && !plainAddress(r.replyTo.trimmed())) {
        *error = QStringLiteral("Not a valid e-mail address: %1").arg(r.replyTo);
        return {};
    }

    const QString machine = r.machine.trimmed().isEmpty() ? QStringLiteral("localhost") : r.machine.trimmed();
    QByteArray m;
    m += "Date: " + rfc2822Date(now) + kCrLf;
    m += "From: " + (r.fullName.trimmed().isEmpty() ? QByteArray() : displayName(r.fullName.trimmed()) + ' ') + '<' +
         from.toLatin1() + '>' + kCrLf;
    m += "To: <" + r.to.trimmed().toLatin1() + '>' + kCrLf;
    // Blind copies get no header, so other recipients cannot see them; they reach the relay only
    // through Recipients.
    if (!addressList(r.cc).isEmpty())
        m += "Cc: " + addressList(r.cc).join(QStringLiteral(", ")).toLatin1() + kCrLf;
    if (!r.replyTo.trimmed().isEmpty())
        m += "Reply-To: <" + r.replyTo.trimmed().toLatin1() + '>' + kCrLf;
    m += "Subject: " + headerText(r.subject) + kCrLf;
    // The random part, 12 hex digits, keeps messages made in the same millisecond apart.
    m += "Message-ID: <" + now.toUTC().toString(QStringLiteral("yyyyMMddHHmmsszzz")).toLatin1() + '.' +
         randomHex(6).toLatin1() + '@' + messageIdHost(machine) + '>' + kCrLf;
    m += "X-Priority: " + priorityHeader(r.priority) + kCrLf;
    if (!r.site.trimmed().isEmpty())
        m += "Organization: " + headerText(r.site.trimmed()) + kCrLf;
    m += "X-Mailer: Wistral stand-in (" + headerText(r.system) + ')' + kCrLf;
    m += "MIME-Version: 1.0" + kCrLf;

    // Here the body is a file path and the attachment is not looked at. The page's bytes are
    // encoded without conversion, under the windows-1252 label.
    if (r.html != 0) {
        QByteArray page;
        if (!readFile(r.body, &page, error))
            return {};
        m += "Content-Type: text/html; charset=windows-1252" + kCrLf;
        m += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
        m += base64Lines(page);
        return m;
    }

    QByteArray attached;
    if (!r.attachment.trimmed().isEmpty() && !readFile(r.attachment, &attached, error))
        return {};
    // Base64 has no underscore in its alphabet, so the boundary cannot turn up inside an encoded
    // part.
    const QByteArray boundary = "=_wistral_" + randomHex(12).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrLf + kCrLf;
    m += "This is a message in MIME format." + kCrLf + kCrLf;
    m += "--" + boundary + kCrLf;
    m += "Content-Type: text/plain; charset=utf-8" + kCrLf;
    m += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    m += base64Lines(r.body.toUtf8());
    // Decided by the path, not by the data read, so an empty file is still attached.
    if (!r.attachment.trimmed().isEmpty()) {
        const QByteArray name = headerText(QFileInfo(r.attachment).fileName());
        m += "--" + boundary + kCrLf;
        m += "Content-Type: text/html; charset=windows-1252; name=\"" + name + '"' + kCrLf;
        m += "Content-Disposition: attachment; filename=\"" + name + '"' + kCrLf;
        m += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
        m += base64Lines(attached);
    }
    // The two trailing dashes mark the end of the last part.
    m += "--" + boundary + "--" + kCrLf;
    return m;
}

QString SendMail(const MailRequest& r, const QString& smtpRelay, QString* written, bool allowPlain)
{
    const QString folder = folderOf(r.mailFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        const QString why = QStringLiteral("The mail folder does not exist: %1").arg(r.mailFolder);
        logLine(r, QString(), why);
        return why;
    }
    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray message = BuildMessage(r, now, &error);
    // A message that was built is never empty, as it starts with its Date header; empty therefore
    // means failure.
    if (message.isEmpty()) {
        logLine(r, QString(), error);
        return error;
    }
    const QString file = QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('-') +
                                               randomHex(3) + QStringLiteral(".eml"));
    // QSaveFile writes to a temporary file and renames it at commit, so a failed write leaves no
    // partial .eml under the final name.
    QSaveFile eml(file);
    if (!eml.open(QIODevice::WriteOnly) || eml.write(message) != message.size() || !eml.commit()) {
        const QString why = QStringLiteral("The message cannot be written: %1").arg(file);
        logLine(r, QString(), why);
        return why;
    }
    // Set before relaying, so the caller has the path even when the relay refuses.
    if (written)
        *written = file;
    // Stays empty, meaning success, when no relay is named.
    QString outcome;
    if (!smtpRelay.trimmed().isEmpty())
        outcome = RelayMessage(smtpRelay.trimmed(), senderAddress(r), Recipients(r), message, allowPlain);
    logLine(r, file, outcome);
    return outcome;
}

}  // namespace wistral
