/*
 * Supports the association tests with sorted row readers, a real double-click, and a second
 * connection that holds the contact database's write lock until released or torn down.
 */
#include "associations_fixture.h"

#include "associations/associations.h"
#include "common/site_secrets.h"
#include "data/frame.h"

#include <QListView>
#include <QTest>
#include <chrono>

void AssociationsTest::TearDown()
{
    // The lock goes first, so a test that ended early while holding it cannot block the base
    // teardown.
    releaseContactDatabase();
    SetLockPause({});
    ResetCategoryChart();
    BrowserTest::TearDown();
}

QStringList AssociationsTest::relatives()
{
    QStringList found = rows(QStringLiteral("SELECT Parent, Child FROM Relatives WHERE Parent <> '' OR Child <> ''"));
    // The query sets no order, so sorting makes the result comparable.
    found.sort();
    return found;
}

QStringList AssociationsTest::companyCodes()
{
    return rows(QStringLiteral("SELECT Vendor_Number FROM Listing ORDER BY Vendor_Number"));
}

void AssociationsTest::lockContactDatabase()
{
    SetLockPause([](std::chrono::milliseconds) {});  // the retries meet the lock at once
    locker_ = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    locker_->beginExclusiveTrans();
}

void AssociationsTest::releaseContactDatabase()
{
    // TearDown calls this even when no lock is held.
    if (!locker_)
        return;
    locker_->rollback();
    locker_->close();
    locker_.reset();
}

void AssociationsTest::doubleClickEntry(forms::ListBox& list, int index)
{
    auto* widget = static_cast<QListView*>(list.widget());
    // visualRect is in viewport coordinates, so the click goes to the viewport.
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, widget->visualRect(widget->model()->index(index, 0)).center());
}
