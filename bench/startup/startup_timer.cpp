// Start-up timed from outside, as a user sees it: from the host's start command (`morv-host --site DIR
// start`) to the main window first drawn, on the demo site and on a large site (100,000 companies,
// 300,000 people). Beside each figure, the `sqlcipher` shell's time for the sorted company names of
// the same site.
//
// Run under a session bus: dbus-run-session -- build/bench/startup_timer [--runs N] [--sites DIR]
//                          [--companies N] [--only demo|large] [--bin DIR]
// The sites are made once in the sites folder (build/bench/startup-sites), each with a program folder
// of its own for its gConfig.mdb (PELLORIN_PROGRAM_DIR) and a secrets file beside them
// (PELLORIN_SECRETS), and kept for later runs; the user's own site and secrets stay untouched.
// --bin times the morv-host and pellorin of another build (the sites are made with this one's).
#include "common/site_secrets.h"
#include "platform/dao/dao.h"
#include "site/site.h"

#include <QGuiApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

const QString kProgId = QStringLiteral("PELLORIN.clsMain");
const char* const kCategories[] = {"CONTRACTORS", "GENERAL", "INACTIVE", "MANUFACTURERS", "SUPPLIERS", "UTILITIES"};
constexpr int kPeoplePerCompany = 3;
constexpr qint64 kShownTimeoutNs = 120'000'000'000;

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

[[noreturn]] void die(const QString& message)
{
    std::fprintf(stderr, "startup_timer: %s\n", qPrintable(message));
    std::exit(1);
}

QString& binDir()
{
    static QString dir = QStringLiteral(PELLORIN_BIN_DIR);
    return dir;
}

// The add-in's program folder for a site: where its gConfig.mdb lives.
QString programDirOf(const QString& siteDir) { return siteDir + QStringLiteral("/program"); }

// ---- the sites ------------------------------------------------------------------------------------

void fillLarge(const QString& rivedor, int companies)
{
    dao::Database db = dao::Engine::openDatabase(rivedor, site_secrets::connectString());
    db.beginTrans();
    for (const char* category : kCategories)
        if (QString::fromLatin1(category) != QLatin1String("GENERAL"))
            db.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES (?)"), {QString::fromLatin1(category)});
    const QString company = QStringLiteral(
        "INSERT INTO Listing (Vendor_Number, Company_Name, Address1, City, State, ZipCode, Country, Telephone, "
        "Category, Notes, Last_Update, Last_By, Logo_Path, Rating) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString person = QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Work, xField1) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < companies; ++i) {
        const QString code = QString::number(100000 + i);
        db.execute(company, {code, QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0')),
                             QStringLiteral("%1 MAIN STREET").arg(i), QStringLiteral("SPRINGFIELD"), QStringLiteral("IL"),
                             QStringLiteral("62701"), QStringLiteral("UNITED STATES"), QStringLiteral("555-0100"),
                             QString::fromLatin1(kCategories[i % 6]), QStringLiteral("Notes of company %1.").arg(i),
                             QStringLiteral("01/02/2026"), QStringLiteral("BENCH"), QStringLiteral("NONE"),
                             QString::number(i % 6)});
        for (int p = 0; p < kPeoplePerCompany; ++p)
            db.execute(person, {code, QStringLiteral("PERSON %1-%2").arg(i).arg(p), QStringLiteral("BUYER"),
                                QStringLiteral("555-0101"), QStringLiteral("NONE")});
    }
    db.commitTrans();
    db.close();
}

// A site folder is complete once its "made" file is there; a half-made one is made again.
void ensureSite(const QString& dir, bool demo, int companies)
{
    const QString made = dir + QStringLiteral("/made");
    if (QFileInfo::exists(made))
        return;
    QDir(dir).removeRecursively();
    std::fprintf(stderr, "making the %s site in %s ...\n", demo ? "demo" : "large", qPrintable(dir));
    site::Options options;
    options.dir = dir;
    options.programDir = programDirOf(dir);
    if (!QDir().mkpath(options.programDir))
        die(QStringLiteral("cannot create %1").arg(options.programDir));
    options.demo = demo;
    QString error;
    if (!site::create(options, &error))
        die(error);
    if (!demo)
        fillLarge(site::Layout::of(dir).dataDir + QStringLiteral("/rivedor.mdb"), companies);
    QFile f(made);
    if (!f.open(QIODevice::WriteOnly))
        die(QStringLiteral("cannot write %1").arg(made));
}

// ---- one start-up ---------------------------------------------------------------------------------

bool onBus() { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kProgId); }

void dropAddIn()
{
    if (!onBus())
        return;
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        kProgId, QStringLiteral("/clsMain"), QStringLiteral("PELLORIN._clsMain"), QStringLiteral("Drop")));
    for (int i = 0; i < 10000 && onBus(); ++i)
        QThread::msleep(1);
}

std::optional<qint64> markerTime(const QString& file, const QByteArray& what)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == what)
            return parts[1].toLongLong();
    }
    return std::nullopt;
}

struct Run {
    double toProcessMs;  // start command to the add-in's main()
    double totalMs;      // start command to the main window drawn
    qint64 keysDerived;  // by the add-in, until then
};

