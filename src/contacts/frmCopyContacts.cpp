#include "contacts/frmCopyContacts.h"

#include "common/header_band.h"
#include "browser/access_rights.h"
#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "contacts/contact_copy.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "integration/company_alerts.h"
#include "platform/automation/automation.h"
#include "platform/vb/variant.h"

#include <QScopeGuard>
#include <algorithm>

namespace {

using forms::RGB;
constexpr forms::Color kGrey224 = RGB(224, 224, 224);

frmMain& main() { return forms::get<frmMain>(); }

// An entry shows the company's name, then its code out of sight behind a run of blanks and a mark.
constexpr int kGap = 158;

// Stored text without the blanks around it, as Trim leaves it, still in UTF-8.
QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Most names and codes are ASCII: those go into the entry without a string of their own on the way.
void appendStored(QString& to, QByteArrayView utf8)
{
    if (isAscii(utf8))
        to.append(QLatin1StringView(utf8.data(), utf8.size()));
    else
        to.append(QString::fromUtf8(utf8));
}

}  // namespace

frmCopyContacts::Target frmCopyContacts::targetOf(const QString& entry, long nameLength)
{
    return {entry.mid(nameLength + kGap + 1), entry.left(nameLength)};
}

frmCopyContacts::frmCopyContacts()
{
    FORMS_NAME_CONTROLS(Picture3, Picture2, picFade, lblType, Label4, List1, Label1, Command1, Command5);
    setCaption(QStringLiteral("Copy Contact(s)"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(kGrey224);
    move(0, 0, 6120, 6600);

    band::GreyHeader(Picture3, Picture2, picFade, 6240, QStringLiteral("COPY CONTACTS"), 209, 2760, 3135);
    lblType.move(120, 6900, 495, 255);
    lblType.setCaption(QStringLiteral("0"));
    lblType.setVisible(false);
    for (forms::Label* label : {&Label4, &Label1}) {
        label->setBackStyle(forms::vbTransparent);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontSize(8.25);
        label->setFontBold(true);
    }
    Label4.move(120, 1140, 5760, 255);
    Label4.setCaption(QStringLiteral("Select the Company(s) you want to copy the contact(s):"));
    List1.setStyle(forms::vbListBoxCheckbox);
    List1.setSorted(true);
    List1.setFontName(QStringLiteral("Arial"));
    List1.setFontSize(8.25);
    List1.move(120, 1440, 5760, 3780);
    Label1.move(120, 5280, 5760, 255);
    Label1.setForeColor(RGB(128, 0, 0));
    Label1.setCaption(QStringLiteral("Note: Duplicate records will be overwritten."));
    Command1.move(4640, 5640, 580, 480);
    artwork::GlyphButton(Command1, QStringLiteral("COPY"), 33, 26);
    Command1.setToolTipText(QStringLiteral("Click to begin copy."));
    Command5.move(5300, 5640, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setToolTipText(QStringLiteral("Cancel copy."));
    Command5.setCancel(true);

    Load.connect(this, &frmCopyContacts::Form_Load);
    Command1.Click.connect(this, &frmCopyContacts::Command1_Click);
    Command5.Click.connect(this, &frmCopyContacts::Command5_Click);
}

void frmCopyContacts::Form_Load()
{
    band::CopyLogo<frmMain>(Picture3);
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, width() - 910, 370);
    LoadCopyTargets();
}

void frmCopyContacts::LoadCopyTargets()
{
    frmMain& m = main();
    resume([&] { m.setMousePointer(forms::vbHourglass); });
    forms::DoEvents();
    // Nothing is reported: a list that cannot be read stays empty and the dialog opens all the same.
    resume([&] {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
        // Read row by row: the list's texts are all that is kept of the rows.
        dao::Query rs = db.prepare(QStringLiteral("Select Vendor_Number, Company_Name from Listing where CATEGORY <> 'INACTIVE';"));
        rs.run();
        List1.clear();
        const QString shown = ShownCode();
        // The companies as they are now: the copy reaches these, not others given their codes later.
        source_ = Shown().seen;
        listed_ = SeeEveryCompany(db);
        const QString gap(kGap, QLatin1Char(' '));
        // The list takes the companies in one step, those read before a failure too.
        QStringList lines;
        QList<long> nameLengths;
        const auto fill = qScopeGuard([&] { List1.addItems(lines, nameLengths); });
        while (rs.next()) {
            const QByteArrayView code = trimmed(rs.utf8(0));
            if (isAscii(code) ? shown == QLatin1StringView(code.data(), code.size()) : shown == QString::fromUtf8(code))
                continue;
            const QByteArrayView name = trimmed(rs.utf8(1));
            QString line;
            line.reserve(name.size() + kGap + 1 + code.size());  // UTF-8 takes as many units or more
            appendStored(line, name);
            nameLengths << static_cast<long>(line.size());
            line.append(gap).append(QChar(0x00B7));
            appendStored(line, code);
            lines << line;
        }
    });
    resume([&] { m.setMousePointer(forms::vbDefault); });
}

void frmCopyContacts::Command1_Click()
{
    // The menu items that open the dialog follow the edit button; the copy tests that right itself.
    if (!MayEditCompanies())
        return;
    const bool all = vb::Trim(lblType.caption()) == QLatin1String("1");
    const QString name = all ? QString() : ContactNameOfLine(SelectedPersonLine());
    std::vector<Target> ticked;
    for (int i = 0; i < List1.listCount(); ++i)
        resume([&] {
            if (List1.selected(i))
                ticked.push_back(targetOf(List1.list(i), List1.itemData(i)));
        });

    std::vector<CopyTarget> targets;
    for (const Target& target : ticked)
        targets.push_back({listed_.value(vb::UCase(target.code)), target.name});
    // without a selected person there is nobody to copy
    const bool nobody = !all && name.isEmpty();
    ContactCopyOutcome outcome;
    outcome.stored = true;
    if (!nobody)
        outcome = CopyContacts(source_, all ? std::nullopt : std::optional(name), targets);
    if (!outcome.stored)
        return;
    if (outcome.sourceGone) {
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was copied."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    }
    if (outcome.personGone) {
        ShowPersonGone(name, QStringLiteral("Nothing was copied."));
        return;
    }
    const QStringList& skipped = outcome.skipped;
    const auto& copied = outcome.copied;
    if (!skipped.isEmpty()) {
        ShowCompaniesSkipped(QStringLiteral("These companies no longer exist. Another user has deleted them:"), skipped,
                             QStringLiteral("No contacts were copied to them."));
        // The list no longer offers them.
        if (copied.empty())
            LoadCopyTargets();
    }

    // The host library stays loaded while the lines are written, instead of being loaded for each.
    automation::ObjectPtr library;
    resume([&] { library = automation::CreateObject(QStringLiteral("vuruvod.clsMorv")); });
    for (const auto& [target, storedName, names] : copied) {
        for (const QString& person : names)
            WriteHostLog(QStringLiteral("Copied Contact: ") + person + QStringLiteral(" to Code ") + target->company.code);
        QString alerted = storedName;
        RaiseCompanyAlert(1, alerted);
    }
    library.reset();
    const bool any = !copied.empty();
    if (!any && !skipped.isEmpty())
        return;
    if (!AppSettings().blnBypassConfirm) {
        if (any)
            forms::MsgBox(all ? QStringLiteral("Contacts successfully copied.") : QStringLiteral("Contact successfully copied."),
                          forms::vbInformation, QStringLiteral("Success"));
        else
            forms::MsgBox(QStringLiteral("No selections have been made."), forms::vbExclamation, QStringLiteral("Cannot Copy"));
    }
    if (any)
        unload();
}

void frmCopyContacts::Command5_Click()
{
    unload();
}
