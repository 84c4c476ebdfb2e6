#include "companies/company_commands.h"

#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "common/settings.h"
#include "companies/companies.h"
#include "companies/company_codes.h"
#include "companies/company_save.h"
#include "companies/frmAddEntry.h"
#include "companies/lookup_lists.h"
#include "platform/vb/variant.h"

#include <array>

namespace {

constexpr forms::Color kLockedBack = forms::RGB(224, 224, 224);

QString shownValue(ShownField field) { return vb::UCase(vb::Trim(ShownText(field))); }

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

// Caption and header pictures of the mode; the header picture is the main window's.
void setMode(frmAddEntry& f, const QString& caption, bool edit)
{
    resume([&] { f.setCaption(caption); });
    resume([&] { f.Picture1.setVisible(!edit); });
    resume([&] { f.Picture2.setVisible(edit); });
    band::CopyLogo<frmMain>(f.Picture3);
}

// A state or country that its list lacks (or a blank one) is added to the list, which selects it:
// the company's value stays its value whatever the lookup table holds.
void listed(forms::ComboBox& list, ShownField from)
{
    const QString value = shownValue(from);
    select(list, value);
    if (vb::Trim(list.text()).isEmpty()) {
        resume([&] { list.addItem(value); });
        select(list, value);
    }
}

void copyAttributes(frmAddEntry& f)
{
    const QStringList values = ShownAttributes();
    const std::array<forms::Label*, 6> attributes{&f.LH1, &f.LH2, &f.LH3, &f.LH4, &f.LH5, &f.LH6};
    for (std::size_t i = 0; i < attributes.size(); ++i)
        resume([&] { attributes[i]->setCaption(values[static_cast<qsizetype>(i)]); });
}

// A new company starts from the next free code and the lists filled; nothing when the codes have run out.
frmAddEntry* entryWithNextCode()
{
    Companies().bytCodesExhausted = 0;
    resume([] { AssignNextCompanyCode(); });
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
    setMode(f, QStringLiteral("Add Entry"), false);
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
    const std::array<std::pair<forms::Control*, ShownField>, 11> first{{
        {&f.Text4, ShownField::Address1}, {&f.Text5, ShownField::Address2}, {&f.Text6, ShownField::City},
        {&f.Combo1, ShownField::State}, {&f.Text15, ShownField::WebSite}, {&f.Text16, ShownField::EMail},
        {&f.Text12, ShownField::Fax}, {&f.Text13, ShownField::Pager}, {&f.Text14, ShownField::Cell},
        {&f.Text10, ShownField::Telephone}, {&f.Text11, ShownField::AltPhone},
    }};
    auto put = [&](forms::Control* box, ShownField from) {
        if (box == &f.Combo1 || box == &f.Combo2)
            listed(*static_cast<forms::ComboBox*>(box), from);
        else if (auto* list = dynamic_cast<forms::ComboBox*>(box))
            select(*list, shownValue(from));
        else
            resume([&] { static_cast<forms::TextBox*>(box)->setText(shownValue(from)); });
    };
    for (const auto& [box, from] : first)
        put(box, from);
    resume([&] { f.Text2.setText(QString()); });
    put(&f.Combo2, ShownField::Country);
    put(&f.Text8, ShownField::ZipCode);
    resume([&] { f.Text7.setText(vb::Trim(ShownNotes())); });
    copyAttributes(f);
    put(&f.Combo3, ShownField::LoadedCategory);
    put(&f.Text3, ShownField::LoadedLogoPath);
    if (AppSettings().bytAutoInc != 0)
        lockCode(f);
    else
        resume([&] { f.Text1.setLocked(false); });
    setMode(f, QStringLiteral("Add Entry (Copy)"), false);
    resume([&] { f.Image1.setPicture(ShownLogo()); });
    resume([&] { f.show(forms::vbModal); });
}

void EditCompany()
{
    resume([] { AssignNextCompanyCode(); });
    fillLists();
    resume([] { CopyCompanyToEntryForm(); });
    frmAddEntry& f = forms::get<frmAddEntry>();
    setMode(f, QStringLiteral("Edit Entry"), true);
    resume([&] { f.Check1.setValue(forms::vbUnchecked); });
    resume([&] { f.Check1.setVisible(false); });
    resume([&] { f.lblOrgCo.setCaption(vb::Trim(ShownName())); });
    resume([&] { f.Image1.setPicture(ShownLogo()); });
    f.loadedValues = EntryValues(f);
    resume([&] { f.show(forms::vbModal); });
}

void CopyCompanyToEntryForm()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    auto text = [](forms::TextBox& box, ShownField from) {
        resume([&] { box.setText(shownValue(from)); });
    };
    text(f.Text4, ShownField::Address1);
    text(f.Text5, ShownField::Address2);
    text(f.Text6, ShownField::City);
    listed(f.Combo1, ShownField::State);
    text(f.Text15, ShownField::WebSite);
    text(f.Text16, ShownField::EMail);
    text(f.Text12, ShownField::Fax);
    text(f.Text13, ShownField::Pager);
    text(f.Text14, ShownField::Cell);
    text(f.Text10, ShownField::Telephone);
    text(f.Text11, ShownField::AltPhone);
    text(f.Text2, ShownField::Name);
    listed(f.Combo2, ShownField::Country);
    text(f.Text8, ShownField::ZipCode);
    text(f.Text1, ShownField::Code);
    lockCode(f);
    select(f.Combo3, shownValue(ShownField::LoadedCategory));
    text(f.Text3, ShownField::LoadedLogoPath);
    resume([&] { f.Text7.setText(vb::Trim(ShownNotes())); });
    copyAttributes(f);
}
