// The import of companies into an empty site at 10,000, 100,000 and 300,000 companies, each beside the
// same work done by a C program against the built-in SQLCipher alone (import_reference: the same table,
// indexes, collation and search index, per block of 5,000 lines, no checks against stored rows) and
// beside the sqlcipher shell's plain ".import" of the same rows, all in the same run.
// Each figure is the wall time; the processor time (user and system, the program's own or the child's)
// is given beside it, which other work on the machine disturbs less.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_import
#include "common/host_context.h"
#include "common/retry_state.h"
#include "exchange/exchange_runs.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCategories = 20;
// The shell's and the reference's files take a raw key and salt, as the add-in opens its files.
const QByteArray kRawKey = "x'" + QByteArray(64, 'A') + QByteArray(32, '5') + "'";

QString code(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); }

// A company line as the export writes it for the rows bench_exchange stores (notes' line breaks as
// plus-minus signs), its fields joined by `delimiter`.
QByteArray companyLine(int i, char delimiter)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray fields[] = {
        code(i).toLatin1(), "COMPANY " + n + " SUPPLY", n + " INDUSTRIAL PARKWAY", "BUILDING " + QByteArray::number(i % 40),
        "SPRINGFIELD", "IL", "62701", "UNITED STATES", "217-555-0100", "217-555-0101", "217-555-0102", "217-555-0103",
        "217-555-0104", "WWW.COMPANY" + n + ".EXAMPLE", "SALES@COMPANY" + n + ".EXAMPLE", "C:\\LOGOS\\" + n + ".JPG",
        "Account opened in 2019.\xB1" "Deliveries on weekdays, ask for the yard office.\xB1" "Terms net 30.",
        "03/14/2024", "MAINTENANCE MANAGER", "C:\\LOGOS\\" + n + ".JPG",
        QStringLiteral("CATEGORY %1").arg(i % kCategories, 2, 10, QLatin1Char('0')).toLatin1(), "3", "ISO 9001", "NET 30",
        "FOB ORIGIN", " ", " ", "REGION " + QByteArray::number(i % 9)};
    QByteArray line;
    for (const QByteArray& f : fields) {
        if (!line.isEmpty())
            line += delimiter;
        line += f;
    }
    return line + "\r\n";
}

struct Files {
    QTemporaryDir dir;
    QString dotted, piped;
};

// The import file (middle dot) and the same rows for the shell (pipe), made once per size.
const Files& files(int companies)
{
    static std::map<int, std::unique_ptr<Files>> made;
    auto& f = made[companies];
    if (!f) {
        f = std::make_unique<Files>();
        f->dotted = f->dir.filePath(QStringLiteral("companies-dot.txt"));
        f->piped = f->dir.filePath(QStringLiteral("companies-pipe.txt"));
        QFile dot(f->dotted), pipe(f->piped);
        dot.open(QIODevice::WriteOnly);
        pipe.open(QIODevice::WriteOnly);
        for (int i = 0; i < companies; ++i) {
            dot.write(companyLine(i, '\xB7'));
            pipe.write(companyLine(i, '|'));
        }
    }
    return *f;
}

