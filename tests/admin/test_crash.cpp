// The administration's file work killed at random moments: every database still opens whole.
#include "admin/database_files.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/site_files.h"
#include "platform/dao/connection.h"
#include "platform/dao/dao.h"
#include "support/site_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <sqlite3.h>

namespace {

const char* const kChildVariable = "PELLORIN_CRASH_CHILD";

void mark(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

// "ok" when the file opens with the site's password and passes SQLite's own check; what went wrong otherwise.
QString integrityOf(const QString& file)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = QStringLiteral("cannot open");
    } else {
        const QByteArray password = site_secrets::databasePassword().toUtf8();
        sqlite3_key(db, password.constData(), static_cast<int>(password.size()));
        // The site's files keep SQLCipher 3's format.
        sqlite3_exec(db, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
        // The check walks the indexes in their order, which is Jet's order of text, and computes the
        // search index's upper cases: the connection has what every connection of the add-in has.
        static dao::detail::ConnectionState state;
        dao::detail::registerJetFunctions(db, &state);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
            result = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            QStringList lines;
            while (sqlite3_step(st) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            result = lines.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : lines.join(QLatin1Char(';'));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// The temporary files of backups, restores and compactions in the site's folders, with their
// journals and lock files.
QStringList temporaryFiles(const testsupport::TempSite& site)
{
    static const QRegularExpression temporary(
        QStringLiteral("(-journal$|x\\.mdb$|restore|\\.(bak|old)(\\.\\d+)?(-journal)?\\.[A-Za-z0-9]{6}$|\\.ldb$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The databases' own lock files, and their journals: a writer killed before its journal's header
    // was written leaves one that is no hot journal, which SQLite itself discards at the next write
    // (a kept copy gets the journal of the database it was, on purpose).
    static const QRegularExpression databaseLock(
        QStringLiteral("^((rivedor|gsecplg|gconfig)\\.ldb|(rivedor|gsecplg|gconfig)\\.mdb-journal|rivedor\\.old(\\.\\d+)?-journal)$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString& folder : {site.dataDir(), site.backupDir(), site.programDir()})
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (temporary.match(name).hasMatch() && !databaseLock.match(name).hasMatch())
                found << folder + QLatin1Char('/') + name;
    return found;
}

}  // namespace

// Started by the test below in a process of its own: adds a company, then backs up, compacts and
// restores, over and over, saying on its output what it is about to do, until it is killed.
TEST(CrashChild, RunsTheFileOperationsUntilKilled)
{
    const QStringList folders = qEnvironmentVariable(kChildVariable).split(QLatin1Char('|'));
    if (folders.size() != 4)
        GTEST_SKIP() << "started by the crash test";
    const QString data = folders[0], backupFolder = folders[1], program = folders[2], round = folders[3];
    const QString database = data + QStringLiteral("/rivedor.mdb");
    const QString backup = backupFolder + QStringLiteral("/RIVEDOR.BAK");
    for (int i = 1;; ++i) {
        try {
            dao::Database db = dao::Engine::openDatabase(database, site_secrets::connectString());
            db.execute(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES (?, ?, 'GENERAL')"),
                       {QStringLiteral("K%1-%2").arg(round).arg(i), QStringLiteral("KEPT %1-%2").arg(round).arg(i)});
            db.close();
            mark(QStringLiteral("committed K%1-%2").arg(round).arg(i));
            mark(QStringLiteral("backup"));
            BackupContactDatabase(database, backup);
            mark(QStringLiteral("compaction"));
            CompactDatabases(data, program);
            mark(QStringLiteral("restore"));
            RestoreContactDatabase(backup, database);
            mark(QStringLiteral("done"));
        } catch (const std::exception& e) {
            mark(QStringLiteral("refused: ") + FailureText(e));
        }
    }
}

TEST(CrashTest, KilledAtRandomMomentsEveryDatabaseOpensWholeWithEveryCommittedRow)
{
    testsupport::TempSite site;
    site.addCompanies({{"A1", "ACME"}, {"B2", "BOLTS"}});
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    std::set<QString> committed{QStringLiteral("A1"), QStringLiteral("B2")};
    std::map<QString, int> killedDuring;
    int clearedFiles = 0;

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable),
                   site.dataDir() + QLatin1Char('|') + site.backupDir() + QLatin1Char('|') + site.programDir() +
                       QLatin1Char('|') + QString::number(round));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashChild.RunsTheFileOperationsUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The moment: a little after the child says it begins a step drawn at random, so that every
        // step is cut somewhere; the waits are on the child, each with its bound.
        static const char* const kSteps[] = {"committed", "backup", "compaction", "restore"};
        const QByteArray step = kSteps[random.bounded(4)];
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        const auto reached = [&] {
            const qsizetype first = output.indexOf("committed ");
            if (first < 0)
                return false;
            for (const QByteArray& line : output.mid(first).split('\n'))
                if (line.startsWith(step))
                    return true;
            return false;
        };
        while (!reached() && waited.elapsed() < 30000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(reached()) << output.toStdString();
        // Backup and restore take a few milliseconds, compaction some hundreds.
        child.waitForFinished(static_cast<int>(random.bounded(0, step == "compaction" ? 400 : 6)));
        ASSERT_EQ(child.state(), QProcess::Running) << "the child never ends by itself";
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("committed ")))
                committed.insert(line.mid(10));
        ++killedDuring[lines.isEmpty() ? QStringLiteral("start") : lines.last().section(QLatin1Char(' '), 0, 0)];

        QStringList databases{site.contactFile(), site.securityFile(), site.configFile()};
        // There is no backup before the first one is complete, nor a kept copy before the first restore.
        if (QFile::exists(site.backupDir() + QStringLiteral("/RIVEDOR.BAK")))
            databases << site.backupDir() + QStringLiteral("/RIVEDOR.BAK");
        static const QRegularExpression keptCopy(QStringLiteral("^RIVEDOR\\.OLD(\\.\\d+)?$"));
        for (const QString& kept : QDir(site.dataDir()).entryList(QDir::Files))
            if (keptCopy.match(kept).hasMatch())
                databases << site.dataDir() + QLatin1Char('/') + kept;
        for (const QString& file : databases)
            EXPECT_EQ(integrityOf(file), QStringLiteral("ok")) << file.toStdString();

        const QStringList codes =
            testsupport::TempSite::rows(site.contactFile(), QStringLiteral("SELECT Vendor_Number FROM Listing"));
        for (const QString& code : committed)
            EXPECT_TRUE(codes.contains(code)) << "lost " << code.toStdString();
        EXPECT_EQ(testsupport::TempSite::rows(site.securityFile(), QStringLiteral("SELECT count(*) FROM gSecurity")),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(testsupport::TempSite::rows(site.configFile(), QStringLiteral("SELECT count(*) FROM gConfig")),
                  QStringList{QStringLiteral("1")});

        // The next start-up clears what the killed operation left, and nothing else is left.
        const QStringList before = temporaryFiles(site);
        Retry().strDataPath = site.dataDir();
        ClearSiteLeftovers();
        clearedFiles += static_cast<int>(before.size());
        EXPECT_EQ(temporaryFiles(site), QStringList()) << "after clearing " << before.join(", ").toStdString();
    }
    std::cout << "[ crash   ] killed during:";
    for (const auto& [phase, count] : killedDuring)
        std::cout << ' ' << phase.toStdString() << '=' << count;
    std::cout << "; temporary files cleared at the next start-up: " << clearedFiles << "; rows committed: " << committed.size()
              << std::endl;
}