Run startOnce(const QString& siteDir, const QString& marker)
{
    dropAddIn();
    QFile::remove(marker);
    QProcess host;
    host.setProgram(binDir() + QStringLiteral("/morv-host"));
    host.setArguments({QStringLiteral("--site"), siteDir, QStringLiteral("start")});
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELLORIN_STARTUP_MARKER"), marker);
    env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), programDirOf(siteDir));
    host.setProcessEnvironment(env);

    const qint64 start = nowNs();
    host.start();
    std::optional<qint64> shown;
    while (!(shown = markerTime(marker, "shown"))) {
        if (nowNs() - start > kShownTimeoutNs)
            die(QStringLiteral("the main window was not shown within %1 s").arg(kShownTimeoutNs / 1'000'000'000));
        if (host.state() == QProcess::NotRunning)
            die(QStringLiteral("morv-host ended before the main window was shown"));
        QThread::usleep(500);
    }
    const qint64 main = markerTime(marker, "main").value_or(*shown);
    const qint64 derived = markerTime(marker, "derived").value_or(-1);
    dropAddIn();
    if (!host.waitForFinished(20000))
        host.kill();
    return {double(main - start) / 1e6, double(*shown - start) / 1e6, derived};
}

// ---- the sqlcipher shell --------------------------------------------------------------------------

// The shell's own timer for the sorted names, the key derived by a statement before it. The shell
// has no JETTEXT collation, so it cannot use the name index: it reads the table and sorts with its
// own case-blind collation. The password goes through the
// shell's standard input, never its command line.
double shellSortedNamesMs(const QString& rivedor)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {rivedor});
    if (!shell.waitForStarted())
        return -1;
    QByteArray script = "PRAGMA key = '" + site_secrets::databasePassword().toUtf8() + "';\n";
    script += "SELECT count(*) FROM sqlite_master;\n"
              ".output /dev/null\n"
              ".timer on\n"
              "SELECT Company_Name FROM Listing NOT INDEXED ORDER BY Company_Name COLLATE NOCASE;\n";
    shell.write(script);
    shell.closeWriteChannel();
    if (!shell.waitForFinished(60000))
        return -1;
    static const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    const auto m = timer.match(QString::fromLocal8Bit(shell.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() * 1000.0 : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void measure(const QString& name, const QString& siteDir, int runs, const QString& sitesDir)
{
    const site::Layout layout = site::Layout::of(siteDir);
    const QString marker = sitesDir + QStringLiteral("/marker");
    const Run first = startOnce(siteDir, marker);  // also warms the file cache
    std::vector<double> totals, toProcess, derived;
    for (int i = 0; i < runs; ++i) {
        const Run r = startOnce(siteDir, marker);
        totals.push_back(r.totalMs);
        toProcess.push_back(r.toProcessMs);
        derived.push_back(double(r.keysDerived));
    }
    const double shell = shellSortedNamesMs(layout.dataDir + QStringLiteral("/rivedor.mdb"));
    std::printf("%-6s start to main window shown: median %7.1f ms, min %7.1f ms, first run %7.1f ms "
                "(start to add-in process %5.1f ms, keys derived %s) | sqlcipher shell, sorted names: %6.1f ms\n",
                qPrintable(name), median(totals), *std::min_element(totals.begin(), totals.end()), first.totalMs,
                median(toProcess), median(derived) < 0 ? "?" : qPrintable(QString::number(median(derived))), shell);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // The demo site's pictures are drawn with fonts, which need a GUI application (off screen here).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 7;
    int companies = 100000;
    QString only;
    QString sitesDir = QStringLiteral(PELLORIN_BENCH_DIR "/startup-sites");
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--companies"))
            companies = std::max(1, value.toInt()), ++i;
        else if (args[i] == QLatin1String("--only"))
            only = value, ++i;
        else if (args[i] == QLatin1String("--sites"))
            sitesDir = value, ++i;
        else if (args[i] == QLatin1String("--bin"))
            binDir() = QDir(value).absolutePath(), ++i;
        else
            die(QStringLiteral("usage: startup_timer [--runs N] [--sites DIR] [--companies N] [--only demo|large] "
                               "[--bin DIR]"));
    }
    if (!QDBusConnection::sessionBus().isConnected())
        die(QStringLiteral("no session bus: run under dbus-run-session"));
    if (onBus())
        die(QStringLiteral("an add-in already serves PELLORIN.clsMain on this bus"));
    QDir().mkpath(sitesDir);
    sitesDir = QDir(sitesDir).absolutePath();
    // The sites' password lives in a secrets file of their own; the user's stays untouched.
    qputenv("PELLORIN_SECRETS", QFile::encodeName(sitesDir + QStringLiteral("/site.secrets")));
    site_secrets::reload();
    dao::setKeyStore({site_secrets::findDerivedKey, site_secrets::keepDerivedKey});  // as morv-host init-site

    const QString demo = sitesDir + QStringLiteral("/demo");
    const QString large = sitesDir + QStringLiteral("/large-%1").arg(companies);
    if (only.isEmpty() || only == QLatin1String("demo")) {
        ensureSite(demo, true, 0);
        measure(QStringLiteral("demo"), demo, runs, sitesDir);
    }
    if (only.isEmpty() || only == QLatin1String("large")) {
        ensureSite(large, false, companies);
        measure(QStringLiteral("large"), large, runs, sitesDir);
    }
    return 0;
}
