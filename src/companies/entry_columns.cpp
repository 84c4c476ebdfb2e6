#include "companies/entry_columns.h"

#include "browser/browser.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/windows_helpers.h"
#include "companies/frmAddEntry.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <variant>

namespace {

// How the save cleans a box's text.
enum class Clean {
    Typed,   // apostrophes to backticks, trimmed, upper case
    Chosen,  // trimmed, upper case: a list's text, the picture path
    Notes,   // apostrophes to backticks, blanks trimmed at either end, case kept
    AsIs,    // the attributes, as the attributes window leaves them
    Today,   // the stamp's date, no box
    User,    // the stamp's user, no box
};

// How the form is filled from the main window.
enum class Fill {
    None,
    Shown,      // a box given the panel's field in upper case
    Listed,     // a list given the panel's field, which is added to it when the list lacks it
    Chosen,     // a list set to the panel's field; left as it was when it lacks it
    Notes,      // the notes box, with any edit not yet saved
    Attribute,  // the attribute of the column's number
};

using Box = std::variant<std::monostate, forms::TextBox frmAddEntry::*, forms::ComboBox frmAddEntry::*,
                         forms::Label frmAddEntry::*>;

struct Row {
    EntryColumn column;
    Clean clean;
    Box box;
    Fill fill;
    ShownField from = ShownField::Name;  // Shown, Listed, Chosen
};

const Row kRows[] = {
    {{"Company_Name", 75, false}, Clean::Typed, &frmAddEntry::Text2, Fill::Shown, ShownField::Name},
    {{"Address1", 120, false}, Clean::Typed, &frmAddEntry::Text4, Fill::Shown, ShownField::Address1},
    {{"Address2", 120, false}, Clean::Typed, &frmAddEntry::Text5, Fill::Shown, ShownField::Address2},
    {{"City", 50, false}, Clean::Typed, &frmAddEntry::Text6, Fill::Shown, ShownField::City},
    {{"State", 50, false}, Clean::Chosen, &frmAddEntry::Combo1, Fill::Listed, ShownField::State},
    {{"ZipCode", 20, false}, Clean::Typed, &frmAddEntry::Text8, Fill::Shown, ShownField::ZipCode},
    {{"Country", 50, false}, Clean::Chosen, &frmAddEntry::Combo2, Fill::Listed, ShownField::Country},
    {{"WebSite", 80, false}, Clean::Typed, &frmAddEntry::Text15, Fill::Shown, ShownField::WebSite},
    {{"EMail", 80, false}, Clean::Typed, &frmAddEntry::Text16, Fill::Shown, ShownField::EMail},
    {{"Telephone", 30, false}, Clean::Typed, &frmAddEntry::Text10, Fill::Shown, ShownField::Telephone},
    {{"Fax", 30, false}, Clean::Typed, &frmAddEntry::Text12, Fill::Shown, ShownField::Fax},
    {{"Cell", 30, false}, Clean::Typed, &frmAddEntry::Text14, Fill::Shown, ShownField::Cell},
    {{"AltPhone", 30, false}, Clean::Typed, &frmAddEntry::Text11, Fill::Shown, ShownField::AltPhone},
    {{"Pager", 30, false}, Clean::Typed, &frmAddEntry::Text13, Fill::Shown, ShownField::Pager},
    {{"Last_Update", 30, true}, Clean::Today, std::monostate{}, Fill::None},
    {{"Last_By", 30, true}, Clean::User, std::monostate{}, Fill::None},
    {{"Logo_Path", 255, false}, Clean::Chosen, &frmAddEntry::Text3, Fill::Shown, ShownField::LoadedLogoPath},
    {{"Category", 35, false}, Clean::Chosen, &frmAddEntry::Combo3, Fill::Chosen, ShownField::LoadedCategory},
    {{"Notes", 0, false}, Clean::Notes, &frmAddEntry::Text7, Fill::Notes},
    {{"xField1", 255, false}, Clean::AsIs, &frmAddEntry::LH1, Fill::Attribute},
    {{"xField2", 255, false}, Clean::AsIs, &frmAddEntry::LH2, Fill::Attribute},
    {{"xField3", 255, false}, Clean::AsIs, &frmAddEntry::LH3, Fill::Attribute},
    {{"xField4", 255, false}, Clean::AsIs, &frmAddEntry::LH4, Fill::Attribute},
    {{"xField5", 255, false}, Clean::AsIs, &frmAddEntry::LH5, Fill::Attribute},
    {{"xField6", 255, false}, Clean::AsIs, &frmAddEntry::LH6, Fill::Attribute},
};

QString backticks(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1Char('`'));
    return t;
}

