/*
 * Test fixture helpers that seed a contact database with companies, people and categories, then
 * read the tables back as string lists for comparison. Inserts and queries all go to the file
 * named by site.contactFile(), so what one helper writes another can read. The row readers list
 * the same columns in the same order as the matching inserts, and a column change must be made in
 * both.
 */
#include "exchange_fixture.h"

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

#include <QApplication>
#include <QFile>

namespace {

// An unset optional becomes a database Null, while a set but empty string is still passed on as a
// string, so tests can tell the two apart.
vb::Variant value(const std::optional<QString>& v) { return v ? vb::Variant(*v) : vb::Variant::null(); }

}  // namespace

void ExchangeTest::SetUp()
{
    // The base set-up runs first, so the date format assigned next is the one each test starts
    // with.
    WindowTest::SetUp();
    Host().strDateFormat = QStringLiteral("MM/DD/YYYY");
}

void ExchangeTest::addCompany(const FullCompany& c)
{
    // Parameters bind by position: the 27 columns, placeholders and values must stay in step, or
    // data lands in the wrong field.
    exec(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, "
                        "Country, Telephone, AltPhone, Fax, Cell, Pager, WebSite, EMail, Logo_Path, Notes, Last_Update, "
                        "Last_By, Category, Rating, xField1, xField2, xField3, xField4, xField5, xField6) VALUES "
                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {value(c.code), value(c.name), value(c.address1), value(c.address2), value(c.city), value(c.state),
          value(c.zipCode), value(c.country), value(c.telephone), value(c.altPhone), value(c.fax), value(c.cell),
          value(c.pager), value(c.webSite), value(c.email), value(c.logoPath), value(c.notes), value(c.lastUpdate),
          value(c.lastBy), value(c.category), value(c.rating), value(c.x1), value(c.x2), value(c.x3), value(c.x4),
          value(c.x5), value(c.x6)});
}

void ExchangeTest::addPerson(const FullPerson& p)
{
    // The photo is stored in xField1, next to last, just before Notes.
    exec(QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1, Notes) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {value(p.code), value(p.name), value(p.title), value(p.home), value(p.work), value(p.cellular), value(p.pager),
          value(p.email), value(p.photo), value(p.notes)});
}

void ExchangeTest::addCategory(const QString& category) { site::addCategory(site.contactFile(), category); }

QStringList ExchangeTest::rows(const QString& sql, const dao::Params& params)
{
    return testsupport::TempSite::rows(site.contactFile(), sql, params);
}

void ExchangeTest::exec(const QString& sql, const dao::Params& params)
{
    testsupport::TempSite::exec(site.contactFile(), sql, params);
}

QStringList ExchangeTest::companyRows()
{
    return rows(QStringLiteral("SELECT Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, "
                               "Telephone, AltPhone, Fax, Cell, Pager, WebSite, EMail, Logo_Path, Notes, Last_Update, "
                               "Last_By, Category, Rating, xField1, xField2, xField3, xField4, xField5, xField6 "
                               "FROM Listing ORDER BY Vendor_Number"));
}

QStringList ExchangeTest::personRows()
{
    // Name breaks ties between people sharing a VNum, keeping the expected order stable.
    return rows(QStringLiteral("SELECT VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1, Notes "
                               "FROM Dozudi_g ORDER BY VNum, Name"));
}

QByteArray ExchangeTest::fileBytes(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened yields a marker, distinct from the empty result of an empty
    // file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void ExchangeTest::writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // WriteOnly truncates existing content. A failed assertion leaves only this function, and the
    // calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
