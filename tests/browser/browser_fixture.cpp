/*
 * Gives the main-window tests direct access to the contact file, a text snapshot of the window and
 * a way to make the database fail. SQL run here goes past the window, so it does not refresh the
 * lists by itself; reloadEverything() does that. Comparing windowState() before and after an
 * action shows what it changed.
 */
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

void BrowserTest::exec(const QString& sql, const dao::Params& params)
{
    testsupport::TempSite::exec(site.contactFile(), sql, params);
}

QStringList BrowserTest::rows(const QString& sql, const dao::Params& params)
{
    return testsupport::TempSite::rows(site.contactFile(), sql, params);
}

// Labels each line so that a failed comparison names what differs. The company line holds text and
// index, as in "company: BOLTS at 1", so a selection that moved between equal names still shows.
QStringList BrowserTest::windowState()
{
    frmMain& m = main();
    const auto shown = [](const forms::Control& c) { return c.visible() ? QStringLiteral("shown") : QStringLiteral("hidden"); };
    const auto on = [](const forms::Control& c) { return c.enabled() ? QStringLiteral("on") : QStringLiteral("off"); };
    QStringList state{
        QStringLiteral("categories: ") + comboEntries(m.Combo1).join(QLatin1Char(',')),
        QStringLiteral("category: ") + m.Combo1.text(),
        QStringLiteral("companies: ") + comboEntries(m.Combo2).join(QLatin1Char(',')),
        QStringLiteral("company: %1 at %2").arg(m.Combo2.text()).arg(m.Combo2.listIndex()),
        QStringLiteral("count: ") + m.Label35.caption(),
        QStringLiteral("pointer: ") + m.Label45.caption(),
        QStringLiteral("name: ") + m.Label2.caption(),
        QStringLiteral("code: ") + m.Label22.caption(),
        QStringLiteral("category label: ") + m.Label43.caption(),
        QStringLiteral("rating tooltip: ") + m.Picture12.toolTipText(),
        QStringLiteral("people: ") + listEntries(m.List1).join(QLatin1Char(',')),
        QStringLiteral("person: %1").arg(m.List1.listIndex()),
        QStringLiteral("people count: ") + m.Label44.caption(),
        QStringLiteral("next/previous: ") + on(m.Command8) + QLatin1Char('/') + on(m.Command9),
        QStringLiteral("inactive mark: ") + shown(m.Label18),
        QStringLiteral("selectors: ") + shown(m.Combo1) + QLatin1Char('/') + shown(m.Combo2),
        QStringLiteral("panels: ") + shown(m.picMain) + QLatin1Char('/') + shown(m.Picture2),
        QStringLiteral("notes: ") + m.Text1.text(),
    };
    return state;
}

// The category is set before the company because Combo2 lists the companies of the current
// category. An empty `company` leaves the selection that the category change made.
void BrowserTest::reloadEverything(const QString& category, const QString& company)
{
    ApplyAccessRights();
    LoadCategoryCombos();
    LoadCompanyList();
    main().Combo1.setText(category);
    if (!company.isEmpty())
        main().Combo2.setText(company);
}

QList<automation::testing::Call> BrowserTest::alerts()
{
    return host.library().callsTo(QStringLiteral("CAlert"));
}

// Must be paired with restoreContactDatabase(): a second call in a row fails, as the file is
// already gone.
void BrowserTest::removeContactDatabase()
{
    ASSERT_TRUE(QFile::rename(site.contactFile(), site.contactFile() + QStringLiteral(".away")));
}

// QFile::rename does not overwrite, so this fails if a new contact file has appeared meanwhile.
void BrowserTest::restoreContactDatabase()
{
    ASSERT_TRUE(QFile::rename(site.contactFile() + QStringLiteral(".away"), site.contactFile()));
}

// Two null pictures do not count as the same, so a picture that failed to load cannot pass.
bool samePicture(const forms::Picture& a, const forms::Picture& b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

// QImage takes the file format from the suffix of `file`. A zero width or height gives a null
// image, and saving it returns false.
bool savePicture(const QString& file, int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(file);
}
