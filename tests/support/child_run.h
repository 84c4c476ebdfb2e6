#pragma once
// Runs the current test again in a child process of the same executable, for what is fixed when a
// process starts (the screen's DPI, environment variables Qt reads once).
#include <QProcess>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// True in the child: the test then does its checks, and its failures become the child's exit code.
inline bool inChildRun()
{
    return qEnvironmentVariableIsSet("PELLORIN_TEST_CHILD");
}

struct ChildRun {
    bool passed = false;  // the one test ran in the child and passed
    QString output;       // what the child wrote, for the failure message
};

// `environment`: "NAME=value" entries added to this process's environment.
inline ChildRun runThisTestInChild(const QStringList& environment)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELLORIN_TEST_CHILD"), QStringLiteral("1"));
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    child.start(QCoreApplication::applicationFilePath(), {filter});
    ChildRun run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("the child did not finish");
        return run;
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.contains(QLatin1String("[  PASSED  ] 1 test."));
    return run;
}

}  // namespace testsupport
