// Every file a user names for the add-in to write (the exports of each type, the report's CSV file, a
// printout the print dialog sends to a file) is checked by the one guard before anything is written.
#include "print_fixture.h"

#include "exchange/exchange.h"
#include "exchange/frmExport.h"
#include "output/frmOutput.h"
#include "output/frmPrint.h"
#include "output/frmRepQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::Not;

namespace {

// Each helper takes one writer through its real windows up to the point where the user names a
// file. They share the signature of a single target path, which lets the test run every writer
// against every target.
class FileTargetTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompanies({{"A1", "ACME"}, {"B2", "BOLTS"}});
        // The only report added here; reportCsv picks it as the first entry of the list.
        exec(QStringLiteral("INSERT INTO Reports (RepTitle, RepSQL, MinAccess) VALUES (?, ?, ?)"),
             {QStringLiteral("NAMES"), QStringLiteral("SELECT COMPANY_NAME FROM LISTING ORDER BY COMPANY_NAME"),
              QStringLiteral("0")});
        startBrowsing();
        chooseCompany(QStringLiteral("ACME"));
    }

    void exportAs(const QString& type, const QString& target)
    {
        modals.onNext<frmExport>([&](frmExport& f) {
            forms::testing::choose(f.Combo1, 0);
            forms::testing::type(f.Text1, target);
            // The type is found by its text, so the helper does not depend on the order of the
            // list. A text that is not there would leave the window's own choice standing.
            for (int i = 0; i < f.Combo2.listCount(); ++i)
                if (f.Combo2.list(i) == type)
                    forms::testing::choose(f.Combo2, i);
            f.Command3.click();
        });
        OpenDataExport(main().Picture1.picture());
    }

    void reportCsv(const QString& target)
    {
        // Lives until the click at the end returns, so the scripted choice is available for as
        // long as the windows are open.
        forms::testing::ScriptedDialogs dialogs;
        modals.onNext<frmRepQuery>([&](frmRepQuery& query) {
            query.List1.setListIndex(0);
            // Queued inside the outer handler, because frmOutput opens only from the click on
            // Command4 that follows.
            modals.onNext<frmOutput>([&](frmOutput& output) {
                dialogs.chooseFile(target);
                output.Command3.click();
                output.Command5.click();
            });
            query.Command4.click();
            query.Command5.click();
        });
        forms::testing::click(main().Command20);
    }

    // The company sheet through the system's print dialog, in which the user picks printing to `target`.
    void printToFile(const QString& target)
    {
        printer.reset();  // the system's printers and their dialog
        bool chose = false;
        // The dialog opens once the page has gone through the events waiting before it.
        QTimer watch;
        // The click that opens the print dialog does not return until the dialog closes, so
        // nothing after it could fill the dialog in. A timer still fires in the dialog's own event
        // loop and looks for it every millisecond.
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            watch.stop();
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            // Rejecting ends the modal loop when the expected fields are not found. Otherwise the
            // test would hang; this way chose stays false and the check at the end fails.
            if (!printers || !file)
                return dialog->reject();
            printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)"
            file->setText(target);
            chose = true;
            dialog->accept();
        });
        modals.onNext<frmPrint>([&](frmPrint& p) {
            // Started only now, so that it watches just the time around the click that prints.
            watch.start();
            forms::testing::click(p.Picture4);
        });
        forms::testing::click(main().Command10);
        EXPECT_TRUE(chose);
    }
};

TEST_F(FileTargetTest, EveryFileTheUserNamesIsRefusedWhereItWouldReachASitesDatabase)
{
    // Six writers with four targets each give 24 refusals, every one expected to show the same
    // box.
    const struct {
        const char* writer;
        std::function<void(const QString&)> write;
    } writers[] = {
        {"pipe export", [this](const QString& f) { exportAs(QStringLiteral("Pipe-delimited file"), f); }},
        {"comma export", [this](const QString& f) { exportAs(QStringLiteral("Comma-delimited file"), f); }},
        {"middle-dot export", [this](const QString& f) { exportAs(QStringLiteral("Morv export file"), f); }},
        {"XML export", [this](const QString& f) { exportAs(QStringLiteral("XML file"), f); }},
        {"report CSV", [this](const QString& f) { reportCsv(f); }},
        {"printout to a file", [this](const QString& f) { printToFile(f); }},
    };
    const QString root = site.root();
    // A link from elsewhere to a file the data folder does not hold yet, by way of another link.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/inner.txt"), root + QStringLiteral("/outer.txt")));
    // Makes the chain outer.txt to inner.txt to planted.txt. The last does not exist, so the guard
    // has to follow both links to learn where a write would land.
    ASSERT_TRUE(QFile::link(site.dataDir() + QStringLiteral("/planted.txt"), root + QStringLiteral("/inner.txt")));
    // The first two are journal names beside a database, in the program and in the data folder.
    // The third differs in letter case and ends in a dot and a space, and must be refused all the
    // same. The last looks harmless until its links are followed.
    const QString targets[] = {
        site.programDir() + QStringLiteral("/gConfig.mdb-journal"),
        site.dataDir() + QStringLiteral("/rivedor.mdb-journal"),
        site.dataDir() + QStringLiteral("/GSECPLG.MDB-WAL. "),
        root + QStringLiteral("/outer.txt"),
    };
    for (const auto& w : writers) {
        for (const QString& target : targets) {
            SCOPED_TRACE(std::string(w.writer) + " to " + target.toStdString());
            boxes.clear();
            w.write(target);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, "Invalid File");
            // The box quotes the path as the user gave it, so for the link it names outer.txt and
            // not the place it leads to.
            EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("The file \"%1\" ").arg(target)))
                << boxes.asked(0).text.toStdString();
            // For a link this looks at the file it leads to, so it holds while planted.txt is
            // absent.
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        EXPECT_FALSE(QFileInfo::exists(site.dataDir() + QStringLiteral("/planted.txt")));
    }
    // Covers all the refused exports together: none of them may be logged as performed.
    EXPECT_THAT(host.logLines(), Not(Contains("Performed data export. (Pellorin)")));

    // Elsewhere each writes its file.
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        // The name comes from the writer, such as pipe-export.out, so no writer can pass on a file
        // left by another.
        const QString target = root + QStringLiteral("/") + QString::fromLatin1(w.writer).replace(u' ', u'-') + ".out";
        boxes.clear();
        w.write(target);
        // A missing file has size 0, so this checks both that the file exists and that it has
        // content.
        EXPECT_TRUE(QFileInfo(target).size() > 0);
    }
}

}  // namespace
