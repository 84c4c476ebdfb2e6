// The spreadsheet stand-in as the report output drives it: where its files land, who may read them,
// and what each cell holds.
#include "support/unzipped.h"
#include "platform/automation/automation.h"
#include "platform/automation/excel_app.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

using testsupport::unzipped;

// lstat reports on the path itself and not on what a link points to, so a link in place of the
// folder or a report would show its own mode. A path that can't be read leaves the zeroed struct,
// giving 0, which matches none of the modes expected below.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    // 07777 drops the file type but keeps setuid, setgid and sticky, so an expected 0700 also
    // rules those bits out.
    return st.st_mode & 07777;
}

class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The opener only records the file name, so no real program starts and a test can count
        // and inspect what would have been opened.
        automation::RegisterExcelApplication(folder(), [this](const QString& file) {
            opened << file;
            return true;
        });
    }
    // The registered opener captures this fixture, so the registration has to end before the
    // fixture does.
    void TearDown() override { automation::unregisterFactory(QStringLiteral("Excel.application")); }

    // Only builds the path. Nothing creates the folder here, which lets the link test put a link
    // in its place first.
    QString folder() const { return root.filePath(QStringLiteral("reports")); }

    // A workbook of one column of texts, made visible.
    void exportTexts(const QStringList& texts)
    {
        automation::ObjectPtr excel = automation::CreateObject(QStringLiteral("Excel.application"));
        excel->call(QStringLiteral("Workbooks.Add"), {});
        // Rows and columns count from 1, so texts[0] lands in A1 and texts[6] in A7.
        for (int i = 0; i < texts.size(); ++i)
            excel->call(QStringLiteral("Cells.Value"), {vb::Variant(i + 1), vb::Variant(1), vb::Variant(texts[i])});
        // This call writes the workbook and hands it to the opener, so the cells must be filled
        // before it.
        excel->call(QStringLiteral("Visible"), {vb::Variant(true)});
    }

    QTemporaryDir root;
    QStringList opened;
};

TEST_F(ExcelTest, ReportsLandInAFolderOfTheUsersOwnReadableByNoOneElse)
{
    exportTexts({QStringLiteral("SECRET CO")});
    exportTexts({QStringLiteral("SECRET CO")});
    // An ASSERT, because opened[0] and opened[1] are indexed further down.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(modeOf(folder()), 0700u);
    for (const QString& file : opened) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), folder());
        EXPECT_EQ(modeOf(file), 0600u);
    }
    EXPECT_NE(opened[0], opened[1]);
    // Hidden files are listed too, so a leftover temporary file would break the match.
    EXPECT_THAT(QDir(folder()).entryList(QDir::Files | QDir::Hidden), ::testing::ElementsAre("Report 1.xlsx", "Report 2.xlsx"));

    // A folder opened to others is closed again; a day-old report is removed at the next export.
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    const QByteArray old = QFile::encodeName(opened[0]);
    // Two days back, for both access and modification time, puts the first report well past the
    // one-day limit while the second stays fresh.
    struct utimbuf longAgo {time(nullptr) - 2 * 24 * 3600, time(nullptr) - 2 * 24 * 3600};
    ::utime(old.constData(), &longAgo);
    exportTexts({QStringLiteral("AGAIN")});
    EXPECT_EQ(modeOf(folder()), 0700u);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], opened[0]) << "the old report's name is free again";
    // The name alone can't tell a new file from the old one; a modification time within the last
    // hour can.
    EXPECT_GT(QFileInfo(opened[2]).lastModified(), QDateTime::currentDateTime().addSecs(-3600));
    // Two files and not three: the aged one went and the new one took its place beside "Report
    // 2.xlsx".
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ExcelTest, AFolderThatIsALinkIsRefusedAndNothingIsWritten)
{
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The link must exist before the first export, while the name is still unused.
    ASSERT_TRUE(QFile::link(elsewhere, folder()));
    EXPECT_THROW(exportTexts({QStringLiteral("SECRET CO")}), vb::RuntimeError);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(ExcelTest, OnlyAPlainDecimalBecomesANumberAndALongTextIsCutVisibly)
{
    const QString longText = QString(40000, QLatin1Char('x'));
    // Each of these can be misread as a number: a hexadecimal literal, a bracketed negative,
    // leading zeros, grouping commas, an exponent, and 20 digits, more than a double holds
    // exactly. Only -12.5 and 1234 should become numeric cells.
    exportTexts({QStringLiteral("&H1F"), QStringLiteral("(555)"), QStringLiteral("00123"), QStringLiteral("1,2,3"),
                 QStringLiteral("1E5"), QStringLiteral("-12.5"), QStringLiteral("1234"), QStringLiteral("12345678901234567890"),
                 longText});
    ASSERT_EQ(opened.size(), 1);
    const QByteArray sheet = unzipped(opened[0], QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray strings = unzipped(opened[0], QStringLiteral("xl/sharedStrings.xml"));
    // A text found in the shared strings was stored as text. The ampersand appears in its XML
    // escape.
    for (const char* text : {"&amp;H1F", "(555)", "00123", "1,2,3", "1E5", "12345678901234567890"})
        EXPECT_TRUE(strings.contains(QByteArray("<t>") + text + "</t>")) << text;
    // A numeric cell carries its value directly in the sheet, with no type attribute; A6 is the
    // sixth text passed in.
    EXPECT_TRUE(sheet.contains("<c r=\"A6\"><v>-12.5</v></c>"));
    EXPECT_TRUE(sheet.contains("<c r=\"A7\"><v>1234</v></c>"));
    const QString cut = automation::CellText(longText);
    // The marker counts towards the limit, so it replaces the end of the text instead of
    // lengthening it.
    EXPECT_EQ(cut.size(), automation::kMaxCellCharacters);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(" [cut: 40000 characters]")));
    // The marker is 24 characters long, so the last 40 also cover 16 of the kept x's.
    EXPECT_TRUE(strings.contains(cut.right(40).toUtf8())) << "the long cell is written, cut";
}

TEST_F(ExcelTest, AFailureWhileWritingLeavesNoFile)
{
    automation::ObjectPtr excel = automation::CreateObject(QStringLiteral("Excel.application"));
    excel->call(QStringLiteral("Workbooks.Add"), {});
    excel->call(QStringLiteral("Cells.Value"), {vb::Variant(1), vb::Variant(1), vb::Variant(QStringLiteral("A"))});
    // The disk fills up part way: no file may grow beyond 4 KB, less than any workbook takes.
    rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ ends the process. Ignored, it makes the write fail with an error the code
    // can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit drops; the hard limit stays, so the old value can be put back without
    // privileges.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(excel->call(QStringLiteral("Visible"), {vb::Variant(true)}), vb::RuntimeError);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and handler belong to the whole process, so both are restored before later tests write
    // files.
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(folder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(ExcelFolder, TheReportFolderIsTheUsersRuntimeFolderElseTheirCache)
{
    QTemporaryDir runtime;
    // An unset and an empty variable both read as empty here, so the end of the test restores only
    // a non-empty value.
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(automation::PrivateReportFolder(), runtime.path() + QStringLiteral("/pellorin-reports"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(automation::PrivateReportFolder().endsWith(QStringLiteral("/pellorin-reports")));
    // With no runtime folder the fallback must not be the shared temporary folder.
    EXPECT_FALSE(automation::PrivateReportFolder().startsWith(QDir::tempPath()));
    if (!before.isEmpty())
        qputenv("XDG_RUNTIME_DIR", before);
}

}  // namespace
