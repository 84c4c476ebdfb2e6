/*
 * Prepares the shared entry form for adding, copying or editing a company, then shows it modally.
 * Add and copy start from entryWithNextCode, which also fills the lists, and end there when no
 * code is free; edit loads the company shown in the main window and locks its code. setMode then
 * records which company the form rests on. Nearly every form step has its own resume, so one that
 * fails does not keep the form from opening.
 */
#include "companies/company_commands.h"

#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "companies/companies.h"
#include "companies/company_codes.h"
#include "companies/entry_columns.h"
#include "companies/frmAddEntry.h"
#include "companies/lookup_lists.h"
#include "platform/vb/variant.h"

namespace {

constexpr forms::Color kLockedBack = forms::RGB(224, 224, 224);

void fillLists()
{
    resume([] { LoadStateList(); });
    resume([] { LoadCountryList(); });
    resume([] { LoadCategoryList(); });
}

// A list set to a value it does not hold stays as it was.
void select(forms::ComboBox& list, const QString& value)
{
    resume([&] { list.setText(value); });
}

void lockCode(frmAddEntry& f)
{
    resume([&] { f.Text1.setLocked(true); });
    resume([&] { f.Text1.setBackColor(kLockedBack); });
}

// The mode, its caption and header pictures; the header picture is the main window's. The company
// the form rests on is the main window's in edit and copy.
void setMode(frmAddEntry& f, frmAddEntry::Mode mode, const QString& caption)
{
    const bool edit = mode == frmAddEntry::Mode::Edit;
    f.mode = mode;
    f.seen = mode == frmAddEntry::Mode::Add ? SeenCompany{} : Shown().seen;
    f.seenName = mode == frmAddEntry::Mode::Add ? QString() : vb::Trim(ShownName());
    // Snapshots from an earlier edit are dropped here, so EditCompany must take its own after this
    // call.
    f.loadedValues.clear();
    resume([&] { f.setCaption(caption); });
    resume([&] { f.Picture1.setVisible(!edit); });
    resume([&] { f.Picture2.setVisible(edit); });
    band::CopyLogo<frmMain>(f.Picture3);
}

// A new company starts from the next free code and the lists filled; nothing when the codes have run out.
frmAddEntry* entryWithNextCode()
{
    // AssignNextCompanyCode sets this flag to 1 but doesn't reset it; a 1 left from an earlier
    // search would block every later add.
    Companies().bytCodesExhausted = 0;
    resume([] { AssignNextCompanyCode(); });
    // Still 0 when codes are typed by hand or the search failed on the database, so the form opens
    // in those cases too.
    if (Companies().bytCodesExhausted == 1)
        return nullptr;
    fillLists();
    return &forms::get<frmAddEntry>();
}

}  // namespace

void AddCompany()
{
    frmAddEntry* entry = entryWithNextCode();
    if (!entry)
        return;
    frmAddEntry& f = *entry;
    setMode(f, frmAddEntry::Mode::Add, QStringLiteral("Add Entry"));
    // Works only once the lists are filled, as a value the list lacks is not taken.
    select(f.Combo3, QStringLiteral("GENERAL"));
    const QString country = AppSettings().strStCountry;
    if (!vb::Trim(country).isEmpty())
        select(f.Combo2, country);
    resume([&] { f.show(forms::vbModal); });
}

void CopyCompany()
{
    frmAddEntry* entry = entryWithNextCode();
    if (!entry)
        return;
    frmAddEntry& f = *entry;
    FillEntryFromShown(f, true);
    if (AppSettings().bytAutoInc != 0)
        lockCode(f);
    else
        resume([&] { f.Text1.setLocked(false); });
    setMode(f, frmAddEntry::Mode::Copy, QStringLiteral("Add Entry (Copy)"));
    resume([&] { f.Image1.setPicture(ShownLogo()); });
    resume([&] { f.show(forms::vbModal); });
}

void EditCompany()
{
    // The code this puts in Text1 is replaced by the shown company's in CopyCompanyToEntryForm.
    resume([] { AssignNextCompanyCode(); });
    fillLists();
    resume([] { CopyCompanyToEntryForm(); });
    frmAddEntry& f = forms::get<frmAddEntry>();
    setMode(f, frmAddEntry::Mode::Edit, QStringLiteral("Edit Entry"));
    resume([&] { f.Check1.setValue(forms::vbUnchecked); });
    resume([&] { f.Check1.setVisible(false); });
    resume([&] { f.lblOrgCo.setCaption(vb::Trim(ShownName())); });
    resume([&] { f.Image1.setPicture(ShownLogo()); });
    // Taken last, once setMode has cleared the old values and the boxes hold the company as
    // loaded.
    f.loadedValues = EntryValues(f);
    resume([&] { f.show(forms::vbModal); });
}

void CopyCompanyToEntryForm()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    FillEntryFromShown(f, false);
    const QString code = vb::UCase(vb::Trim(ShownText(ShownField::Code)));
    resume([&] { f.Text1.setText(code); });
    lockCode(f);
}
