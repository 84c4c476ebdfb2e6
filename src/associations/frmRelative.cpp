/*
 * Shows the companies associated with the shown company and builds a tree of the associations in
 * the database. ShowAssociatedCompanies fills the window and then shows it modally. The load also
 * leaves the shown company and its associates in the window's fields, and LoadAssociationPicker
 * takes its ticks from those, so the window has to be loaded before the picker. The tree uses
 * neither field: Command2_Click reads the Relatives and Listing tables afresh on each click.
 */
#include "associations/frmRelative.h"

#include "common/header_band.h"
#include "associations/associations.h"
#include "associations/frmContactListing.h"
#include "associations/frmHeir.h"
#include "associations/window_look.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "common/shown_company.h"
#include "data/frame.h"
#include "platform/forms/tree.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QHash>
#include <QSet>

namespace {

// The leading space is part of the value, which goes unchanged to SetFilterCategory.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");

// An empty text counts as ASCII. The test runs per UTF-16 unit, and both halves of a surrogate
// pair lie above 0x80, so such characters also take the slower path in upper.
bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Upper case as VB's UCase gives it; for ASCII, which most names and every code are, Qt's is the same
// and much cheaper.
QString upper(const QString& text)
{
    return isAscii(text) ? text.toUpper() : vb::UCase(text);
}

// A name as the lists show it.
QString listed(const QString& name) { return vb::Trim(upper(name)); }

}  // namespace

// ---- The procedures ---------------------------------------------------------------------------------

void LoadAssociatedCompanies()
{
    frmRelative& window = forms::get<frmRelative>();
    const QString code = ShownCode();
    RunDatabaseOperation(
        QStringLiteral("PL367"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            // Cleared inside the lambda together with the associates, so a run of it starts from
            // nothing and cannot append to an earlier list.
            window.List1.clear();
            window.associated.clear();
            window.company = Shown().seen;
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            // Associations are followed one way only, from Parent to Child. The inner join leaves
            // out a child code that has no row in Listing.
            dao::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT Listing.Company_Name, Listing.Vendor_Number FROM Listing INNER JOIN Relatives "
                               "ON Listing.Vendor_Number = Relatives.Child WHERE Relatives.Parent = ?"),
                {code});
            // The codes are collected first, so the recordset is closed before SeeCompany goes
            // back to the same database for each of them.
            QStringList codes;
            for (; !rs.eof(); rs.moveNext()) {
                window.List1.addItem(listed(rs[QStringLiteral("Company_Name")].textOrEmpty()));
                codes << rs[QStringLiteral("Vendor_Number")].textOrEmpty();
            }
            rs.close();
            // A company that SeeCompany no longer finds stays in List1 but gets no entry here. As
            // List1 is also sorted, a list index must not be used as an index into associated.
            for (const QString& other : std::as_const(codes))
                if (SeenCompany seen = SeeCompany(db, other); !seen.empty())
                    window.associated.push_back(std::move(seen));
            if (window.List1.listCount() > 0)
                window.List1.setListIndex(0);
        });
}

// The ticks follow the companies the associations window read, not their names: another user's
// rename since then keeps a tick, and a company added since under a freed code gets none.
void LoadAssociationPicker()
{
    frmContactListing& picker = forms::get<frmContactListing>();
    const frmRelative& window = forms::get<frmRelative>();
    const QString code = ShownCode();
    // Holds the row numbers of the associates, the identity by which the ticks are decided below.
    QSet<qint64> associated;
    for (const SeenCompany& other : window.associated)
        associated.insert(other.row);
    picker.company = window.company;
    RunDatabaseOperation(
        QStringLiteral("PL368"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            picker.List1.clear();
            // companies and tickedAtLoad receive one entry for each listed name, in the order of
            // the query, so the same index in both means the same company.
            picker.companies.clear();
            picker.tickedAtLoad.clear();
            int row = 0;
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            // Read once into a hash by code, which spares the loop below a query for each company.
            // The lookup key is trimmed and in upper case.
            const QHash<QString, SeenCompany> every = SeeEveryCompany(db);
            // The condition keeps the shown company out of its own picker. A row whose
            // Vendor_Number is Null drops out too, because a comparison with Null is not true.
            dao::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT Vendor_Number, Company_Name FROM Listing WHERE Vendor_Number <> ? "
                               "ORDER BY Company_Name"),
                {code});
            for (; !rs.eof(); rs.moveNext()) {
                const QString name = listed(rs[QStringLiteral("Company_Name")].textOrEmpty());
                const SeenCompany seen = every.value(upper(vb::Trim(rs[QStringLiteral("Vendor_Number")].textOrEmpty())));
                // A code missing from the hash yields an empty SeenCompany. Its name is still
                // listed, but without a tick.
                const bool ticked = !seen.empty() && associated.contains(seen.row);
                picker.List1.addItem(name);
                picker.companies.push_back({seen, name});
                picker.tickedAtLoad.push_back(ticked);
                if (ticked)
                    picker.List1.setSelected(row, true);
                // Advances for each name, ticked or not, because it is the index handed to
                // setSelected.
                ++row;
            }
            rs.close();
            if (picker.List1.listCount() > 0)
                picker.List1.setListIndex(0);
        });
}

