/*
 * Lets other code read and change what the main window shows without touching its controls. Each
 * call goes to frmMain afresh and nothing is kept here, so a result is the state at that moment.
 * ShownText reaches single labels through the mapping in labelOf, while the other functions go
 * straight to the lists, notes and pictures. Some setters guard each step with resume; the rest
 * let a failure reach the caller.
 */
#include "browser/browser.h"

#include "browser/frmMain.h"
#include "common/resume.h"
#include "platform/vb/variant.h"

namespace {

frmMain& main() { return forms::get<frmMain>(); }

const forms::Label& labelOf(const frmMain& m, ShownField field)
{
    switch (field) {
    case ShownField::Name: return m.Label2;
    case ShownField::Code: return m.Label22;
    case ShownField::Address1: return m.Label19;
    case ShownField::Address2: return m.Label20;
    case ShownField::City: return m.Label21;
    case ShownField::State: return m.Label26;
    case ShownField::ZipCode: return m.Label30;
    case ShownField::Country: return m.Label29;
    case ShownField::Telephone: return m.Label23;
    case ShownField::AltPhone: return m.Label25;
    case ShownField::Fax: return m.Label28;
    case ShownField::Pager: return m.Label33;
    case ShownField::Cell: return m.Label32;
    case ShownField::WebSite: return m.Label27;
    case ShownField::EMail: return m.Label31;
    case ShownField::Category: return m.Label43;
    case ShownField::LastUpdate: return m.Label39;
    case ShownField::LastBy: return m.Label40;
    case ShownField::LoadedCategory: return m.Label36;
    case ShownField::LoadedLogoPath: return m.Label37;
    }
    // Reached only by a value outside the listed fields, which then reads as the company name. A
    // new ShownField needs its own case above, or it ends here.
    return m.Label2;
}

}  // namespace

QString FilterCategory() { return main().Combo1.text(); }
QString SelectedCompany() { return main().Combo2.text(); }
int SelectedCompanyIndex() { return main().Combo2.listIndex(); }
// Trimmed, unlike ShownText(ShownField::Code), which returns the same caption as it stands.
QString ShownCode() { return vb::Trim(main().Label22.caption()); }
QString ShownName() { return main().Label2.caption(); }
QString ShownText(ShownField field) { return labelOf(main(), field).caption(); }

QStringList ShownAttributes()
{
    const frmMain& m = main();
    // Empty captions keep their place, so there are always six entries and index 0 is LH1.
    return {m.LH1.caption(), m.LH2.caption(), m.LH3.caption(), m.LH4.caption(), m.LH5.caption(), m.LH6.caption()};
}

QString ShownNotes() { return main().Text1.text(); }

QStringList ShownPeople()
{
    const forms::ListBox& list = main().List1;
    QStringList lines;
    // Lines are copied in list order, so a position in the result is also the index SelectPerson
    // takes.
    for (int i = 0; i < list.listCount(); ++i)
        lines << list.list(i);
    return lines;
}

QString SelectedPersonLine() { return main().List1.text(); }
int SelectedPersonIndex() { return main().List1.listIndex(); }
void SelectPerson(int index) { main().List1.setListIndex(index); }
QPixmap ShownLogo() { return main().Image1.picture(); }
QPixmap NoLogoPicture() { return main().Image2.picture(); }
QPixmap UnreadableLogoPicture() { return main().Image3.picture(); }

void SetFilterCategory(const QString& category) { main().Combo1.setText(category); }
void SelectCompany(const QString& name) { main().Combo2.setText(name); }

// Switches the filter to all categories and then, if given, selects the company; without one,
// Combo2 is not set here. The controls are hidden meanwhile so the intermediate states do not
// show. Each step stands in its own resume, so they reappear even when a selection fails.
void ShowInAllCategories(const std::optional<QString>& company)
{
    frmMain& m = main();
    resume([&] { m.Picture2.setVisible(false); });
    resume([&] { m.Combo1.setVisible(false); });
    resume([&] { m.Combo2.setVisible(false); });
    // The leading space is part of the text. The category is set before the company, so the
    // company is chosen under the widened filter.
    resume([&] { m.Combo1.setText(QStringLiteral(" ALL CATEGORIES")); });
    if (company)
        resume([&] { m.Combo2.setText(*company); });
    resume([&] { m.Picture2.setVisible(true); });
    resume([&] { m.Combo1.setVisible(true); });
    resume([&] { m.Combo2.setVisible(true); });
}

void ShowLastUpdate(const QString& date, const QString& user)
{
    frmMain& m = main();
    // Separate steps, so a date that cannot be set does not keep the user's name from being shown.
    resume([&] { m.Label39.setCaption(date); });
    resume([&] { m.Label40.setCaption(user); });
}

void ShowAssociationMark(bool hasAssociations)
{
    frmMain& m = main();
    // Picture16 and Picture15 serve as stores for the two button faces, with and without
    // associations.
    m.Command2.setPicture(hasAssociations ? m.Picture16.picture() : m.Picture15.picture());
}
