// The import fuzz target's seed corpus, replayed with the ordinary build: each file read as companies
// and as contacts gives exactly the lines, records and refusals a plain reading of it gives.
#include "import/import_check.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ExchangeImportCorpus, EverySeedIsReadAsItsLinesSay)
{
    const QDir corpus(QStringLiteral(PELLORIN_IMPORT_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(seeds.isEmpty());
    for (const QString& seed : seeds) {
        SCOPED_TRACE(seed.toStdString());
        QFile file(corpus.filePath(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(CheckImportBytes(file.readAll()).toStdString(), "");
    }
}

}  // namespace
