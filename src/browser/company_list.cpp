#include "browser/browser.h"

#include "browser/access_rights.h"
#include "browser/contact_detail.h"
#include "browser/listed_name.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/rating_names.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "common/rating_picture.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "data/paths.h"
#include "platform/dao/text_order.h"
#include "platform/vb/variant.h"

#include <QDate>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace {

const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");

frmMain& main() { return forms::get<frmMain>(); }

QString contactFile() { return DataFile(QStringLiteral("rivedor.mdb")); }

// A column's value trimmed and in upper case; Null as empty text.
QString upper(const dao::Recordset& rs, const QString& column)
{
    return vb::UCase(vb::Trim(rs[column].textOrEmpty()));
}

// The stored "MM/dd/yyyy" text in the user's preferred date picture. A text that is no such date is
// shown as it stands.
QString lastUpdateText(const QString& stored)
{
    const QString text = vb::Trim(stored);
    QDate date = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
    if (!date.isValid())
        return text;
    return vb::Format(QDateTime(date, QTime(0, 0)), Host().strDateFormat);
}

// The detail panel is shown again before a failure is reported, so that the box never stands over a
// hidden panel.
std::function<void()> showingPanel(frmMain& m)
{
    return [&m] { resume([&] { m.Picture2.setVisible(true); }); };
}

}  // namespace

BrowserState& Browser()
{
    static BrowserState state;
    return state;
}

void ResetBrowserState() { Browser() = BrowserState{}; }

CategoryListNeighbours& CategoryListHooks()
{
    static CategoryListNeighbours hooks;
    return hooks;
}

LifecycleNeighbours& LifecycleHooks()
{
    static LifecycleNeighbours hooks;
    return hooks;
}

CompanyCommandNeighbours& CompanyCommandHooks()
{
    static CompanyCommandNeighbours hooks;
    return hooks;
}

PeopleListNeighbours& PeopleListHooks()
{
    static PeopleListNeighbours hooks;
    return hooks;
}

ToolNeighbours& ToolHooks()
{
    static ToolNeighbours hooks;
    return hooks;
}

HostActionNeighbours& HostActionHooks()
{
    static HostActionNeighbours hooks;
    return hooks;
}

// ---- Category filter -----------------------------------------------------------------------------------

void LoadCategoryCombos()
{
    frmMain& m = main();
    const QString code = QStringLiteral("PL317"), title = QStringLiteral("Retrieval Failure"),
                  sentence = QStringLiteral("Cannot retrieve category listing.");
    QStringList withAll, withoutAll;
    const bool read = RunDatabaseOperation(code, title, sentence, [&](DbSession& s) {
        m.Combo1.setVisible(false);
        withAll = QStringList{kAllCategories};
        withoutAll.clear();
        dao::Database& db = s.open(contactFile());
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from Categories Order by Category Asc"));
        m.Combo1.clear();
        m.Combo1.addItem(kAllCategories);
        for (; !rs.eof(); rs.moveNext()) {
            const QString category = vb::UCase(rs[QStringLiteral("Category")].textOrEmpty());
            m.Combo1.addItem(category);
            withAll << category;
            withoutAll << category;
        }
    });
    if (!read)
        return;
    // Choosing the filter reloads the list and shows a company, with boxes of their own: not part of
    // the work the frame repeats.
    RunFollowingStep(code, title, sentence, [&] {
        CategoryListHooks().fillOtherCategoryLists(withAll, withoutAll);
        const std::optional<QString> entryCategory = CategoryListHooks().entryFormCategory();
        m.Combo1.setText(entryCategory.value_or(kAllCategories));
        m.Combo1.setVisible(true);
    });
}

// ---- Company list --------------------------------------------------------------------------------------

QString ListedName(QByteArrayView utf8)
{
    qsizetype begin = 0, end = utf8.size();
    while (begin < end && utf8[begin] == ' ')
        ++begin;
    while (end > begin && utf8[end - 1] == ' ')
        --end;
    // Plain ASCII, the common case, is upper-cased as it is copied: one allocation and no decoding.
    QString name(end - begin, Qt::Uninitialized);
    QChar* out = name.data();
    for (qsizetype i = begin; i < end; ++i) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return vb::UCase(vb::Trim(QString::fromUtf8(utf8)));
        *out++ = QLatin1Char(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    }
    return name;
}

