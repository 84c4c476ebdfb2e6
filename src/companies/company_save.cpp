// The entry form's save button: the form's part of a save, around SaveCompany.
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/windows_helpers.h"
#include "companies/companies.h"
#include "companies/company_cascades.h"
#include "companies/company_codes.h"
#include "companies/company_write.h"
#include "companies/entry_columns.h"
#include "companies/frmAddEntry.h"
#include "companies/lookup_lists.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "data/settings_store.h"
#include "data/next_company_code.h"
#include "common/stored_text.h"
#include "integration/company_alerts.h"
#include "platform/vb/variant.h"

namespace {

// Turns a press of the entry form's save button into a CompanyInput, passes it to SaveCompany with
// two callbacks, and acts on the result. A refusal leaves the form open for correction. A saved
// edit goes to finishUpdate, while a new or copied company runs through the rest of the click
// handler, which ends by closing the form or preparing it for another entry. The company's row is
// written inside SaveCompany, so the alerts, list refresh and log line here follow a committed
// write.
const QString kSuccess = QStringLiteral("Success");
const QString kCrLf = QStringLiteral("\r\n");

using Result = CompanySaveOutcome::Result;

void showRefusal(frmAddEntry& f, Result refusal)
{
    if (refusal == Result::DuplicateCode) {
        // With system codes the lookup for a duplicate is skipped, so this result means the search
        // for a free code was exhausted. The user has no other code to type, and the focus is left
        // alone.
        if (AppSettings().bytAutoInc == 1) {
            forms::MsgBox(QStringLiteral("The assigned COMPANY CODE is currently being used by another record. Since "
                                         "company codes are being allocated by the system, you must contact your "
                                         "System Administrator to correct this problem."),
                          forms::vbCritical, QStringLiteral("Duplicate Company Code"));
        } else {
            forms::MsgBox(QStringLiteral("The assigned COMPANY CODE is already being used. You must enter a different "
                                         "company code."),
                          forms::vbCritical, QStringLiteral("Duplicate Company Code"));
            resume([&] { f.Text1.setFocus(); });
        }
    } else if (refusal == Result::DuplicateName) {
        forms::MsgBox(QStringLiteral("The assigned COMPANY NAME is currently being used by another record. You must "
                                     "change the COMPANY NAME field."),
                      forms::vbCritical, QStringLiteral("Duplicate Company Name"));
        resume([&] { f.Text2.setFocus(); });
    }
}

void refuseMissing(forms::Control& box, const char* text)
{
    forms::MsgBox(QString::fromLatin1(text), forms::vbExclamation, QStringLiteral("Missing Field"));
    resume([&] { box.setFocus(); });
}

}  // namespace

namespace {

// The rest of an edit's save once its row is written.
void finishUpdate(frmAddEntry& f, const CompanySaveOutcome& outcome)
{
    // The name read back after the write, not the form's text. If the form loaded ACME, another
    // user renamed it ACME INC and this user changed only the fax, storedName and formerName are
    // both ACME INC and renamedFrom is empty, so no cascade runs.
    const QString& stored = outcome.storedName;
    resume([&] {
        QString before = outcome.formerName;
        RaiseCompanyAlert(1, before);
    });
    RefreshAfterCompanyChange(CompanyChange::changed(stored, f.lblOrgCo.caption()));
    // Siblings left naming the old name have been reported; a plain success would hide that.
    bool siblingsDone = true;
    // The rename was queued in the same transaction as the row, so a cascade that stops here can
    // still be finished later.
    if (!outcome.renamedFrom.isEmpty())
        resume([&] { siblingsDone = CompanyHooks().cascadeCompanyRename(outcome.renamedFrom, stored); });
    resume([&] { SelectCompany(stored); });
    WriteHostLog(QStringLiteral("Updated Entry: ") + stored);
    if (!AppSettings().blnBypassConfirm && siblingsDone)
        forms::MsgBox(QStringLiteral("Record has been successfully updated."), forms::vbInformation, kSuccess);
    // Unloaded last, because the steps above still read the form's caption.
    resume([&] { f.unload(); });
}

}  // namespace