void ShowAssociatedCompanies(bool mayEdit)
{
    if (ShownCode().isEmpty())
        return;
    // Loading comes before the modal show, which returns only when the window is closed.
    LoadAssociatedCompanies();
    frmRelative& window = forms::get<frmRelative>();
    band::CopyLogo<frmMain>(window.Picture1);
    // The right to edit governs the EDIT button alone; the list, the jump and the tree work
    // without it.
    resume([&] { window.Command12.setEnabled(mayEdit); });
    window.show(forms::vbModal);
}

// ---- The window ----------------------------------------------------------------------------------------

frmRelative::frmRelative()
{
    FORMS_NAME_CONTROLS(Shape1, Picture1, Picture2, picFade, Label1, List1, Command12, Command2, Command5, Picture3, Label2);
    setCaption(QStringLiteral("Associated Companies"));
    look::MaximiseBoxOnly(*this, true);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    look::SetInnerSize(*this, 9435, 8280);

    band::Header(band::Look::White, Shape1, Picture1, Picture2, picFade, width(), QStringLiteral("ASSOCIATIONS"), 200, width() - 3740);
    look::Caption(Label1, QStringLiteral("Associated Companies:"));
    Label1.move(120, 1140);
    // The offsets here and below are repeated in Form_Resize and must be changed in both. With a
    // height() of 8280 the list is 5780 high and ends at 7160, which is 60 above the buttons at
    // 7220.
    List1.move(120, 1380, width() - 330, height() - 2500);
    List1.setSorted(true);
    List1.setToolTipText(QStringLiteral("Company listing."));

    look::PictureButton(Command12, QStringLiteral("EDIT"), QStringLiteral("Edit associated companies."));
    look::PictureButton(Command2, QStringLiteral("TREE"), QStringLiteral("View all associations."));
    look::PictureButton(Command5, QStringLiteral("X"), QStringLiteral("Close the association menu."));
    // Makes Esc act as a click on this button, so Command5_Click runs for both.
    Command5.setCancel(true);
    Command12.move(120, height() - 1060);
    Command2.move(780, height() - 1060);
    Command5.move(width() - 800, height() - 1060);
    look::WaitNotice(Picture3, Label2, QStringLiteral("Generating association listing... please wait."));
    // The notice is placed from Command2's top and its label from the notice's top, so the buttons
    // have to be moved first.
    Picture3.move(1500, Command2.top() + 120);
    Label2.move(1800, Picture3.top() + 80);

    Load.connect(this, &frmRelative::Form_Load);
    Resize.connect(this, &frmRelative::Form_Resize);
    List1.DblClick.connect(this, &frmRelative::List1_DblClick);
    Command12.Click.connect(this, &frmRelative::Command12_Click);
    Command2.Click.connect(this, &frmRelative::Command2_Click);
    Command5.Click.connect(this, &frmRelative::Command5_Click);
}

void frmRelative::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
}

void frmRelative::Form_Resize()
{
    const double W = width();
    const double H = height();
    resume([&] { List1.setWidth(W - 330); });
    resume([&] { List1.setHeight(H - 2500); });
    resume([&] { Shape1.setWidth(W + 300); });
    // With large fonts the title picture also gets a new top; otherwise only its left edge follows
    // the width.
    resume([&] {
        if (look::LargeFonts())
            Picture2.move(W - 3070, 350);
        else
            Picture2.setLeft(W - 3740);
    });
    resume([&] { Command12.setTop(H - 1060); });
    resume([&] { Command2.setTop(H - 1060); });
    resume([&] { Command5.setTop(H - 1060); });
    resume([&] { Command5.setLeft(W - 800); });
    // Reads the top that Command2 was given just above, and the label then reads this one, so the
    // order of these steps matters.
    resume([&] { Picture3.setTop(Command2.top() + 120); });
    resume([&] { Label2.setTop(Picture3.top() + 80); });
}

// The refreshes paint the notice at once. Both callers go straight on to database work, with no
// return to the message loop in which a normal repaint would happen.
void frmRelative::ShowWaitNotice(const QString& text)
{
    resume([&] { Label2.setCaption(text); });
    resume([&] { Label2.setVisible(true); });
    resume([&] { Picture3.setVisible(true); });
    resume([&] { Label2.refresh(); });
    resume([&] { Picture3.refresh(); });
}

void frmRelative::HideWaitNotice()
{
    resume([&] { Label2.setVisible(false); });
    resume([&] { Picture3.setVisible(false); });
}

void frmRelative::List1_DblClick()
{
    const QString name = List1.text();
    if (vb::Trim(name).isEmpty())
        return;
    // The filter is widened first because the company may belong to another category than the one
    // being shown. The jump itself goes by name, in the trimmed upper-case form the list holds.
    resume([&] { SetFilterCategory(kAllCategories); });
    resume([&] { SelectCompany(name); });
    unload();
}