namespace {

// What a reload of the list does once the names are in: the count, the first company selected (which
// loads it), or the panel emptied when there is none. With `firstLoadedLater` the first company is
// left for the caller's next load: it is returned, not selected.
QString finishCompanyList(frmMain& m, bool firstLoadedLater = false)
{
    m.Label35.setCaption(QString::number(m.Combo2.listCount()));
    m.Picture12.setPicture(RatingPicture(0));
    const QString first = m.Combo2.listCount() > 0 ? m.Combo2.list(0) : QString();
    QString left;
    if (!vb::Trim(first).isEmpty()) {
        if (firstLoadedLater)
            left = first;
        else
            m.Combo2.setText(first);
    } else {
        m.Label18.setVisible(false);
        m.Command8.setEnabled(false);
        m.Command9.setEnabled(false);
        ClearCompanyDetails();
    }
    m.Combo2.setVisible(true);
    m.picMain.setVisible(true);
    return left;
}

// Selects `company` as selecting the list's first company, then it, would leave the window: the
// first's own load is left out, and what it would leave standing is read with the company's load.
void selectAfterFirst(frmMain& m, const QString& first, const QString& company)
{
    Browser().strReloadedFirst = first;
    const auto clear = qScopeGuard([] { Browser().strReloadedFirst.clear(); });
    m.Combo2.setText(company);
}

// The entry `name` of a sorted list, by the list's own order; -1 when it has none.
int sortedIndexOf(const forms::ComboBox& list, const QString& name)
{
    int low = 0, high = list.listCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (forms::compareListText(list.list(mid), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (int i = low; i < list.listCount() && forms::compareListText(list.list(i), name) == 0; ++i)
        if (list.list(i) == name)
            return i;
    return -1;
}

// Adds a name to the sorted selector where a reload would put it. The list sorts itself, but names
// its order finds equal (an accent apart) keep the order the database read them in, which is the
// collation's: the name goes before those of them the collation puts after it.
void addInListOrder(forms::ComboBox& list, const QString& name)
{
    int low = 0, high = list.listCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (forms::compareListText(name, list.list(mid)) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    int place = low;
    while (place > 0 && forms::compareListText(list.list(place - 1), name) == 0 &&
           dao::compareText(list.list(place - 1), name) > 0)
        --place;
    if (place == low) {
        list.addItem(name);
        return;
    }
    list.setSorted(false);
    list.addItem(name, place);
    list.setSorted(true);
}

}  // namespace

void LoadCompanyList()
{
    frmMain& m = main();
    RunDatabaseOperation(
        QStringLiteral("PL318"), QStringLiteral("Retrieval Failure"), QStringLiteral("Cannot retrieve listing information."),
        [&](DbSession& s) {
            m.Combo2.setVisible(false);
            m.picMain.setVisible(false);
            {
                dao::Database& db = s.open(contactFile());
                const QString filter = m.Combo1.text();
                const bool all = filter == kAllCategories;
                // The names go from the row straight into the list's text, all read before the list
                // changes: a read that fails leaves it as it was.
                dao::Query rows = db.prepare(
                    all ? QStringLiteral("SELECT Company_Name from Listing order by Company_Name asc")
                        : QStringLiteral("SELECT Company_Name from Listing where Category = ? order by Company_Name asc"));
                rows.run(all ? dao::Params{} : dao::Params{filter});
                QStringList names;
                while (rows.next())
                    names << ListedName(rows.utf8(0));
                rows.close();
                m.Combo2.clear();
                m.Label45.setCaption(QString());
                m.Combo2.addItems(names);  // in one step, as adding them one at a time would leave it
                db.close();  // selecting the first company loads it, which opens the database again
            }
            finishCompanyList(m);
        },
        FailureReport::WithError, showingPanel(m));
}

namespace {

// The list's entries changed in place, hidden meanwhile as a reload hides it.
void replaceEntries(frmMain& m, const std::optional<QString>& removed, const std::optional<QString>& added)
{
    m.Combo2.setVisible(false);
    m.picMain.setVisible(false);
    if (removed)
        if (const int at = sortedIndexOf(m.Combo2, vb::UCase(vb::Trim(*removed))); at >= 0)
            m.Combo2.removeItem(at);
    if (added)
        addInListOrder(m.Combo2, vb::UCase(vb::Trim(*added)));
    m.Label45.setCaption(QString());
}

}  // namespace

void UpdateCompanyList(const std::optional<QString>& removed, const std::optional<QString>& added)
{
    frmMain& m = main();
    resume([&] {
        replaceEntries(m, removed, added);
        finishCompanyList(m);
    });
}

bool CategoryShown(const QString& category)
{
    const forms::ComboBox& filter = main().Combo1;
    return filter.listIndex() >= 0 && filter.text().compare(category, Qt::CaseInsensitive) == 0;
}

void ShowCategory(const QString& category)
{
    if (!CategoryShown(category))
        main().Combo1.setText(category);
}

bool RefreshCompanyListAfterSave(const std::optional<QString>& removed, const QString& added, bool selectAdded)
{
    frmMain& m = main();
    const QString category = CategoryListHooks().entryFormCategory().value_or(kAllCategories);
    if (!CategoryShown(category)) {
        m.Combo1.setText(category);
        return false;
    }
    // Selecting a company loads it only while no Next or Previous is under way.
    if (!selectAdded || Browser().bytNavigating != 0) {
        UpdateCompanyList(removed, added);
        return false;
    }
    const QString name = vb::UCase(vb::Trim(added));
    QString first;
    resume([&] {
        replaceEntries(m, removed, added);
        first = finishCompanyList(m, true);
    });
    if (first.isEmpty())
        return false;
    resume([&] { selectAfterFirst(m, first, name); });
    return m.Combo2.listIndex() >= 0 && m.Combo2.text() == name;
}

namespace {

// The categories read again after the lookup editor changed them, the filter kept unless its category
// is the one deleted.
void refreshCategories(frmMain& m, const std::optional<QString>& deleted)
{
    QString shown;
    resume([&] { shown = m.Combo1.text(); });
    resume([] { LoadCategoryCombos(); });
    resume([&] { m.Combo1.setVisible(false); });
    resume([&] { m.Combo2.setVisible(false); });
    if (!deleted || *deleted != shown)
        resume([&] { m.Combo1.setText(shown); });
    resume([&] { m.Combo1.setVisible(true); });
    resume([&] { m.Combo2.setVisible(true); });
}

// Everything read again: the rights, the categories (which set the filter) and the list.
void reloadEverything(frmMain& m, const std::optional<QString>& category)
{
    resume([] { ApplyAccessRights(); });
    resume([] { LoadCategoryCombos(); });
    resume([] { LoadCompanyList(); });
    if (category)
        resume([&] { m.Combo1.setText(*category); });
}

// After a save that stored its row: the list and the shown company as the change needs them.
bool refreshAfterSave(frmMain& m, const CompanyChange& change)
{
    resume([] { ApplyAccessRights(); });
    const QString category = change.category.value_or(QString());
    bool selected = false;
    switch (change.kind) {
    case CompanyChange::Kind::Added:
        resume([&] { selected = RefreshCompanyListAfterSave(std::nullopt, change.company, true); });
        break;
    case CompanyChange::Kind::Changed:
        resume([&] { RefreshCompanyListAfterSave(change.listedAs, change.company); });
        break;
    case CompanyChange::Kind::Deleted:
        resume([&] { UpdateCompanyList(change.company, std::nullopt); });
        resume([&] { ShowCategory(category); });
        resume([&] { m.Combo1.setVisible(true); });
        // The company before the deleted one, or the first from the third down; the list may have
        // lost other entries meanwhile.
        resume([&] {
            const int last = m.Combo2.listCount() - 1;
            if (change.listIndex > 2 && last >= 0)
                m.Combo2.setListIndex(std::min(change.listIndex - 1, last));
            else if (last >= 0)
                m.Combo2.setListIndex(0);
        });
        resume([&] {
            m.Label45.setCaption(QString::number(m.Combo2.listIndex() + 1) + QStringLiteral(" / ") +
                                 QString::number(m.Combo2.listCount()));
        });
        break;
    case CompanyChange::Kind::PeopleChanged:
        if (change.renamedMeanwhile) {
            // the names are read again: the list still holds the former one
            resume([] { LoadCategoryCombos(); });
            resume([] { LoadCompanyList(); });
            resume([&] { m.Combo1.setText(category); });
            resume([&] { m.Combo2.setText(change.company); });
        } else {
            resume([&] { ShowCompanyAgain(category, change.company); });
        }
        break;
    default:
        break;
    }
    return selected;
}

}  // namespace

bool RefreshAfterCompanyChange(const CompanyChange& change)
{
    frmMain& m = main();
    switch (change.kind) {
    case CompanyChange::Kind::Added:
    case CompanyChange::Kind::Changed:
    case CompanyChange::Kind::Deleted:
    case CompanyChange::Kind::PeopleChanged:
        return refreshAfterSave(m, change);
    case CompanyChange::Kind::CategoriesChanged:
        refreshCategories(m, change.category);
        break;
    case CompanyChange::Kind::CategoriesWanted:
        resume([] { LoadCategoryCombos(); });
        break;
    case CompanyChange::Kind::RightsChanged:
        resume([] { ApplyAccessRights(); });
        break;
    case CompanyChange::Kind::DataReplaced:
        reloadEverything(m, change.category);
        break;
    case CompanyChange::Kind::Gone:
        // as choosing the entry again would load it
        resume([&] { m.picHasNotes.setVisible(false); });
        if (m.Combo2.listIndex() >= 0)
            resume([] { LoadCompanyDetails(); });
        break;
    }
    return false;
}

void ShowCompanyAgain(const QString& category, const QString& company)
{
    frmMain& m = main();
    if (!CategoryShown(category)) {
        resume([&] { m.Combo1.setText(category); });
        resume([&] { m.Combo2.setText(company); });
        return;
    }
    const QString first = m.Combo2.listCount() > 0 ? m.Combo2.list(0) : QString();
    const bool stillShown = m.Combo2.listIndex() >= 0 && m.Combo2.text() == company;
    if (!stillShown || vb::Trim(first).isEmpty() || Browser().bytNavigating != 0) {
        UpdateCompanyList(std::nullopt, std::nullopt);
        resume([&] { m.Combo2.setText(company); });
        return;
    }
    // The list is unchanged and still shows the company: it is loaded once, as a reload would leave
    // it after selecting the first company and then this one again.
    resume([&] {
        m.Combo2.setVisible(false);
        m.picMain.setVisible(false);
        m.Label45.setCaption(QString());
        m.Label35.setCaption(QString::number(m.Combo2.listCount()));
        m.Picture12.setPicture(RatingPicture(0));
        m.Combo2.setVisible(true);
        m.picMain.setVisible(true);
    });
    resume([&] { selectAfterFirst(m, first, company); });
}

// ---- Shown company -------------------------------------------------------------------------------------

void ClearCompanyDetails()
{
    frmMain& m = main();
    for (forms::Label* l : {&m.Label2, &m.Label19, &m.Label20, &m.Label21, &m.Label22, &m.Label23, &m.Label26, &m.Label27,
                            &m.Label28, &m.Label25, &m.Label29, &m.Label30, &m.Label31, &m.Label32, &m.Label33,
                            &m.Label43, &m.Label39, &m.Label40})
        resume([&] { l->setCaption(QString()); });
    resume([&] { m.Image1.setPicture(m.Image2.picture()); });
    resume([&] { m.Text1.setText(QString()); });
    resume([&] { m.List1.clear(); });
    Shown().seen = {};
    // a person's portrait belongs to the company it was shown with
    resume([&] { m.picImg.setVisible(false); });
}

namespace {

// Stage 1: the company's row into the window.
void showCompanyRow(frmMain& m, const dao::Recordset& rs)
{
    m.Picture2.setVisible(false);
    ClearCompanyDetails();

    const QString category = upper(rs, QStringLiteral("Category"));
    if (category == QLatin1String("INACTIVE")) {
        if (AppSettings().intWMark == 1)
            m.Label18.setVisible(true);
    } else {
        m.Label18.setVisible(false);
    }

    const std::array<std::pair<forms::Label*, const char*>, 18> columns{{
        {&m.Label2, "Company_Name"}, {&m.Label19, "Address1"}, {&m.Label20, "Address2"}, {&m.Label21, "City"},
        {&m.Label23, "Telephone"}, {&m.Label25, "AltPhone"}, {&m.Label26, "State"}, {&m.Label27, "WebSite"},
        {&m.Label28, "Fax"}, {&m.Label29, "Country"}, {&m.Label30, "ZipCode"}, {&m.Label31, "EMail"},
        {&m.Label32, "Cell"}, {&m.Label33, "Pager"}, {&m.Label43, "Category"}, {&m.Label36, "Category"},
        {&m.Label37, "Logo_Path"}, {&m.Label22, "Vendor_Number"},
    }};
    for (const auto& [label, column] : columns)
        label->setCaption(upper(rs, QString::fromLatin1(column)));
    m.Label22.setCaption(m.Label22.caption() + QLatin1Char(' '));
    const std::array<forms::Label*, 6> attributes{&m.LH1, &m.LH2, &m.LH3, &m.LH4, &m.LH5, &m.LH6};
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const QString value = upper(rs, QStringLiteral("xField%1").arg(i + 1));
        attributes[i]->setCaption(value.isEmpty() ? QStringLiteral(" ") : value);
    }

    ShownCompany& shown = Shown();
    m.Picture12.setPicture(RatingPicture(0));
    const QString rating = vb::Trim(rs[QStringLiteral("Rating")].textOrEmpty());
    // A rating that is no digit 0 to 5 keeps the rating-0 picture; strRating is emptied so that a
    // save of notes and rating cannot write the previous company's rating into this one.
    shown.strRating.clear();
    for (int r = 0; r <= 5; ++r) {
        if (rating == QString::number(r)) {
            m.Picture12.setPicture(RatingPicture(r));
            m.Picture12.setToolTipText(QStringLiteral("Rating: ") + strRatingText()[static_cast<std::size_t>(r)]);
            shown.strRating = rating;
            break;
        }
    }

    const std::array<forms::Label*, 4> lastUpdate{&m.Label38, &m.Label39, &m.Label40, &m.Label41};
    if (AccessLevelOf(Host().strAccessLevel) != 2 && AppSettings().bytDispInfo != 1) {
        for (forms::Label* l : lastUpdate) {
            l->setVisible(false);
            l->setCaption(QString());
        }
    } else {
        for (forms::Label* l : lastUpdate)
            l->setVisible(true);
        m.Label39.setCaption(lastUpdateText(rs[QStringLiteral("Last_Update")].textOrEmpty()));
        m.Label40.setCaption(upper(rs, QStringLiteral("Last_By")));
        m.Label38.setCaption(QStringLiteral("Last Updated on"));
        m.Label41.setCaption(QStringLiteral("by"));
    }

    m.Text1.setText(vb::Trim(rs[QStringLiteral("Notes")].textOrEmpty()));
    shown.loadedNotes = m.Text1.text();
    shown.loadedRating = shown.strRating;

    const QString logo = vb::Trim(rs[QStringLiteral("Logo_Path")].textOrEmpty());
    if (logo.isEmpty()) {
        m.Image1.setPicture(m.Image2.picture());
    } else {
        try {
            m.Image1.setPicture(forms::LoadPicture(ResolvePathCaseInsensitive(logo)));
        } catch (const std::exception&) {
            m.Image1.setPicture(m.Image3.picture());
        }
    }
    shown.strLogoPath = logo;
}

// Stage 2: the people and the association marker.
void showPeople(frmMain& m, dao::Database& db)
{
    const QString code = vb::UCase(vb::Trim(m.Label22.caption()));
    {
        dao::Recordset rs =
            db.openRecordset(QStringLiteral("SELECT Name, Title from Dozudi_g where VNum = ?"), {code});
        for (; !rs.eof(); rs.moveNext()) {
            QString line = upper(rs, QStringLiteral("Name"));
            const QString title = upper(rs, QStringLiteral("Title"));
            if (!title.isEmpty())
                line += QStringLiteral(" : ") + title;
            m.List1.addItem(line);
        }
    }
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Parent from Relatives where Parent = ?"),
                                         {vb::Trim(m.Label22.caption())});
    m.Command2.setPicture(rs.eof() ? m.Picture15.picture() : m.Picture16.picture());
}

// What loading the list's first company leaves that loading the shown company after it does not set
// again: the rating tooltip and the inactive mark (set only for some values). Its first person's
// portrait is not among them: it never shows beside another company. The company's row is read as its
// own load reads it. False when the company is gone.
bool showLeftoversOfFirst(frmMain& m, dao::Database& db, const QString& first)
{
    const dao::Recordset rs =
        db.openRecordset(QStringLiteral("SELECT * from Listing where Company_Name = ?"), {vb::UCase(first)});
    if (rs.eof())
        return false;
    if (upper(rs, QStringLiteral("Category")) != QLatin1String("INACTIVE"))
        m.Label18.setVisible(false);
    else if (AppSettings().intWMark == 1)
        m.Label18.setVisible(true);
    const QString rating = vb::Trim(rs[QStringLiteral("Rating")].textOrEmpty());
    for (int r = 0; r <= 5; ++r)
        if (rating == QString::number(r))
            m.Picture12.setToolTipText(QStringLiteral("Rating: ") + strRatingText()[static_cast<std::size_t>(r)]);
    return true;
}

// The entry named `name`, whose company another user deleted or renamed since the list was read,
// leaves the list. True when it was listed.
bool takeOutGoneEntry(frmMain& m, const QString& name)
{
    const int at = sortedIndexOf(m.Combo2, name);
    if (at < 0)
        return false;
    m.Combo2.removeItem(at);
    m.Label35.setCaption(QString::number(m.Combo2.listCount()));
    return true;
}

// The window as a list read without any company shows it.
void showNoCompany(frmMain& m)
{
    m.Label18.setVisible(false);
    m.Command8.setEnabled(false);
    m.Command9.setEnabled(false);
    ClearCompanyDetails();
    m.Label45.setCaption(QString());
    m.Picture2.setVisible(true);
}

}  // namespace

void LoadCompanyDetails(GoneEntry gone)
{
    frmMain& m = main();
    QString first = std::exchange(Browser().strReloadedFirst, QString());
    // One opening serves both stages and the first person's detail when nothing fails; a retried
    // stage opens its own.
    std::optional<dao::Database> db;
    // An entry whose company is gone leaves the list and the entry taking its place is loaded, as a
    // list read without it would show it; so on while that one is gone too.
    for (;;) {
        bool firstGone = false, rowGone = false;
        const bool row = RunDatabaseOperation(
            QStringLiteral("PL319"), QStringLiteral("Retrieval Failure"), QStringLiteral("Cannot retrieve listing details."),
            [&](DbSession&) {
                db = OpenDatabaseFile(contactFile());
                if (!first.isEmpty())
                    firstGone = !showLeftoversOfFirst(m, *db, first);
                // The row and the company's number from one reading of the file, which no failure
                // leaves open: its connection goes with it.
                SeenCompany seen;
                db->beginTrans();
                const auto unread = qScopeGuard([&] {
                    if (db && db->inTransaction())
                        db.reset();
                });
                const dao::Recordset rs = db->openRecordset(QStringLiteral("SELECT * from Listing where Company_Name = ?"),
                                                            {vb::UCase(m.Combo2.text())});
                rowGone = rs.eof();
                if (!rowGone)
                    seen = SeeCompany(*db, rs[QStringLiteral("Vendor_Number")].textOrEmpty());
                db->commitTrans();
                if (!rowGone) {
                    showCompanyRow(m, rs);
                    Shown().seen = seen;
                }
            },
            FailureReport::WithError, showingPanel(m));
        if (!row)
            return;
        if (firstGone)
            takeOutGoneEntry(m, vb::UCase(vb::Trim(first)));
        first.clear();
        if (!rowGone)
            break;
        db.reset();
        const int at = m.Combo2.listIndex();
        if (!takeOutGoneEntry(m, m.Combo2.text()))
            return;
        if (m.Combo2.listCount() == 0) {
            showNoCompany(m);
            return;
        }
        const int next = gone == GoneEntry::PreviousTakesItsPlace ? at - 1 : at;
        // selected without its own load: this loop loads it
        BrowserState& browser = Browser();
        const uint8_t navigating = std::exchange(browser.bytNavigating, uint8_t(1));
        const auto restore = qScopeGuard([&] { browser.bytNavigating = navigating; });
        m.Combo2.setListIndex(std::clamp(next, 0, m.Combo2.listCount() - 1));
    }
    int attempt = 0;
    const bool people = RunDatabaseOperation(
        QStringLiteral("PL320"), QStringLiteral("Retrieval Failure"), QStringLiteral("Cannot retrieve contact details."),
        [&](DbSession&) {
            if (attempt++ > 0 || !db || !db->isOpen()) {
                db = OpenDatabaseFile(contactFile());
                m.List1.clear();
            }
            showPeople(m, *db);
        },
        FailureReport::WithError, showingPanel(m));
    if (!people)
        return;
    if (m.List1.listCount() > 0) {
        dao::Database*& shared = CompanyLoadConnection();
        shared = db ? &*db : nullptr;
        resume([&] { m.List1.setListIndex(0); });
        shared = nullptr;
    }
    db.reset();
    resume([&] {
        const int count = m.Combo2.listCount();
        const int position = m.Combo2.listIndex();
        if (count < 2) {
            m.Command8.setEnabled(false);
            m.Command9.setEnabled(false);
        } else if (position == 0) {
            m.Command8.setEnabled(true);
            m.Command9.setEnabled(false);
        } else if (position == count - 1) {
            m.Command8.setEnabled(false);
            m.Command9.setEnabled(true);
        }
    });
    ShowNotesSaveState();
    resume([&] { m.Picture2.setVisible(true); });
    resume([&] { m.Label44.setCaption(QString::number(m.List1.listCount())); });
    resume([&] {
        m.Label45.setCaption(QString::number(m.Combo2.listIndex() + 1) + QStringLiteral(" / ") +
                             QString::number(m.Combo2.listCount()));
    });
}

// ---- Next and Previous ---------------------------------------------------------------------------------

void SelectNextCompany()
{
    frmMain& m = main();
    Browser().bytNavigating = 1;
    resume([&] {
        if (m.Combo2.listIndex() < m.Combo2.listCount() - 1) {
            m.Combo2.setListIndex(m.Combo2.listIndex() + 1);
            const bool last = m.Combo2.listIndex() == m.Combo2.listCount() - 1;
            m.Command8.setEnabled(!last);
            m.Command9.setEnabled(true);
        }
    });
    Browser().bytNavigating = 0;
}

void SelectPreviousCompany()
{
    frmMain& m = main();
    Browser().bytNavigating = 1;
    resume([&] {
        if (m.Combo2.listIndex() > 0) {
            m.Combo2.setListIndex(m.Combo2.listIndex() - 1);
            const bool first = m.Combo2.listIndex() == 0;
            m.Command8.setEnabled(true);
            m.Command9.setEnabled(!first);
        }
    });
    Browser().bytNavigating = 0;
}
