// Start-up timed from outside, as a user makes one: from the host's start command (`morv-host --site
// DIR start`) to the main window first drawn on an X server, each start under a fresh session bus of
// its own, on the demo site and on a large site (100,000 companies, 300,000 people). Beside the demo
// figure, a bare Qt Widgets program's start to its window drawn, timed the same way and interleaved
// with it; beside the large one, the `sqlcipher` shell's time for the sorted company names of the
// same site.
//
//   build/bench/startup_timer [--runs N] [--sites DIR] [--companies N] [--only demo|large] [--bin DIR]
//
// The programs draw on the X server of DISPLAY; without one, the timer starts an Xvfb of its own.
// A window drawn off screen (QT_QPA_PLATFORM=offscreen) or a bus kept warm from start to start
// would time less than a user waits: the children get neither.
// Each start is followed by one timed wholly from outside by bench/startup/outside.sh (the shell's
// clock, to the X server's notice that the window is mapped), on the same X server, sites and
// binaries, so that both figures meet the same load; each line gives both and whether they agree.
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
#include <cmath>
#include <cstdio>
#include <csignal>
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

// The X server the programs draw on: DISPLAY's, or an Xvfb started here for the timer's run.
class XServer {
public:
    ~XServer()
    {
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            if (!xvfb_.waitForFinished(5000))
                xvfb_.kill();
        }
    }

    QString display()
    {
        if (!display_.isEmpty())
            return display_;
        display_ = qEnvironmentVariable("DISPLAY");
        if (!display_.isEmpty())
            return display_;
        for (int n = 90 + int(QCoreApplication::applicationPid() % 100); n < 400; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            // Without -noreset the server starts itself afresh whenever its last client has gone,
            // which a user's server, with its desktop always connected, never does: each start
            // would meet a server just reset, or still resetting.
            xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1600x1200x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                 QStringLiteral("-noreset")});
            if (!xvfb_.waitForStarted(5000))
                die(QStringLiteral("no DISPLAY, and Xvfb cannot start"));
            const qint64 start = nowNs();
            while (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && nowNs() - start < 10'000'000'000 &&
                   xvfb_.state() == QProcess::Running)
                QThread::msleep(5);
            if (xvfb_.state() != QProcess::Running)
                continue;  // another server took the number meanwhile
            QThread::msleep(100);
            display_ = QStringLiteral(":%1").arg(n);
            return display_;
        }
        die(QStringLiteral("no free X display number for Xvfb"));
    }

private:
    QString display_;
    QProcess xvfb_;
};

XServer& xServer()
{
    static XServer server;
    return server;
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

// Ends a start: the add-in by a Drop over the start's own bus, whose address the start wrote down
// with the program's process id; the bare window, which has no bus service, by a signal.
void endStart(const QString& busFile, bool addIn)
{
    QFile f(busFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = f.readAll().split('\n');
    const QString address = QString::fromUtf8(lines.value(0).trimmed());
    if (address.isEmpty())
        return;
    if (const pid_t program = pid_t(lines.value(1).trimmed().toLongLong()); program > 0 && !addIn) {
        kill(program, SIGTERM);
        return;
    }
    const QString name = QStringLiteral("startup-timer-%1").arg(nowNs());
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected() && bus.interface()->isServiceRegistered(kProgId))
            bus.call(QDBusMessage::createMethodCall(kProgId, QStringLiteral("/clsMain"),
                                                    QStringLiteral("PELLORIN._clsMain"), QStringLiteral("Drop")));
    }
    QDBusConnection::disconnectFromBus(name);
}

struct Run {
    double toProcessMs;  // start command to the add-in's main()
    double totalMs;      // start command to the main window drawn
    qint64 keysDerived;  // by the add-in, until then
};

