#pragma once
#include "browser/frmMain.h"
#include "output/printouts.h"
#include "platform/forms/print_testing.h"
#include "platform/forms/testing.h"
#include "support/addin_test.h"
#include "support/site_fixture.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A site with the main window browsing it, the program folder holding the shipped print templates,
// a recording host library that knows the site's details, a printer that prints PDF files, and a
// user at the keyboard who answers the boxes and plays the modal windows.
class PrintTest : public testsupport::WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void addCompanies(const std::vector<site::Company>& companies) { site.addCompanies(companies); }
    void addPeople(const std::vector<site::Person>& people) { site.addPeople(people); }
    void exec(const QString& sql, const dao::Params& params = {});

    // A template of the test's own in the program folder, lines joined as given.
    void writeTemplate(const QString& name, const QByteArray& bytes);
    QString programFile(const QString& name) const;
    QByteArray page() const;             // tbltmp.htm as written
    static QString pdfText(const QString& pdf);  // the text pdftotext reads from a PDF

    // The person in the contact form, as its window would hand it over.
    void openContactForm(const ContactFormView& contact);

    // The moment the printouts stamp.
    const QDateTime stamp{QDate(2026, 3, 7), QTime(14, 5, 9)};

    std::unique_ptr<forms::testing::PdfPrinter> printer;
    std::optional<ContactFormView> contactForm;
};

// The site details the recording host library hands out (compinfo 1..9, gSupport 1..4).
extern const QStringList kSiteDetails;
