#pragma once
// Runs the current test again in a child process on an X server of its own (Xvfb) under a window
// manager (openbox): where title bars, menu bars and the desktop's DPI are what a user's desktop gives,
// not what the offscreen platform makes of them.
#include "platform/forms/services.h"
#include "support/child_run.h"

#include <QGuiApplication>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

// An X server and its window manager, ended with the object.
class LiveDisplay {
public:
    // `dpi`: the server's resolution, which the child's toolkit reads as the desktop's.
    explicit LiveDisplay(int dpi)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            why_ = QStringLiteral("Xvfb is not installed");
            return;
        }
        // The server picks a free display and writes its number when it takes connections.
        server_.setProgram(xvfb);
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1600x1200x24"), QStringLiteral("-dpi"),
                              QString::number(dpi), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start();
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(20000))
            number += server_.readAllStandardOutput();
        if (!number.contains('\n')) {
            why_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
            return;
        }
        display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        // The window manager says it is ready through the command it runs once it manages the screen.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::SeparateChannels);
        manager_.start(QStringLiteral("openbox"),
                       {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("echo managing")});
        QByteArray said;
        while (!said.contains("managing") && manager_.waitForReadyRead(20000))
            said += manager_.readAllStandardOutput();
        managed_ = said.contains("managing");
        if (!managed_)
            managerFault_ = QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(manager_.readAllStandardError());
    }
    ~LiveDisplay()
    {
        for (QProcess* p : {&manager_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    LiveDisplay(const LiveDisplay&) = delete;
    LiveDisplay& operator=(const LiveDisplay&) = delete;

    // Empty when the server could not start: the reason is why().
    const QString& display() const { return display_; }
    const QString& why() const { return why_; }
    // A server without its window manager is a fault of the test machine, not a reason to skip.
    bool managed() const { return managed_; }
    const QString& managerFault() const { return managerFault_; }

private:
    QProcess server_;
    QProcess manager_;
    QString display_;
    QString why_;
    bool managed_ = false;
    QString managerFault_;
};

// The current test in a child on its own live display at `dpi` (the toolkit told the same through
// QT_FONT_DPI), with `environment` added. Skips the test when no X server can start here.
#define PELLORIN_RUN_ON_LIVE_DISPLAY(dpi, environment)                                                          \
    do {                                                                                                       \
        const testsupport::LiveDisplay live_(dpi);                                                             \
        if (live_.display().isEmpty())                                                                         \
            GTEST_SKIP() << live_.why().toStdString();                                                         \
        ASSERT_TRUE(live_.managed()) << live_.managerFault().toStdString();                                    \
        QStringList env_ = (environment);                                                                      \
        env_ << QStringLiteral("QT_QPA_PLATFORM=xcb") << (QStringLiteral("DISPLAY=") + live_.display())        \
             << QStringLiteral("QT_FONT_DPI=%1").arg(dpi) << QStringLiteral("QT_ACCESSIBILITY=0");              \
        const testsupport::ChildRun run_ = testsupport::runThisTestInChild(env_);                              \
        EXPECT_TRUE(run_.passed) << "at " << (dpi) << " dpi:\n" << run_.output.toStdString();                  \
    } while (false)

// Opens a test that runs in children on live displays at 96 and 120 dpi: the parent starts them and
// returns; a child goes on below, on the X server, at the screen's own twips per pixel.
#define PELLORIN_AT_NINETY_SIX_AND_A_HUNDRED_AND_TWENTY_DPI_ON_A_LIVE_DISPLAY()                               \
    if (!testsupport::inChildRun()) {                                                                          \
        for (const int dpi_ : {96, 120})                                                                       \
            PELLORIN_RUN_ON_LIVE_DISPLAY(dpi_, QStringList());                                                 \
        return;                                                                                                \
    }                                                                                                          \
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");                                                         \
    forms::setTwipsPerPixel(0)

}  // namespace testsupport