// One start as a user makes one: `program` with `args` under a fresh session bus of its own
// (dbus-run-session, timed with it), drawing on the X server, timed to its window's first paint.
Run startOnce(const QString& program, const QStringList& args, const QString& programDir, const QString& sitesDir)
{
    const QString marker = sitesDir + QStringLiteral("/marker");
    const QString busFile = sitesDir + QStringLiteral("/bus");
    QFile::remove(marker);
    QFile::remove(busFile);
    QProcess run;
    run.setProgram(QStringLiteral("dbus-run-session"));
    run.setArguments(QStringList{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                 QStringLiteral("printf '%s\\n%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\" $$ >\"$0\"; exec \"$@\""),
                                 busFile, program} +
                     args);
    // What the bus daemon and the programs say is left out of the figures; a start that fails ends
    // the timer below.
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("DISPLAY"), xServer().display());
    env.insert(QStringLiteral("PELLORIN_STARTUP_MARKER"), marker);
    if (!programDir.isEmpty())
        env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), programDir);
    run.setProcessEnvironment(env);

    const qint64 start = nowNs();
    run.start();
    std::optional<qint64> shown;
    // The marker holds the paint's own time: a slow look at it changes no figure, while a busy one
    // would take a core from the start it times.
    while (!(shown = markerTime(marker, "shown"))) {
        if (nowNs() - start > kShownTimeoutNs)
            die(QStringLiteral("%1: no window was shown within %2 s").arg(program).arg(kShownTimeoutNs / 1'000'000'000));
        if (run.state() == QProcess::NotRunning)
            die(QStringLiteral("%1 ended before its window was shown").arg(program));
        QThread::msleep(10);
    }
    const qint64 main = markerTime(marker, "main").value_or(*shown);
    const qint64 derived = markerTime(marker, "derived").value_or(-1);
    endStart(busFile, !programDir.isEmpty());
    if (!run.waitForFinished(20000)) {
        run.kill();
        run.waitForFinished(5000);
    }
    return {double(main - start) / 1e6, double(*shown - start) / 1e6, derived};
}

Run startHost(const QString& siteDir, const QString& sitesDir)
{
    return startOnce(binDir() + QStringLiteral("/morv-host"), {QStringLiteral("--site"), siteDir, QStringLiteral("start")},
                     programDirOf(siteDir), sitesDir);
}

Run startBareWindow(const QString& sitesDir)
{
    return startOnce(QStringLiteral(PELLORIN_BENCH_DIR "/bare_window"), {}, QString(), sitesDir);
}

// ---- the same start timed from outside -------------------------------------------------------------

struct Outside {
    QString sitesDir;
    int companies = 0;
};

Outside& outside()
{
    static Outside o;
    return o;
}

// One start of `what` (demo, large or bare) timed by outside.sh; negative when it could not be timed.
double outsideOnce(const char* what)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xServer().display());
    script.setProcessEnvironment(env);
    script.setStandardErrorFile(QProcess::nullDevice());
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(PELLORIN_SOURCE_DIR "/bench/startup/outside.sh"), QStringLiteral("--runs"),
                  QStringLiteral("1"), QStringLiteral("--by"), QStringLiteral("window"), QStringLiteral("--only"),
                  QString::fromLatin1(what), QStringLiteral("--sites"), outside().sitesDir, QStringLiteral("--bin"),
                  binDir(), QStringLiteral("--companies"), QString::number(outside().companies)});
    if (!script.waitForFinished(int(kShownTimeoutNs / 1'000'000) + 30000)) {
        script.kill();
        script.waitForFinished(5000);
        return -1;
    }
    if (script.exitCode() != 0)
        return -1;
    static const QRegularExpression figure(QStringLiteral("median ([0-9.]+) ms"));
    const auto m = figure.match(QString::fromLocal8Bit(script.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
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
    std::erase_if(v, [](double x) { return x < 0; });
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The timer's median beside the outside one, and whether they agree within 10%.
QString beside(double timer, double outsideMs)
{
    if (outsideMs < 0)
        return QStringLiteral("outside: not timed");
    const double ratio = timer / outsideMs;
    return QStringLiteral("outside %1 ms: %2x, %3").arg(outsideMs, 0, 'f', 1).arg(ratio, 0, 'f', 2)
        .arg(std::abs(ratio - 1) <= 0.10 ? QStringLiteral("agree") : QStringLiteral("DISAGREE"));
}

// The demo site's start-ups interleaved with the bare program's, so that both meet the same load.
void measureDemo(const QString& siteDir, int runs, const QString& sitesDir)
{
    const Run first = startHost(siteDir, sitesDir);  // also warms the file cache
    startBareWindow(sitesDir);
    std::vector<double> totals, toProcess, bare, outsideTotals, outsideBare;
    for (int i = 0; i < runs; ++i) {
        const Run r = startHost(siteDir, sitesDir);
        totals.push_back(r.totalMs);
        toProcess.push_back(r.toProcessMs);
        outsideTotals.push_back(outsideOnce("demo"));
        bare.push_back(startBareWindow(sitesDir).totalMs);
        outsideBare.push_back(outsideOnce("bare"));
    }
    std::printf("demo   start to main window shown: median %7.1f ms, min %7.1f ms, first run %7.1f ms "
                "(start to add-in process %5.1f ms) | bare Qt window: median %6.1f ms, min %6.1f ms; "
                "goal at most 2.2x: %.2fx, %s\n",
                median(totals), *std::min_element(totals.begin(), totals.end()), first.totalMs, median(toProcess),
                median(bare), *std::min_element(bare.begin(), bare.end()), median(totals) / median(bare),
                median(totals) <= 2.2 * median(bare) ? "met" : "MISSED");
    std::printf("       timed from outside: demo %s | bare window %s | demo against the bare window %.2fx\n",
                qPrintable(beside(median(totals), median(outsideTotals))),
                qPrintable(beside(median(bare), median(outsideBare))), median(outsideTotals) / median(outsideBare));
    std::fflush(stdout);
}

void measureLarge(const QString& siteDir, int runs, const QString& sitesDir)
{
    const site::Layout layout = site::Layout::of(siteDir);
    const Run first = startHost(siteDir, sitesDir);
    std::vector<double> totals, toProcess, derived, shell, outsideTotals;
    for (int i = 0; i < runs; ++i) {
        const Run r = startHost(siteDir, sitesDir);
        totals.push_back(r.totalMs);
        toProcess.push_back(r.toProcessMs);
        derived.push_back(double(r.keysDerived));
        outsideTotals.push_back(outsideOnce("large"));
        if (i % 2 == 0)
            shell.push_back(shellSortedNamesMs(layout.dataDir + QStringLiteral("/rivedor.mdb")));
    }
    std::printf("large  start to main window shown: median %7.1f ms, min %7.1f ms, first run %7.1f ms "
                "(start to add-in process %5.1f ms, keys derived %s) | sqlcipher shell, sorted names: median "
                "%6.1f ms; goal at most 2x: %.2fx, %s\n",
                median(totals), *std::min_element(totals.begin(), totals.end()), first.totalMs, median(toProcess),
                median(derived) < 0 ? "?" : qPrintable(QString::number(median(derived))), median(shell),
                median(totals) / median(shell), median(totals) <= 2 * median(shell) ? "met" : "MISSED");
    std::printf("       timed from outside: large %s | large against the shell %.2fx\n",
                qPrintable(beside(median(totals), median(outsideTotals))), median(outsideTotals) / median(shell));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // The demo site's pictures are drawn with fonts, which need a GUI application: this process draws
    // them off screen; the programs it times get the X server.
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
    QDir().mkpath(sitesDir);
    sitesDir = QDir(sitesDir).absolutePath();
    outside() = {sitesDir, companies};
    // The sites' password lives in a secrets file of their own; the user's stays untouched.
    qputenv("PELLORIN_SECRETS", QFile::encodeName(sitesDir + QStringLiteral("/site.secrets")));
    site_secrets::reload();
    dao::setKeyStore({site_secrets::findDerivedKey, site_secrets::keepDerivedKey});  // as morv-host init-site

    const QString demo = sitesDir + QStringLiteral("/demo");
    const QString large = sitesDir + QStringLiteral("/large-%1").arg(companies);
    if (only.isEmpty() || only == QLatin1String("demo")) {
        ensureSite(demo, true, 0);
        measureDemo(demo, runs, sitesDir);
    }
    if (only.isEmpty() || only == QLatin1String("large")) {
        ensureSite(large, false, companies);
        measureLarge(large, runs, sitesDir);
    }
    return 0;
}
