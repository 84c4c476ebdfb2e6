/*
 * Accepts SMTP clients on a port the system picks and plays the server's side of the dialogue from
 * socket signals. Each connection has its own session, which gathers bytes, switches between
 * command lines and message text, and adds each finished message to the shared list. Everything
 * happens in the event loop of the thread that owns the sink, so a test has to let that loop run,
 * as waitForMessage() does.
 */
#include "support/smtp_sink.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace testsupport {

SmtpSink::SmtpSink(const QHostAddress& address)
{
    server_.listen(address, 0);
    connect(&server_, &QTcpServer::newConnection, this, &SmtpSink::serve);
}

QString SmtpSink::url() const
{
    return QStringLiteral("smtp://%1:%2").arg(server_.serverAddress().toString()).arg(port());
}

bool SmtpSink::waitForMessage(int timeoutMs)
{
    // Only a message that arrives after this point counts; earlier ones are already in messages().
    const qsizetype before = messages_.size();
    QDeadlineTimer deadline(timeoutMs);
    while (messages_.size() == before && !deadline.hasExpired()) {
        QEventLoop loop;
        // Runs the loop in slices of 50 ms, so a new message is noticed soon after it arrives.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return messages_.size() > before;
}

void SmtpSink::serve()
{
    // Takes every connection that is pending, as several may be waiting by the time this runs.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        struct Session {
            QByteArray buffer;
            bool inData = false;
            Message message;
        };
        auto session = std::make_shared<Session>();
        socket->write("220 sink ESMTP ready\r\n");
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] {
            // TCP keeps no line boundaries: a read may bring half a line or several. What is
            // incomplete stays in the buffer for the next read.
            session->buffer += socket->readAll();
            for (;;) {
                if (session->inData) {
                    const qsizetype end = session->buffer.indexOf("\r\n.\r\n");
                    if (end < 0)
                        return;
                    // Keeps the line break before the closing dot and drops the rest of the
                    // marker: for "Hi\r\n.\r\n" end is 2, the data is "Hi\r\n" and 7 bytes leave
                    // the buffer.
                    QByteArray data = session->buffer.left(end + 2);
                    session->buffer.remove(0, end + 5);
                    data.replace("\r\n..", "\r\n.");
                    session->message.data = data;
                    messages_ << session->message;
                    // A further message on this connection starts without the previous sender and
                    // recipients.
                    session->message = Message();
                    session->inData = false;
                    socket->write("250 2.0.0 queued\r\n");
                    continue;
                }
                const qsizetype eol = session->buffer.indexOf("\r\n");
                if (eol < 0)
                    return;
                const QByteArray line = session->buffer.left(eol);
                session->buffer.remove(0, eol + 2);
                const QByteArray verb = line.left(4).toUpper();
                // For "MAIL FROM:<a@b>" open is 10 and close is 14, which gives "a@b". An empty
                // "<>" or missing brackets give an empty address.
                const auto address = [&line] {
                    const qsizetype open = line.indexOf('<'), close = line.indexOf('>');
                    return open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
                };
                if (verb == "EHLO" || verb == "HELO") {
                    socket->write("250 sink\r\n");
                } else if (verb == "MAIL") {
                    session->message.from = address();
                    socket->write("250 2.1.0 ok\r\n");
                } else if (verb == "RCPT") {
                    session->message.to << address();
                    socket->write("250 2.1.5 ok\r\n");
                } else if (verb == "DATA") {
                    session->inData = true;
                    socket->write("354 go ahead\r\n");
                } else if (verb == "QUIT") {
                    socket->write("221 2.0.0 bye\r\n");
                    socket->disconnectFromHost();
                    return;
                } else {
                    socket->write("250 ok\r\n");
                }
            }
        });
    }
}

}  // namespace testsupport
