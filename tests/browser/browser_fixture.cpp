#include "browser_fixture.h"

#include "common/rating_names.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "companies/rating_texts.h"
#include "browser/access_rights.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"

#include <QApplication>
#include <QFile>
#include <QImage>

void BrowserTest::SetUp()
{
    ResetRetryState();
    ResetSettings();
    ResetShownCompany();
    ResetBrowserState();
    ResetRatingTexts();
    Neighbours() = BrowserNeighbours{};
    site.handOverHostContext();
    Retry().intRetryCount = 2;
    Retry().strDataPath = site.dataDir();
    SetEndProcessHook([this] { ++ends; });
    RegisterWindowHooks();
}

void BrowserTest::TearDown()
{
    forms::discardAllForms();
    SetEndProcessHook(nullptr);
}

frmMain& BrowserTest::main() { return forms::get<frmMain>(); }

void BrowserTest::startBrowsing(const QString& accessLevel)
{
    Host().strAccessLevel = accessLevel;
    LoadRatingTexts();
    ApplyAccessRights();
    LoadCategoryCombos();
    main().Form_Resize();
    main().show();
    QApplication::processEvents();  // the window becomes the active one, so focus can move
}

void BrowserTest::exec(const QString& sql, const dao::Params& params)
{
    testsupport::TempSite::exec(site.contactFile(), sql, params);
}

QStringList BrowserTest::rows(const QString& sql, const dao::Params& params)
{
    return testsupport::TempSite::rows(site.contactFile(), sql, params);
}

void BrowserTest::chooseCategory(const QString& category)
{
    forms::ComboBox& combo = main().Combo1;
    for (int i = 0; i < combo.listCount(); ++i) {
        if (combo.list(i) == category) {
            forms::testing::choose(combo, i);
            return;
        }
    }
    ADD_FAILURE() << "no category " << category.toStdString();
}

void BrowserTest::chooseCompany(const QString& name)
{
    forms::ComboBox& combo = main().Combo2;
    for (int i = 0; i < combo.listCount(); ++i) {
        if (combo.list(i) == name) {
            forms::testing::choose(combo, i);
            return;
        }
    }
    ADD_FAILURE() << "no company " << name.toStdString();
}

QStringList BrowserTest::comboEntries(const forms::ComboBox& combo) const
{
    QStringList entries;
    for (int i = 0; i < combo.listCount(); ++i)
        entries << combo.list(i);
    return entries;
}

QStringList BrowserTest::listEntries(const forms::ListBox& list) const
{
    QStringList entries;
    for (int i = 0; i < list.listCount(); ++i)
        entries << list.list(i);
    return entries;
}

QList<automation::testing::Call> BrowserTest::alerts()
{
    return host.library().callsTo(QStringLiteral("CAlert"));
}

void BrowserTest::removeContactDatabase()
{
    ASSERT_TRUE(QFile::rename(site.contactFile(), site.contactFile() + QStringLiteral(".away")));
}

void BrowserTest::restoreContactDatabase()
{
    ASSERT_TRUE(QFile::rename(site.contactFile() + QStringLiteral(".away"), site.contactFile()));
}

bool samePicture(const forms::Picture& a, const forms::Picture& b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

bool savePicture(const QString& file, int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(file);
}
