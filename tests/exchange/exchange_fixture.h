#pragma once
#include <QWidget>  // before the forms headers, which return QWidget* inline

#include "browser/frmMain.h"
#include "platform/forms/testing.h"
#include "support/addin_test.h"
#include "support/site_fixture.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// A company row with every column of Listing; an unset column is Null.
struct FullCompany {
    std::optional<QString> code{}, name{}, address1{}, address2{}, city{}, state{}, zipCode{}, country{}, telephone{},
        altPhone{}, fax{}, cell{}, pager{}, webSite{}, email{}, logoPath{}, notes{}, lastUpdate{}, lastBy{}, category{},
        rating{}, x1{}, x2{}, x3{}, x4{}, x5{}, x6{};
};
// A person with every column of Dozudi_g but the row number; an unset column is Null.
struct FullPerson {
    std::optional<QString> code{}, name{}, title{}, home{}, work{}, cellular{}, pager{}, email{}, photo{}, notes{};
};

// A site with the main window browsing it, as the start-up leaves it, an administrator signed in, and
// the boxes, dialogs and modal windows scripted.
class ExchangeTest : public testsupport::WindowTest {
protected:
    void SetUp() override;

    void addCompany(const FullCompany& c);
    void addPerson(const FullPerson& p);
    void addCategory(const QString& category);
    QStringList rows(const QString& sql, const dao::Params& params = {});
    void exec(const QString& sql, const dao::Params& params = {});
    // Every column of every company, by code; of every person but the row number, by code and name.
    QStringList companyRows();
    QStringList personRows();
    QString path(const QString& name) const { return site.root() + QLatin1Char('/') + name; }
    static QByteArray fileBytes(const QString& file);
    static void writeFile(const QString& file, const QByteArray& bytes);
    QStringList hostLog() const { return host.logLines(); }

    forms::testing::ScriptedDialogs dialogs;
};
