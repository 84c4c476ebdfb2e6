// Several add-ins starting together on one base-level site: each runs the first start-up's upgrade
// check (one of them upgrades 100,000 companies to V20 while the others meet its lock) and says which
// boxes it showed and how long it took. Timed, so it is a tool and not a test.
//
//   bench_together [rounds]    (default 5; PELLORIN_BENCH_COMPANIES, PELLORIN_BENCH_INSTANCES and
//                               PELLORIN_BENCH_RETRY change 100,000 companies, 4 instances, 10 attempts)
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "data/schema.h"
#include "data/upgrades.h"
#include "platform/automation/automation.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "platform/forms/testing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// An unset, non-numeric, zero or negative value gives the fallback: with PELLORIN_BENCH_INSTANCES
// set to 0 or to "four" the run still uses 4 instances.
int setting(const char* name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

struct SilentHostLibrary : automation::Object {
    vb::Variant call(const QString&, const automation::Args&) override { return {}; }
};

// One instance: waits for "go", runs the upgrade check, answers "<boxes> <ms> <titles>".
int instance(const QString& root)
{
    automation::registerFactory(QStringLiteral("vuruvod.clsMorv"), [] { return std::make_shared<SilentHostLibrary>(); });
    forms::testing::ScriptedBoxes boxes;
    Retry().strDataPath = root + QStringLiteral("/data");
    Retry().intRetryCount = static_cast<int16_t>(setting("PELLORIN_BENCH_RETRY", 10));
    // The endl flushes as well as ends the line: main waits for this whole line, and text left in
    // the stream's buffer would hold it up until its timeout.
    std::cout << "ready" << std::endl;
    std::string go;
    // Blocks until main releases the instances, and the timer starts only afterwards, so process
    // start-up is not in the measured time.
    std::getline(std::cin, go);
    QElapsedTimer timer;
    timer.start();
    CheckVersionUpgrades();
    const qint64 ms = timer.elapsed();
    QStringList titles;
    for (const forms::ShownBox& b : boxes.shown())
        titles << b.title;
    // The titles come last because they may hold spaces: main splits at each space, takes the
    // first two parts as boxes and time, and joins the rest again.
    std::cout << boxes.count() << ' ' << ms << ' ' << titles.join(QStringLiteral(", ")).toStdString() << std::endl;
    forms::discardAllForms();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is made, which picks its platform then; the started
    // instances inherit it and need no display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--instance"))
        return instance(QString::fromLocal8Bit(argv[2]));

    // atoi gives 0 for text that is no number, so such an argument, like 0 or a negative one,
    // means one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int companies = setting("PELLORIN_BENCH_COMPANIES", 100000);
    const int instances = setting("PELLORIN_BENCH_INSTANCES", 4);
    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/program"), data = root.path() + QStringLiteral("/data");
    QDir().mkpath(program);
    QDir().mkpath(data);
    const QString secrets = root.path() + QStringLiteral("/site.secrets");
    // Set in this process before any instance starts, since QProcess hands its environment on: the
    // instances get the same secrets file and program folder.
    qputenv("PELLORIN_SECRETS", secrets.toLocal8Bit());
    qputenv("PELLORIN_PROGRAM_DIR", program.toLocal8Bit());
    site_secrets::write(QStringLiteral("benchx"), QStringLiteral("override"), secrets);

    std::cout << "making a base-level site of " << companies << " companies..." << std::endl;
    const QString templates = root.path() + QStringLiteral("/templates");
    QDir().mkpath(templates);
    CreateConfigDatabase(templates + QStringLiteral("/gConfig.mdb"));
    CreateSecurityDatabase(templates + QStringLiteral("/gSecplg.mdb"), SchemaLevel::Base);
    CreateContactDatabase(templates + QStringLiteral("/rivedor.mdb"), SchemaLevel::Base);
    {
        // The block ends the database object's life before the template is copied, and the single
        // transaction spares a commit per inserted company.
        dao::Database db = dao::Engine::openDatabase(templates + QStringLiteral("/rivedor.mdb"), site_secrets::connectString());
        db.beginTrans();
        for (int i = 1; i <= companies; ++i)
            db.execute(QStringLiteral("Insert into Listing(Vendor_Number, Company_Name, City, Category) values (?, ?, ?, ?)"),
                       {QString::number(i), QStringLiteral("COMPANY %1").arg(i), QStringLiteral("SPRINGFIELD"),
                        QStringLiteral("GENERAL")});
        db.commitTrans();
    }

    int roundsWithBoxes = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (const auto& [folder, name] : {std::pair{program, "gConfig.mdb"}, std::pair{data, "gSecplg.mdb"},
                                           std::pair{data, "rivedor.mdb"}}) {
            // QFile::copy does not overwrite, so without the removal a second round would start on
            // the files the first had already upgraded.
            QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
            QFile::copy(templates + QLatin1Char('/') + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name));
        }
        std::vector<std::unique_ptr<QProcess>> others;
        for (int i = 0; i < instances; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--instance"), root.path()});
            others.push_back(std::move(p));
        }
        // Waits until a full line is there, as waitForReadyRead may return on part of one; it
        // gives up after 30 s without new data or when the process ends. No instance gets its "go"
        // before this loop is through.
        for (auto& p : others)
            while (!p->canReadLine() && p->waitForReadyRead(30000)) {
            }
        // Takes the "ready" line out of the buffer, so that the next line read from the process is
        // its answer.
        for (auto& p : others)
            p->readLine();
        // Written out at once: QProcess would otherwise send it only while waiting on that process.
        for (auto& p : others) {
            p->write("go\n");
            p->waitForBytesWritten(10000);
        }
        int boxes = 0;
        QStringList times;
        QStringList titles;
        for (auto& p : others) {
            p->waitForFinished(120000);
            // An answer "2 5230 Upgrade, Notice" gives 2 boxes, 5230 ms and the rest as titles; "0
            // 812 " loses its trailing space in trimmed() and so has two parts and no titles.
            const QStringList answer = QString::fromUtf8(p->readLine()).trimmed().split(QLatin1Char(' '));
            boxes += answer.value(0).toInt();
            times << answer.value(1);
            if (answer.size() > 2)
                titles << answer.mid(2).join(QLatin1Char(' '));
        }
        // Counts rounds and not boxes: three boxes in one round add 1.
        roundsWithBoxes += boxes > 0 ? 1 : 0;
        std::cout << "round " << round << ": " << boxes << " boxes in " << instances << " instances, done after "
                  << times.join(QStringLiteral(", ")).toStdString() << " ms"
                  << (titles.isEmpty() ? "" : " (") << titles.join(QStringLiteral("; ")).toStdString()
                  << (titles.isEmpty() ? "" : ")") << std::endl;
    }
    std::cout << roundsWithBoxes << " of " << rounds << " rounds showed a box" << std::endl;
    return 0;
}