void frmRelative::Command12_Click()
{
    ShowWaitNotice(QStringLiteral("Populating company listing... please wait."));
    LoadAssociationPicker();
    frmContactListing& picker = forms::get<frmContactListing>();
    resume([&] { picker.Picture3.setPicture(Picture1.picture()); });
    // Hidden before the modal show, or the notice would stay visible behind the picker until it
    // closed.
    HideWaitNotice();
    picker.show(forms::vbModal);
}

void frmRelative::Command5_Click()
{
    // The mark follows the number of listed companies: one or more turns it on, an empty list
    // turns it off. It has to be read before the window unloads.
    resume([&] { ShowAssociationMark(List1.listCount() >= 1); });
    unload();
}

// ---- The tree of every association ------------------------------------------------------------------------

void frmRelative::Command2_Click()
{
    // The tree is built in three passes: read the association pairs, add a root for each company
    // name while resolving codes to names, then hang each child under its parent's root. The
    // result is two levels deep, because a child node is not expanded with its own associations.
    ShowWaitNotice(QStringLiteral("Generating association listing... please wait."));
    frmHeir& tree = forms::get<frmHeir>();
    int skipped = 0;
    const bool built = RunDatabaseOperation(
        QStringLiteral("PL350"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            tree.tv1.clearNodes();
            // Reset along with the nodes, so the count belongs to the same run as the tree.
            skipped = 0;
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            // The associations first, so that only the companies they name are looked up. A code is
            // matched as the database compares it: letters without regard to case.
            struct Row {
                QString parent;
                QString child;
                bool hasChild;  // false: the child's code is Null
            };
            std::vector<Row> rows;
            QHash<QString, QString> nameOfCode;
            {
                dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Parent, Child FROM Relatives ORDER BY Parent, Child"));
                rows.reserve(static_cast<size_t>(rs.recordCount()));
                for (; !rs.eof(); rs.moveNext()) {
                    const QString parent = rs.field(0).textOrEmpty();
                    // A pair with a blank parent is dropped here and does not enter the skipped
                    // count.
                    if (vb::Trim(parent).isEmpty())
                        continue;
                    const vb::Variant child = rs.field(1);
                    // Upper-casing here and in the Listing pass makes "ab12" and "AB12" the same
                    // key. Spaces are not trimmed on either side.
                    rows.push_back({upper(parent), upper(child.textOrEmpty()), !child.isNull()});
                    // Only registers the code, with an empty name. Repeats do no harm, since the
                    // names are filled in after this pass has ended.
                    nameOfCode.insert(rows.back().parent, QString());
                    if (rows.back().hasChild)
                        nameOfCode.insert(rows.back().child, QString());
                }
            }
            // Codes that a company was found for. The empty name in nameOfCode cannot tell this,
            // because a company's own name may be blank.
            QSet<QString> found;
            {
                dao::Recordset rs =
                    db.openRecordset(QStringLiteral("SELECT Company_Name, Vendor_Number FROM Listing ORDER BY Company_Name"));
                for (; !rs.eof(); rs.moveNext()) {
                    const QString name = listed(rs.field(0).textOrEmpty());
                    if (const vb::Variant code = rs.field(1); !code.isNull()) {
                        const auto named = nameOfCode.find(upper(code.textOrEmpty()));
                        // When several companies share a code, the first in name order gives it
                        // its name and later ones leave it alone.
                        if (named != nameOfCode.end() && !found.contains(named.key())) {
                            named.value() = name;
                            found.insert(named.key());
                        }
                    }
                    try {
                        // The key is "X" plus the listed name, so "ACME" becomes "XACME" and even
                        // a blank name has a key. The last pass forms the parent's key the same
                        // way, so the two must change together.
                        tree.tv1.addNode(QString(), 0, QStringLiteral("X") + name, name, 1);
                    } catch (const vb::RuntimeError& e) {
                        // A second company of the same name: its associations go under the first.
                        if (e.number() != 35602)
                            throw;
                        ++skipped;
                    }
                }
            }
            for (const Row& row : rows) {
                if (!found.contains(row.parent) || !row.hasChild || !found.contains(row.child)) {
                    ++skipped;  // a code no company has
                    continue;
                }
                // Children get no key, so one company can stand under several parents without a
                // clash with its own root or its other entries.
                tree.tv1.addNode(QStringLiteral("X") + nameOfCode.value(row.parent), forms::tvwChild, QString(),
                                 nameOfCode.value(row.child), 2);
            }
        },
        FailureReport::WithError, [this] { HideWaitNotice(); });
    if (!built)
        return;
    resume([&] { tree.Picture3.setPicture(Picture1.picture()); });
    HideWaitNotice();
    // The count is handed over before the modal show, which would hold it back until the tree was
    // closed.
    resume([&] { tree.ShowSkipped(skipped); });
    tree.show(forms::vbModal);
}
