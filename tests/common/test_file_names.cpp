// File names found without regard to case, as the data folder and the databases are looked up.
#include "common/file_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a small folder tree in a temporary directory for each test and checks that
// ResolveFileName turns a path given in some other case into the path as the disk spells it. SetUp
// makes the tree through make(), path() puts the temporary root before both given and expected
// names, and later tests add, rename and remove entries between lookups. What one lookup finds can
// bear on the next, so the order of steps within a test is part of what it checks. Logo.png and
// logo.png side by side need a file system that tells case apart.
class FileNamesTest : public testing::Test {
protected:
    QTemporaryDir root;
    QString path(const QString& name) const { return root.path() + QLatin1Char('/') + name; }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Site/data")));
        make(QStringLiteral("Site/data/rivedor.mdb"));
        make(QStringLiteral("Site/data/Café.jpg"));
        make(QStringLiteral("Site/data/Logo.png"));
        make(QStringLiteral("Site/data/logo.png"));
    }
    static void make(const QString& file, const QString& in)
    {
        // Opening for writing is enough to create the file, empty; f closes it on return.
        QFile f(in + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void make(const QString& file) const { make(file, root.path()); }
};

// Elements below the first one not found keep the given spelling: SITE becomes Site, but with no
// BACKUP entry there, BACKUP/RIVEDOR.BAK comes back as asked. L (0x4C) sorts before l (0x6C),
// hence Logo.png.
TEST_F(FileNamesTest, EachElementIsTheEntryWhoseNameFoldsEqual)
{
    const struct {
        const char* given;
        const char* found;
    } cases[] = {
        {"SITE/DATA", "Site/data"},
        {"SITE/DATA/RIVEDOR.MDB", "Site/data/rivedor.mdb"},
        {"site/Data/Rivedor.Mdb", "Site/data/rivedor.mdb"},
        {"SITE/DATA/NEW.MDB", "Site/data/NEW.MDB"},     // the file to create
        {"SITE/BACKUP/RIVEDOR.BAK", "Site/BACKUP/RIVEDOR.BAK"},
        {"SITE/DATA/", "Site/data/"},
        {"SITE/DATA/CAFÉ.JPG", "Site/data/Café.jpg"},
        {"SITE/DATA/CAFE.JPG", "Site/data/CAFE.JPG"},  // an accent is not a case
        {"SITE/DATA/LOGO.PNG", "Site/data/Logo.png"},  // of two that fold equal, the first in name order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(ResolveFileName(path(QString::fromUtf8(c.given))), path(QString::fromUtf8(c.found)));
    }
}

TEST_F(FileNamesTest, AFileMadeOrRenamedLaterIsFound)
{
    const QString data = path(QStringLiteral("Site/data"));
    // Asked before the file exists, so that an answer of "no such entry" must be given up once it
    // does.
    ASSERT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/NOTES.TXT"))), data + QStringLiteral("/NOTES.TXT"));

    make(QStringLiteral("notes.txt"), data);
    EXPECT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/NOTES.TXT"))), data + QStringLiteral("/notes.txt"));

    ASSERT_TRUE(QFile::rename(data + QStringLiteral("/notes.txt"), data + QStringLiteral("/Notes.txt")));
    EXPECT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/NOTES.TXT"))), data + QStringLiteral("/Notes.txt"));

    ASSERT_TRUE(QFile::remove(data + QStringLiteral("/Notes.txt")));
    EXPECT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/NOTES.TXT"))), data + QStringLiteral("/NOTES.TXT"));
}

// The data folder does not change under the add-in when a second name that folds equal appears.
TEST_F(FileNamesTest, ANameFoundKeepsItsEntryWhileThatEntryExists)
{
    const QString data = path(QStringLiteral("Site/data"));
    make(QStringLiteral("report.txt"), data);
    ASSERT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/REPORT.TXT"))), data + QStringLiteral("/report.txt"));
    // Report.txt would win by name order (R before r), so the next check fails if the choice is
    // made afresh at every lookup.
    make(QStringLiteral("Report.txt"), data);
    EXPECT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/REPORT.TXT"))), data + QStringLiteral("/report.txt"));
    ASSERT_TRUE(QFile::remove(data + QStringLiteral("/report.txt")));
    EXPECT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/REPORT.TXT"))), data + QStringLiteral("/Report.txt"));
}

TEST_F(FileNamesTest, AFolderRenamedInAnotherCaseIsFoundUnderItsNewName)
{
    ASSERT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/RIVEDOR.MDB"))), path(QStringLiteral("Site/data/rivedor.mdb")));
    // Only the root's entries change here; data and its contents are untouched, so an earlier
    // answer for the deeper path cannot be judged by the data folder alone.
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("Site"), QStringLiteral("SITE_")));
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("SITE_"), QStringLiteral("site")));
    EXPECT_EQ(ResolveFileName(path(QStringLiteral("SITE/DATA/RIVEDOR.MDB"))), path(QStringLiteral("site/data/rivedor.mdb")));
}

}  // namespace