QString upperTrimmed(const QString& text) { return vb::UCase(vb::Trim(text)); }

QString today()
{
    return vb::Trim(FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), QDateTime::currentDateTime(), 1033));
}

// The text a box holds: a text box's or a list's text, a hidden label's caption.
QString textOf(const frmAddEntry& f, const Box& box)
{
    if (const auto* text = std::get_if<forms::TextBox frmAddEntry::*>(&box))
        return (f.**text).text();
    if (const auto* list = std::get_if<forms::ComboBox frmAddEntry::*>(&box))
        return (f.**list).text();
    if (const auto* label = std::get_if<forms::Label frmAddEntry::*>(&box))
        return (f.**label).caption();
    return {};
}

QString cleaned(const Row& row, const QString& text)
{
    switch (row.clean) {
    case Clean::Typed: return CleanTyped(text);
    case Clean::Chosen: return upperTrimmed(text);
    case Clean::Notes: return vb::Trim(backticks(text));
    case Clean::AsIs: return text;
    case Clean::Today: return today();
    case Clean::User: return upperTrimmed(Host().strUserFullName);
    }
    return text;
}

// A list set to a value it does not hold stays as it was.
void select(forms::ComboBox& list, const QString& value)
{
    resume([&] { list.setText(value); });
}

// A state or country that its list lacks (or a blank one) is added to the list, which selects it:
// the company's value stays its value whatever the lookup table holds.
void listed(forms::ComboBox& list, const QString& value)
{
    select(list, value);
    if (vb::Trim(list.text()).isEmpty()) {
        resume([&] { list.addItem(value); });
        select(list, value);
    }
}

void fill(frmAddEntry& f, const Row& row, bool copy, const QStringList& attributes)
{
    auto shown = [&] { return upperTrimmed(ShownText(row.from)); };
    switch (row.fill) {
    case Fill::None:
        return;
    case Fill::Shown: {
        forms::TextBox& box = f.*std::get<forms::TextBox frmAddEntry::*>(row.box);
        const QString value = copy && row.from == ShownField::Name ? QString() : shown();
        resume([&] { box.setText(value); });
        return;
    }
    case Fill::Listed:
        listed(f.*std::get<forms::ComboBox frmAddEntry::*>(row.box), shown());
        return;
    case Fill::Chosen:
        select(f.*std::get<forms::ComboBox frmAddEntry::*>(row.box), shown());
        return;
    case Fill::Notes: {
        forms::TextBox& box = f.*std::get<forms::TextBox frmAddEntry::*>(row.box);
        resume([&] { box.setText(vb::Trim(ShownNotes())); });
        return;
    }
    case Fill::Attribute: {
        forms::Label& label = f.*std::get<forms::Label frmAddEntry::*>(row.box);
        const qsizetype n = QString::fromLatin1(row.column.name).mid(6).toInt() - 1;
        resume([&] { label.setCaption(attributes.value(n)); });
        return;
    }
    }
}

}  // namespace

QString CleanTyped(const QString& text) { return vb::UCase(vb::Trim(backticks(text))); }

const std::vector<EntryColumn>& EntryTable()
{
    static const std::vector<EntryColumn> columns = [] {
        std::vector<EntryColumn> c;
        for (const Row& row : kRows)
            c.push_back(row.column);
        return c;
    }();
    return columns;
}

CompanyValues EntryValues(const frmAddEntry& f)
{
    CompanyValues values;
    for (const Row& row : kRows)
        values[QString::fromLatin1(row.column.name)] = cleaned(row, textOf(f, row.box));
    return values;
}

void FillEntryFromShown(frmAddEntry& f, bool copy)
{
    const QStringList attributes = ShownAttributes();
    for (const Row& row : kRows)
        fill(f, row, copy, attributes);
}
