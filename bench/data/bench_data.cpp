// The data frame on a large site: counting the companies at start-up, and the first start-up's
// upgrade of a base-level database (V20 rates every company).
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "data/company_count.h"
#include "data/schema.h"
#include "data/upgrades.h"
#include "platform/automation/automation.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "platform/forms/testing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kCompanies = 100000;
// With 100,000 companies this makes 300,000 people rows.
constexpr int kPeoplePerCompany = 3;

// Stands in for the automation object registered below, answering every call with an empty
// Variant.
struct SilentHostLibrary : automation::Object {
    vb::Variant call(const QString&, const automation::Args&) override { return {}; }
};

// One site for the whole run: a base-level contact database with the companies and their people,
// kept as a template that each upgrade run starts from.
class LargeSite {
public:
    LargeSite()
    {
        QDir().mkpath(program());
        QDir().mkpath(data());
        // Both variables are set before the databases are made. The secrets path is the same one
        // that the write below receives, and fill() later takes its connect string from
        // site_secrets.
        qputenv("PELLORIN_SECRETS", (root_.path() + QStringLiteral("/site.secrets")).toLocal8Bit());
        qputenv("PELLORIN_PROGRAM_DIR", program().toLocal8Bit());
        site_secrets::write(QStringLiteral("benchx"), QStringLiteral("override"), root_.path() + QStringLiteral("/site.secrets"));
        automation::registerFactory(QStringLiteral("vuruvod.clsMorv"), [] { return std::make_shared<SilentHostLibrary>(); });
        CreateConfigDatabase(program() + QStringLiteral("/gConfig.mdb"));
        CreateSecurityDatabase(data() + QStringLiteral("/gSecplg.mdb"), SchemaLevel::Base);
        // Created under the template's name, so no contact file exists at contactFile() until
        // reset() has copied it there.
        CreateContactDatabase(templateFile(), SchemaLevel::Base);
        fill();
        // These two copies are taken before any upgrade has run, so reset() can bring the
        // configuration and security databases back to their starting state together with the
        // contacts.
        QFile::copy(program() + QStringLiteral("/gConfig.mdb"), program() + QStringLiteral("/gConfig.template"));
        QFile::copy(data() + QStringLiteral("/gSecplg.mdb"), data() + QStringLiteral("/gSecplg.template"));
        Retry().strDataPath = data();
        Retry().intRetryCount = 50;
    }

    QString program() const { return root_.path() + QStringLiteral("/program"); }
    QString data() const { return root_.path() + QStringLiteral("/data"); }
    QString templateFile() const { return data() + QStringLiteral("/base.template"); }
    QString contactFile() const { return data() + QStringLiteral("/rivedor.mdb"); }

    // A fresh base-level site from the templates.
    void reset() const
    {
        // All three files go back together, so no run mixes an upgraded database with base-level
        // ones.
        for (const auto& [from, to] : {std::pair{templateFile(), contactFile()},
                                       std::pair{data() + QStringLiteral("/gSecplg.template"), data() + QStringLiteral("/gSecplg.mdb")},
                                       std::pair{program() + QStringLiteral("/gConfig.template"), program() + QStringLiteral("/gConfig.mdb")}}) {
            // QFile::copy does not overwrite an existing file, so the file left by the previous
            // run has to go first.
            QFile::remove(to);
            QFile::copy(from, to);
        }
    }

private:
    void fill() const
    {
        dao::Database db = dao::Engine::openDatabase(templateFile(), site_secrets::connectString());
        // A single transaction covers 100,000 company rows and 300,000 people rows.
        db.beginTrans();
        for (int i = 1; i <= kCompanies; ++i) {
            const QString code = QString::number(i);
            db.execute(QStringLiteral("Insert into Listing(Vendor_Number, Company_Name, City, Category) values (?, ?, ?, ?)"),
                       {code, QStringLiteral("COMPANY %1").arg(i), QStringLiteral("SPRINGFIELD"), QStringLiteral("GENERAL")});
            // The company's code goes into VNum, which ties the people to it. Company 7 gets
            // PERSON 7-1, PERSON 7-2 and PERSON 7-3.
            for (int p = 1; p <= kPeoplePerCompany; ++p)
                db.execute(QStringLiteral("Insert into Dozudi_g(VNum, Name, Title) values (?, ?, ?)"),
                           {code, QStringLiteral("PERSON %1-%2").arg(i).arg(p), QStringLiteral("BUYER")});
        }
        db.commitTrans();
    }

    QTemporaryDir root_;
};

LargeSite& site()
{
    // Built on the first call, which each benchmark makes outside its timed section, so the long
    // fill is never measured.
    static LargeSite s;
    return s;
}

void BM_CountCompanies(benchmark::State& state)
{
    // Needed even for a benchmark that only reads: it puts the contact file in place and undoes
    // any upgrade an earlier benchmark made.
    site().reset();
    for (auto _ : state) {
        const int32_t count = CountCompanies();
        // Marks the run as failed, so that a time measured for a wrong count is not reported as a
        // valid result.
        if (count != kCompanies)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_CountCompanies)->Unit(benchmark::kMillisecond);

// What the start-up asks to decide the large-load notice: more than 5,000 companies?
void BM_CompanyCountPasses(benchmark::State& state)
{
    site().reset();
    for (auto _ : state) {
        const bool passes = CompanyCountPasses(5000);
        if (!passes)
            state.SkipWithError("wrong answer");
        benchmark::DoNotOptimize(passes);
    }
}
BENCHMARK(BM_CompanyCountPasses)->Unit(benchmark::kMillisecond);

// The first start-up of a base-level database: V20 with every rating, the defaults, the settings move.
void BM_UpgradeBaseToV20(benchmark::State& state)
{
    forms::testing::ScriptedBoxes boxes;
    for (auto _ : state) {
        // Copying the templates is kept out of the time. It is repeated in each iteration because
        // an upgrade changes the files, and a second pass would otherwise start from an upgraded
        // site.
        state.PauseTiming();
        site().reset();
        state.ResumeTiming();
        CheckVersionUpgrades();
        // The upgrade's outcome is judged by message boxes: a single one counted since the
        // benchmark began marks the run as failed.
        if (boxes.count() != 0)
            state.SkipWithError("the upgrade failed");
    }
}
// The count is fixed at three, so the library does not choose its own number of these long
// iterations.
BENCHMARK(BM_UpgradeBaseToV20)->Unit(benchmark::kMillisecond)->Iterations(3);

// The second start-up: V30 to V40 under the upgrade notice.
void BM_UpgradeV20ToComplete(benchmark::State& state)
{
    forms::testing::ScriptedBoxes boxes;
    for (auto _ : state) {
        state.PauseTiming();
        site().reset();
        // This first upgrade is untimed and brings the base-level site to the state the second
        // start-up finds. Only the call after ResumeTiming is measured.
        CheckVersionUpgrades();
        state.ResumeTiming();
        CheckVersionUpgrades();
        if (boxes.count() != 0)
            state.SkipWithError("the upgrade failed");
    }
    // Runs after the loop, so clearing the forms adds nothing to the time.
    forms::discardAllForms();
}
BENCHMARK(BM_UpgradeV20ToComplete)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes argc by reference and removes the options Qt recognises, leaving the rest for the
    // benchmark library to parse.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
