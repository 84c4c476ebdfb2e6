#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <optional>

// The stand-in for the host's e-mail add-in: SendMail as the host's add-ins call it. A message is
// written as a standard MIME file (.eml) into the mail folder and, when the host names an SMTP relay,
// sent through it with libcurl.
namespace wistral {

// SendMail's 25 arguments, in their order.
struct MailRequest {
    QString token;        // 1: the caller's token
    QString mailFolder;   // 2: where the message is written
    QString logFolder;    // 3: where the add-in's log line goes
    QString system;       // 4: the calling add-in's short name
    QString subject;      // 5
    QString account;      // 6: the sender's account
    QString fullName;     // 7: the sender's name
    QString from;         // 8: the sender's address
    QString machine;      // 9: the sending computer
    QString site;         // 10: the site's name
    QString priority;     // 11: "HIGH", "NORMAL" or "LOW"
    QString to;           // 12: the recipient
    QString toName;       // 13: the recipient again, as named to the user
    QString replyTo;      // 14
    QString sender;       // 15: the sender for returns
    QString cc;           // 16: addresses separated by "," or ";"
    QString bcc;          // 17
    QString title;        // 18: the subject again
    QString body;         // 19: HTML: the page's file; otherwise the message's text
    int16_t html = 0;     // 20: 1 the page is the message, 0 it is attached
    QString attachment;   // 21: the file attached
    QStringList spare;    // 22 to 25

    // nullopt, with the reason, when the arguments are not 25 of the right kinds.
    static std::optional<MailRequest> fromArguments(const QVariantList& args, QString* error);
};

// The message as a MIME text; empty, with the reason, when it cannot be made (a header value with a
// line break, an address that is no plain address, a page that cannot be read).
QByteArray BuildMessage(const MailRequest& request, const QDateTime& now, QString* error);

// Every address the message goes to: the recipient, then the copies and blind copies.
QStringList Recipients(const MailRequest& request);

// Whether the relay is on this machine (a loopback address or "localhost").
bool RelayOnThisMachine(const QString& relay);

// Hands the message to an SMTP relay ("smtp://host:port" or "smtps://host:port"); "" when accepted,
// else the reason. A relay not on this machine must encrypt (smtps, or STARTTLS on smtp) unless
// `allowPlain`.
QString RelayMessage(const QString& relay, const QString& from, const QStringList& recipients,
                     const QByteArray& message, bool allowPlain = false);

// The whole of SendMail: "" when the message was written (and relayed, when a relay is named), else
// the reason, which the caller shows. `written` receives the .eml file's path.
QString SendMail(const MailRequest& request, const QString& smtpRelay, QString* written = nullptr,
                 bool allowPlain = false);

}  // namespace wistral