double cpuMs(const rusage& u)
{
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

struct Timing {
    double wall = 0, cpu = 0;  // milliseconds
};

// A program run to its end with `input` on its standard input; its output is dropped. False, with its
// error output, when it failed or wrote to its error output.
bool runChild(const QString& program, const QStringList& args, const QByteArray& input, Timing& t, QByteArray& errors)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : args)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int in[2], err[2];
    if (pipe(in) != 0 || pipe(err) != 0)
        return false;
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(err[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(in[1]);
        close(err[0]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(err[1]);
    if (write(in[1], input.constData(), static_cast<size_t>(input.size())) != input.size())
        errors = "input not written";
    close(in[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, got);
    close(err[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    t.wall = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    t.cpu = cpuMs(usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && errors.isEmpty();
}

// Mean milliseconds of each benchmark, for the summary at the end.
std::map<std::string, Timing>& means()
{
    static std::map<std::string, Timing> m;
    return m;
}

void record(benchmark::State& state, const std::string& what, const Timing& total, int companies)
{
    const auto runs = static_cast<double>(state.iterations());
    const Timing mean{total.wall / runs, total.cpu / runs};
    means()[what + "/" + std::to_string(companies)] = mean;
    state.counters["ms per 1000 rows"] = mean.wall * 1000.0 / companies;
    state.counters["cpu ms"] = mean.cpu;
}

void BM_ImportIntoAnEmptySite(benchmark::State& state)
{
    const int companies = static_cast<int>(state.range(0));
    const Files& f = files(companies);
    Timing total;
    int added = 0;
    for (auto _ : state) {
        testsupport::TempSite site;
        site.handOverHostContext();
        Host().strAccessLevel = QStringLiteral("2");
        Retry().intRetryCount = 2;
        Retry().strDataPath = site.dataDir();
        added = 0;
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer t;
        t.start();
        RunImport(exchange::ImportKind::Company, f.dotted,
                  [&](const QString& status) { added += status.startsWith(QLatin1String("SUCCESS")); });
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        getrusage(RUSAGE_SELF, &after);
        state.SetIterationTime(ms / 1e3);
        total.wall += ms;
        total.cpu += cpuMs(after) - cpuMs(before);
    }
    if (added != companies)
        state.SkipWithError("not every line was added");
    record(state, "import", total, companies);
}

void BM_ReferenceLoaderOfTheSameRows(benchmark::State& state)
{
    const int companies = static_cast<int>(state.range(0));
    const Files& f = files(companies);
    Timing total;
    for (auto _ : state) {
        QTemporaryDir dir;
        Timing t;
        QByteArray errors;
        if (!runChild(QStringLiteral(PELLORIN_IMPORT_REFERENCE), {dir.filePath(QStringLiteral("reference.db")), f.dotted},
                      kRawKey + "\n", t, errors)) {
            state.SkipWithError(errors.constData());
            return;
        }
        state.SetIterationTime(t.wall / 1e3);
        total.wall += t.wall;
        total.cpu += t.cpu;
    }
    record(state, "reference", total, companies);
}

// The shell's table has the same columns and indexes of the same columns, but neither the add-in's
// collation (which it cannot load) nor a search index (the distribution's shell has no FTS5).
void BM_ShellImportOfTheSameRows(benchmark::State& state)
{
    const int companies = static_cast<int>(state.range(0));
    const Files& f = files(companies);
    const QByteArray table =
        "CREATE TABLE Listing (Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, "
        "Telephone, AltPhone, Fax, Cell, Pager, WebSite, EMail, Logo_Path, Notes, Last_Update, Last_By, Logo_Path2, "
        "Category, Rating, xField1, xField2, xField3, xField4, xField5, xField6);\n"
        "CREATE INDEX Listing_Vendor_Number ON Listing (Vendor_Number);\n"
        "CREATE INDEX Listing_Company_Name ON Listing (Company_Name, Vendor_Number);\n"
        "CREATE INDEX Listing_Category ON Listing (Category, Company_Name, Vendor_Number);\n";
    // CSV mode takes CR LF as the end of a row; none of the values holds a quote.
    const QByteArray script = ".mode csv\n.separator \"|\"\n.import " + QFile::encodeName(f.piped) + " Listing\n";
    const auto shell = [](const QString& database, const QByteArray& sql, Timing& t) {
        QByteArray errors;
        return runChild(QStringLiteral("sqlcipher"), {database}, "PRAGMA key = \"" + kRawKey + "\";\n" + sql, t, errors);
    };
    Timing total;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("shell.db"));
        Timing t;
        shell(target, table, t);
        if (!shell(target, script, t)) {
            state.SkipWithError("the sqlcipher shell failed");
            return;
        }
        state.SetIterationTime(t.wall / 1e3);
        total.wall += t.wall;
        total.cpu += t.cpu;
    }
    record(state, "shell", total, companies);
}

// Each size's three figures side by side; fewer runs of the larger sizes keep the run to minutes.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime();
}
BENCHMARK(BM_ImportIntoAnEmptySite)->Apply(sizes)->Arg(10000)->Iterations(3);
BENCHMARK(BM_ReferenceLoaderOfTheSameRows)->Apply(sizes)->Arg(10000)->Iterations(3);
BENCHMARK(BM_ShellImportOfTheSameRows)->Apply(sizes)->Arg(10000)->Iterations(3);
BENCHMARK(BM_ImportIntoAnEmptySite)->Apply(sizes)->Arg(100000)->Iterations(2);
BENCHMARK(BM_ReferenceLoaderOfTheSameRows)->Apply(sizes)->Arg(100000)->Iterations(2);
BENCHMARK(BM_ShellImportOfTheSameRows)->Apply(sizes)->Arg(100000)->Iterations(2);
BENCHMARK(BM_ImportIntoAnEmptySite)->Apply(sizes)->Arg(300000)->Iterations(1);
BENCHMARK(BM_ReferenceLoaderOfTheSameRows)->Apply(sizes)->Arg(300000)->Iterations(1);
BENCHMARK(BM_ShellImportOfTheSameRows)->Apply(sizes)->Arg(300000)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto& m = means();
    const auto ratio = [&](const std::string& a, const std::string& b) {
        return QStringLiteral("%1 (processor time %2)")
            .arg(m.at(a).wall / m.at(b).wall, 0, 'f', 2)
            .arg(m.at(a).cpu / m.at(b).cpu, 0, 'f', 2)
            .toStdString();
    };
    for (const int n : {10000, 100000, 300000}) {
        const std::string size = "/" + std::to_string(n);
        if (m.count("import" + size) && m.count("reference" + size))
            std::printf("%d companies: import / same-work reference %s, goal at most 1.25\n", n,
                        ratio("import" + size, "reference" + size).c_str());
        if (m.count("import" + size) && m.count("shell" + size) && m.count("reference" + size))
            std::printf("%d companies: import / shell %s; reference / shell %s\n", n, ratio("import" + size, "shell" + size).c_str(),
                        ratio("reference" + size, "shell" + size).c_str());
    }
    // per 1,000 rows: 30 times the rows
    const auto growth = [&](const std::string& what) {
        const Timing& small = m.at(what + "/10000");
        const Timing& large = m.at(what + "/300000");
        return QStringLiteral("%1 (processor time %2)")
            .arg(large.wall / 30.0 / small.wall, 0, 'f', 2)
            .arg(large.cpu / 30.0 / small.cpu, 0, 'f', 2)
            .toStdString();
    };
    if (m.count("import/10000") && m.count("import/300000"))
        std::printf("import per 1,000 rows at 300,000 / at 10,000: %s, goal at most 1.3\n", growth("import").c_str());
    if (m.count("reference/10000") && m.count("reference/300000"))
        std::printf("reference per 1,000 rows at 300,000 / at 10,000: %s\n", growth("reference").c_str());
    benchmark::Shutdown();
    return 0;
}