void frmAddEntry::Command16_Click()
{
    frmAddEntry& f = *this;
    CompanyInput input;
    input.edit = f.mode == frmAddEntry::Mode::Edit;
    input.copy = f.mode == frmAddEntry::Mode::Copy;
    input.systemCode = AppSettings().bytAutoInc == 1;
    input.code = CleanTyped(f.Text1.text());
    input.seen = f.seen;
    // Taken before SaveCompany calls accepted, so the values written don't depend on the boxes
    // being rewritten.
    input.values = EntryValues(f);
    input.loadedValues = f.loadedValues;

    CompanySaveSteps steps;
    // Shows the user the text as it will be stored: " o'neil " becomes "O`NEIL". A missing field
    // is refused before this runs and leaves the boxes as typed. The picture path and the notes
    // are left out because they are cleaned by other rules.
    steps.accepted = [&] {
        for (forms::TextBox* box : {&f.Text1, &f.Text2, &f.Text4, &f.Text5, &f.Text6, &f.Text8, &f.Text10, &f.Text11,
                                    &f.Text12, &f.Text13, &f.Text14, &f.Text15, &f.Text16})
            resume([&] { box->setText(CleanTyped(box->text())); });
    };
    steps.copyPeople = [] {
        // On No the write gets an empty SeenCompany, so the copy is saved even if the company
        // copied has since been deleted.
        const bool yes = forms::MsgBox(QStringLiteral("Would you like to COPY the existing CONTACTS?"),
                                       forms::vbYesNo | forms::vbInformation) == forms::vbYes;
        // Lets pending window messages, such as repaints, be handled before the write starts.
        forms::DoEvents();
        return yes;
    };
    const CompanySaveOutcome outcome = SaveCompany(input, steps);
    switch (outcome.result) {
    case Result::MissingCode:
        refuseMissing(f.Text1, "You must assign a company code to this entry.");
        return;
    case Result::MissingName:
        refuseMissing(f.Text2, "You must enter a Company Name.");
        return;
    case Result::MissingCategory:
        forms::MsgBox(QStringLiteral("You assign this entry to a Category."), forms::vbExclamation,
                      QStringLiteral("Missing Field"));
        Command4_Click();
        return;
    // The picture path is cleaned without turning apostrophes into backticks, so one typed there
    // reaches this check.
    case Result::LogoApostrophe:
        forms::MsgBox(QStringLiteral("Apostrophe marks are not allowed."), forms::vbCritical,
                      QStringLiteral("Invalid Character"));
        resume([&] { f.Text3.setFocus(); });
        return;
    case Result::ControlCharacter:
        RefuseControlCharacter(outcome.field);
        return;
    case Result::Failed:
        return;
    case Result::DuplicateCode:
    case Result::DuplicateName:
        showRefusal(f, outcome.result);
        return;
    case Result::CompanyGone:
        // An edit names the company it was changing; a copy names the company whose people were to
        // be copied. The form stays open with its entries.
        ShowCompanyGone(input.edit ? f.lblOrgCo.caption() : f.seenName, QStringLiteral("Nothing was saved."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    case Result::Saved:
        break;
    }
    if (input.edit) {
        resume([&] { finishUpdate(f, outcome); });
        return;
    }

    const QString& code = input.code;
    // EntryValues fills every column of the table, so at() finds the name.
    const QString name = input.values.at(QStringLiteral("Company_Name"));
    const bool autoInc = input.systemCode;
    const QString& given = outcome.code;
    // Only a system code can differ here, as a typed code already in use is refused as a
    // duplicate.
    if (given != code) {
        resume([&] { f.Text1.setText(given); });
        forms::MsgBox(QStringLiteral("The company code ") + code +
                          QStringLiteral(" was taken by another user while this entry was open.") + kCrLf +
                          QStringLiteral("The company has been saved under the code ") + given + QStringLiteral("."),
                      forms::vbInformation, QStringLiteral("Company Code Assigned"));
    }

    // The write has stepped NextNum past the saved code, so the number is loaded again.
    if (autoInc)
        resume([] { LoadNextCompanyCode(); });
    resume([&] {
        QString added = name;
        RaiseCompanyAlert(0, added);
    });
    // The categories are not changed by a company's save: only its own entry in the list is.
    const bool selected = RefreshAfterCompanyChange(CompanyChange::added(name));

    // ---- Finishing ----
    resume([&] { ShowCategory(f.Combo3.text()); });
    // selecting the company shown already would load it again, to the same window
    if (!selected || SelectedCompanyIndex() < 0 || SelectedCompany() != name)
        resume([&] { SelectCompany(name); });
    WriteHostLog(QStringLiteral("Added Entry: ") + name);
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Record has been successfully added."), forms::vbInformation, kSuccess);
    if (f.Check1.value() != forms::vbChecked) {
        resume([&] { f.unload(); });
        return;
    }
    resume([] { AssignNextCompanyCode(); });
    resume([] { LoadStateList(); });
    resume([] { LoadCountryList(); });
    resume([] { LoadCategoryList(); });
    // Set after the lists are reloaded, so that the reload can't undo the choice.
    resume([&] { f.Combo3.setText(QStringLiteral("GENERAL")); });
    const QString country = AppSettings().strStCountry;
    if (!vb::Trim(country).isEmpty())
        resume([&] { f.Combo2.setText(country); });
    resume([&] { f.Text2.setFocus(); });
    // The focus ends here when Text1 can take it, and otherwise stays in Text2.
    resume([&] { f.Text1.setFocus(); });
}

