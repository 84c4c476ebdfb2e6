#include "companies/company_commands.h"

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

QString shownValue(const forms::Label& label) { return vb::UCase(vb::Trim(label.caption())); }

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
void listed(forms::ComboBox& list, const forms::Label& from)
{
    const QString value = shownValue(from);
    select(list, value);
    if (vb::Trim(list.text()).isEmpty()) {
        resume([&] { list.addItem(value); });
        select(list, value);
    }
}

void copyAttributes(frmAddEntry& f, const frmMain& m)
{
    const std::array<std::pair<forms::Label*, const forms::Label*>, 6> attributes{
        {{&f.LH1, &m.LH1}, {&f.LH2, &m.LH2}, {&f.LH3, &m.LH3}, {&f.LH4, &m.LH4}, {&f.LH5, &m.LH5}, {&f.LH6, &m.LH6}}};
    for (const auto& [to, from] : attributes)
        resume([&] { to->setCaption(from->caption()); });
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
    const frmMain& m = forms::get<frmMain>();
    const std::array<std::pair<forms::Control*, const forms::Label*>, 11> first{{
        {&f.Text4, &m.Label19}, {&f.Text5, &m.Label20}, {&f.Text6, &m.Label21}, {&f.Combo1, &m.Label26},
        {&f.Text15, &m.Label27}, {&f.Text16, &m.Label31}, {&f.Text12, &m.Label28}, {&f.Text13, &m.Label33},
        {&f.Text14, &m.Label32}, {&f.Text10, &m.Label23}, {&f.Text11, &m.Label25},
    }};
    auto put = [&](forms::Control* box, const forms::Label* from) {
        if (box == &f.Combo1 || box == &f.Combo2)
            listed(*static_cast<forms::ComboBox*>(box), *from);
        else if (auto* list = dynamic_cast<forms::ComboBox*>(box))
            select(*list, shownValue(*from));
        else
            resume([&] { static_cast<forms::TextBox*>(box)->setText(shownValue(*from)); });
    };
    for (const auto& [box, from] : first)
        put(box, from);
    resume([&] { f.Text2.setText(QString()); });
    put(&f.Combo2, &m.Label29);
    put(&f.Text8, &m.Label30);
    resume([&] { f.Text7.setText(vb::Trim(m.Text1.text())); });
    copyAttributes(f, m);
    put(&f.Combo3, &m.Label36);
    put(&f.Text3, &m.Label37);
    if (AppSettings().bytAutoInc != 0)
        lockCode(f);
    else
        resume([&] { f.Text1.setLocked(false); });
    setMode(f, QStringLiteral("Add Entry (Copy)"), false);
    resume([&] { f.Image1.setPicture(m.Image1.picture()); });
    resume([&] { f.show(forms::vbModal); });
}

void EditCompany()
{
    resume([] { AssignNextCompanyCode(); });
    fillLists();
    resume([] { CopyCompanyToEntryForm(); });
    frmAddEntry& f = forms::get<frmAddEntry>();
    const frmMain& m = forms::get<frmMain>();
    setMode(f, QStringLiteral("Edit Entry"), true);
    resume([&] { f.Check1.setValue(forms::vbUnchecked); });
    resume([&] { f.Check1.setVisible(false); });
    resume([&] { f.lblOrgCo.setCaption(vb::Trim(m.Label2.caption())); });
    resume([&] { f.Image1.setPicture(m.Image1.picture()); });
    f.loadedValues = EntryValues(f);
    resume([&] { f.show(forms::vbModal); });
}

void CopyCompanyToEntryForm()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    const frmMain& m = forms::get<frmMain>();
    auto text = [](forms::TextBox& box, const forms::Label& from) {
        resume([&] { box.setText(shownValue(from)); });
    };
    text(f.Text4, m.Label19);
    text(f.Text5, m.Label20);
    text(f.Text6, m.Label21);
    listed(f.Combo1, m.Label26);
    text(f.Text15, m.Label27);
    text(f.Text16, m.Label31);
    text(f.Text12, m.Label28);
    text(f.Text13, m.Label33);
    text(f.Text14, m.Label32);
    text(f.Text10, m.Label23);
    text(f.Text11, m.Label25);
    text(f.Text2, m.Label2);
    listed(f.Combo2, m.Label29);
    text(f.Text8, m.Label30);
    text(f.Text1, m.Label22);
    lockCode(f);
    select(f.Combo3, shownValue(m.Label36));
    text(f.Text3, m.Label37);
    resume([&] { f.Text7.setText(vb::Trim(m.Text1.text())); });
    copyAttributes(f, m);
}
