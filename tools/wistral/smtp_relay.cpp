/*
 * Sends a finished message through an SMTP relay with one blocking libcurl transfer. RelayMessage
 * sets the envelope and the encryption rule, and libcurl then pulls the text piece by piece
 * through readMessage. The result is an empty string on success and otherwise a reason fit to
 * show.
 */
#include "wistral/send_mail.h"

#include <QHostAddress>
#include <QUrl>
#include <curl/curl.h>
#include <cstring>

namespace wistral {
namespace {

struct Upload {
    // Borrowed, not owned: the bytes must stay alive until the transfer returns.
    const QByteArray* data;
    qsizetype sent = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(upload->data->size() - upload->sent);
    // Returning 0 tells libcurl that the message is complete. With room for 16384 bytes, a message
    // of 20000 goes as 16384, then 3616, then 0.
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->data->constData() + upload->sent, n);
    upload->sent += static_cast<qsizetype>(n);
    return n;
}

}  // namespace

bool RelayOnThisMachine(const QString& relay)
{
    QString host = QUrl(relay).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // No name is looked up: a host name other than "localhost" gives a null address and counts as
    // remote, even if it resolves to 127.0.0.1.
    return !address.isNull() && address.isLoopback();
}

QString RelayMessage(const QString& relay, const QString& from, const QStringList& recipients,
                     const QByteArray& message, bool allowPlain)
{
    // The host profile is no place for a password: a relay is named by its address alone.
    if (!QUrl(relay).userInfo().isEmpty())
        return QStringLiteral("The SMTP relay is named with credentials; name it by host and port alone.");
    CURL* curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("The SMTP relay cannot be reached: no connection could be prepared.");
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* rcpt = nullptr;
    // The list copies each string, so the temporary may go at once.
    for (const QString& to : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + to.toLatin1() + '>').constData());
    Upload upload{&message};
    const QByteArray url = relay.toUtf8();
    const QByteArray sender = '<' + from.toLatin1() + '>';
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Mail goes to mail servers only, whatever the profile names.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Mail that leaves this machine goes encrypted, unless the site has said its relay cannot.
    const bool plainAllowed = allowPlain || RelayOnThisMachine(relay);
    // TRY encrypts when the relay offers it and otherwise goes on in plain text; ALL fails the
    // transfer instead.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // At most 15 seconds to connect and 60 for the whole transfer; the caller waits that long.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(curl);
    // libcurl keeps only the pointer to this list, so it is freed after the transfer.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (result == CURLE_OK)
        return QString();
    // libcurl may leave the buffer empty, and then the general text for the code is used.
    const QString detail = error[0] ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(result));
    if (result == CURLE_USE_SSL_FAILED)
        return QStringLiteral("The SMTP relay %1 offers no encryption (STARTTLS), so the message was not sent through it: %2")
            .arg(relay, detail);
    return QStringLiteral("The SMTP relay %1 did not take the message: %2").arg(relay, detail);
}

}  // namespace wistral
