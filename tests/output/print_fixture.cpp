/*
 * Builds a test site around the main window and takes it down again. SetUp clears the shared
 * output hooks, lets the base class start the window, and then points those hooks, the host
 * library and the printer at the fixture. A test may replace a template before printing, and
 * afterwards reads tbltmp.htm or the PDF text. The hooks are process-wide state, so both ends of a
 * test reset them.
 */
#include "print_fixture.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "common/host_context.h"
#include "common/rating_names.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "companies/rating_texts.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"
#include "output/report_header.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

const QStringList kSiteDetails = {
    "NORTH PLANT & CO.", "1 MILL ROAD", "SUITE <2>", "EASTON", "PA", "18042", "555-0100", "555-0101",
    "www.north.example", "ADA ADMIN", "555-0102", "555-0199", "help@north.example",
};

void PrintTest::SetUp()
{
    OutputHooks() = OutputNeighbours{};
    WindowTest::SetUp();
    // Set only after the base SetUp. The lambda reads the member at call time, so openContactForm
    // works at any later moment.
    OutputHooks().contactForm = [this] { return contactForm; };
    Printing().clock = [this] { return stamp; };
    printer = std::make_unique<forms::testing::PdfPrinter>(site.root() + QStringLiteral("/printed"));

    host.library().setHandler(QStringLiteral("compinfo"), [](const automation::Values& args) {
        return automation::Value(vb::Variant(kSiteDetails.value(args.value(0).variant().toInt() - 1)));
    });
    // gSupport shares the list with compinfo, shifted: argument 1 gives index 9, ADA ADMIN, and 4
    // gives index 12.
    host.library().setHandler(QStringLiteral("gSupport"), [](const automation::Values& args) {
        return automation::Value(vb::Variant(kSiteDetails.value(8 + args.value(0).variant().toInt())));
    });

    // The shipped templates and header picture, as an installation has them in its program folder.
    for (const char* name : {"tblpnt.htm", "cntpnt.htm", "rptpnt.htm", "cmp.jpg"}) {
        const QString from = QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR "/") + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(from, programFile(QLatin1String(name)))) << name;
    }
}

void PrintTest::TearDown()
{
    WindowTest::TearDown();
    // The hooks capture this fixture, so they must go before it is destroyed.
    OutputHooks() = OutputNeighbours{};
    ResetPrintState();
}

void PrintTest::exec(const QString& sql, const dao::Params& params)
{
    testsupport::TempSite::exec(site.contactFile(), sql, params);
}

QString PrintTest::programFile(const QString& name) const { return QDir(site.programDir()).filePath(name); }

void PrintTest::writeTemplate(const QString& name, const QByteArray& bytes)
{
    QFile f(programFile(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray PrintTest::page() const
{
    QFile f(programFile(QStringLiteral("tbltmp.htm")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString PrintTest::pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing pdftotext or a run over 30 seconds gives an empty text, not a failure here.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void PrintTest::openContactForm(const ContactFormView& contact) { contactForm = contact; }
