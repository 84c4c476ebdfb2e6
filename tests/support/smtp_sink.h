#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace testsupport {

// A mail server for tests: listens on 127.0.0.1, answers the SMTP dialogue of one client at a time
// with success, and keeps every message it is handed. It runs in the test's event loop.
class SmtpSink : public QObject {
public:
    struct Message {
        QByteArray from;        // MAIL FROM's address
        QList<QByteArray> to;   // RCPT TO's addresses
        QByteArray data;        // the message as sent (dot-stuffing undone)
    };

    explicit SmtpSink(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    quint16 port() const { return server_.serverPort(); }
    QString url() const;  // "smtp://<address>:<port>", at first "smtp://127.0.0.1:<port>"
    const QList<Message>& messages() const { return messages_; }
    // Runs the event loop until a message has arrived or the time is up.
    bool waitForMessage(int timeoutMs = 20000);

private:
    void serve();
    QTcpServer server_;
    QList<Message> messages_;
};

}  // namespace testsupport
