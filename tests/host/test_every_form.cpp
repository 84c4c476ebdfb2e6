// Every window of the add-in opened on the demo site's data: what a screen reader hears of it, and
// whether its captions and controls fit the layout at 96 and at 120 dpi.
#include "view_fixture.h"

#include "admin/frmAdmin.h"
#include "admin/frmAlertNew.h"
#include "admin/frmAlerts.h"
#include "admin/frmBackup.h"
#include "admin/frmDefaults.h"
#include "associations/frmBulkDelete.h"
#include "associations/frmContactListing.h"
#include "associations/frmHeir.h"
#include "associations/frmLookup.h"
#include "associations/frmRelative.h"
#include "associations/frmResource.h"
#include "associations/frmXFer.h"
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmBarCode.h"
#include "browser/frmBigLogo.h"
#include "browser/frmContactNum.h"
#include "browser/frmDataZoom.h"
#include "browser/frmJump.h"
#include "browser/frmMain.h"
#include "browser/frmTimer.h"
#include "common/host_context.h"
#include "common/site_secrets.h"
#include "companies/frmAddEntry.h"
#include "companies/frmAddParams.h"
#include "companies/frmRatings.h"
#include "companies/rating_texts.h"
#include "contacts/contact_state.h"
#include "contacts/frmAddContact.h"
#include "contacts/frmCopyContacts.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "exchange/frmSearch.h"
#include "host/frmAbout.h"
#include "host/frmCompView.h"
#include "integration/frmEMail.h"
#include "integration/frmLinks.h"
#include "integration/frmMailConfig.h"
#include "output/frmBulkPrint.h"
#include "output/frmConClip.h"
#include "output/frmMainClip.h"
#include "output/frmOutput.h"
#include "output/frmPrint.h"
#include "output/frmRepDialogs.h"
#include "output/frmRepEdit.h"
#include "output/frmRepQuery.h"
#include "output/frmReports.h"
#include "output/frmSummary.h"
#include "site/site.h"
#include "platform/forms/internal.h"
#include "support/child_run.h"
#include "support/live_display.h"
#include "support/tab_walk.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <gmock/gmock.h>
#include <map>
#include <optional>

namespace {

// One row of the table of windows. It holds a function and not a form, so building the table
// creates no window; the form is fetched when open is called.
struct Window {
    const char* name;
    forms::Form& (*open)();
};
// Returns the base type, so that the functions for all the window classes fit the one pointer type
// in Window.
template <class T>
forms::Form& touch()
{
    return forms::get<T>();
}
// Expands to a braced pair of the class name as text and its touch function. WINDOW(frmAdmin)
// gives {"frmAdmin", &touch<frmAdmin>}, which fills a row of the table and, written after the word
// Window, makes a single temporary.
#define WINDOW(T) {#T, &touch<T>}

// Every window a user can reach (the loading and upgrade notices included).
const Window kWindows[] = {
    WINDOW(frmMain),         WINDOW(frmAdmin),        WINDOW(frmAlertNew),     WINDOW(frmAlerts),
    WINDOW(frmBackup),       WINDOW(frmDefaults),     WINDOW(frmBulkDelete),   WINDOW(frmContactListing),
    WINDOW(frmHeir),         WINDOW(frmLookup),       WINDOW(frmRelative),     WINDOW(frmResource),
    WINDOW(frmXFer),         WINDOW(frmBarCode),      WINDOW(frmBigLogo),      WINDOW(frmContactNum),
    WINDOW(frmDataZoom),     WINDOW(frmJump),         WINDOW(frmTimer),        WINDOW(frmAddEntry),
    WINDOW(frmAddParams),    WINDOW(frmAddParamsHdr), WINDOW(frmRatings),      WINDOW(frmAddContact),
    WINDOW(frmCopyContacts), WINDOW(frmExport),       WINDOW(frmImport),       WINDOW(frmSearch),
    WINDOW(frmAbout),        WINDOW(frmCompView),     WINDOW(frmEMail),        WINDOW(frmLinks),
    WINDOW(frmMailConfig),   WINDOW(frmBulkPrint),    WINDOW(frmConClip),      WINDOW(frmMainClip),
    WINDOW(frmOutput),       WINDOW(frmPrint),        WINDOW(frmInputBox),     WINDOW(frmRepVar),
    WINDOW(frmFieldMap),     WINDOW(frmRepEdit),      WINDOW(frmRepQuery),     WINDOW(frmReports),
    WINDOW(frmSummary),
};

// Brings the add-in to the state a user meets: demo data in the database, rights applied, lists
// loaded and the main window open with a company chosen. The tests then go through the other
// windows from there.
class EveryFormTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        // The demo data has to be in the database before the ratings and categories are loaded
        // from it, and the access level is set before the rights are applied.
        site::fillDemoData(site.contactFile(), site.root() + QStringLiteral("/pictures"));
        Host().strAccessLevel = QStringLiteral("2");
        LoadRatingTexts();
        ApplyAccessRights();
        LoadCategoryCombos();
        frmMain& m = forms::get<frmMain>();
        m.show();
        QApplication::processEvents();
        // The company is chosen through the combo, as a user would do it, so that the windows have
        // a current company to show. If the name is not in the list, nothing is chosen and no
        // failure is raised here.
        for (int i = 0; i < m.Combo2.listCount(); ++i)
            if (m.Combo2.list(i) == QLatin1String("ACME INDUSTRIAL SUPPLY"))
                forms::testing::choose(m.Combo2, i);
    }
    // Opens the window as its opener shows it, modeless so that the test can look at it.
    forms::Form& open(const Window& w)
    {
        forms::Form& form = w.open();
        // The main window is already up from SetUp, so it is not shown a second time.
        if (!form.visible())
            form.show();
        // Pending layout and paint events are worked off first, so that callers measure the window
        // in its final state.
        QApplication::processEvents();
        return form;
    }
    void close(forms::Form& form)
    {
        // The main window stays up for the windows that follow. The others are hidden and not
        // destroyed, so a reference the caller holds remains good.
        if (&form != &forms::get<frmMain>())
            form.hide();
    }
};

// A control the form leaves unnamed is told by its widget's class and caption or place.
QString where(const forms::Control& c)
{
    // Builds "form.control", the form in which faults are reported and in which kPlacedOver lists
    // its pairs, for example "frmMain.Label2". A change to this format would stop those exceptions
    // from matching.
    QString name = c.name();
    if (name.isEmpty()) {
        const QWidget* w = c.widget();
        const auto* label = dynamic_cast<const forms::Label*>(&c);
        name = QStringLiteral("(unnamed %1 %2)")
                   .arg(QString::fromLatin1(w->metaObject()->className()),
                        label ? QLatin1Char('"') + label->caption() + QLatin1Char('"')
                              : QStringLiteral("at %1,%2").arg(w->x()).arg(w->y()));
    }
    return c.form().formName() + QLatin1Char('.') + name;
}

// ---- What a screen reader hears ----------------------------------------------------------------------
TEST_F(EveryFormTest, EveryControlThatTakesTheFocusHasAName)
{
    // Faults are gathered over all the windows and checked once at the end, so one run lists them
    // together.
    QStringList nameless;
    for (const Window& w : kWindows) {
        forms::Form& form = open(w);
        // The accessibility tree is walked with a stack of nodes still to visit, starting at the
        // window itself.
        std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(form.widget())};
        while (!pending.empty()) {
            QAccessibleInterface* node = pending.back();
            pending.pop_back();
            // A hidden node is dropped with everything below it, since its children are not
            // pushed. The null check covers a widget or child that has no accessible interface.
            if (!node || node->state().invisible)
                continue;
            if (node->state().focusable && node->text(QAccessible::Name).trimmed().isEmpty()) {
                const QObject* object = node->object();
                // Inner widgets often have no object name, so the report climbs to the nearest
                // named ancestor. An item without an object of its own is reported as "?" and
                // "item".
                const QObject* named = object;
                while (named && named->objectName().isEmpty())
                    named = named->parent();
                nameless << QStringLiteral("%1 %2 (%3)").arg(form.formName(),
                                                              named ? named->objectName() : QStringLiteral("?"),
                                                              object ? QString::fromLatin1(object->metaObject()->className())
                                                                     : QStringLiteral("item"));
            }
            for (int i = 0; i < node->childCount(); ++i)
                pending.push_back(node->child(i));
        }
        close(form);
    }
    EXPECT_THAT(nameless, ::testing::IsEmpty()) << nameless.join(QLatin1Char('\n')).toStdString();
}

// An input is named by its own label: not by the caption of the frame around it, nor by the label
// of the box on the row above it.
TEST_F(EveryFormTest, InputsAreNamedByTheirOwnLabels)
{
    // The cast holds because touch<frmAdmin> returns that very form as its base type. The same
    // goes for the two windows below.
    auto& admin = static_cast<frmAdmin&>(open(Window WINDOW(frmAdmin)));
    auto& exporter = static_cast<frmExport&>(open(Window WINDOW(frmExport)));
    auto& importer = static_cast<frmImport&>(open(Window WINDOW(frmImport)));
    const std::pair<forms::Control*, const char*> expected[] = {
        {&admin.Text5, "Next Company Code:"},
        {&admin.Text6, "Path of Active Database: (RIVEDOR.MDB)"},
        {&admin.Text2, "Path to Backup Database: (RIVEDOR.BAK)"},
        {&exporter.Combo1, "Select Category:"},
        {&importer.Combo1, "Import Format:"},
        {&importer.Text1, "Load from File:"},
        {&importer.List1, "Import status window."},
    };
    for (const auto& [control, name] : expected) {
        SCOPED_TRACE(where(*control).toStdString());
        // The name is asked of the accessibility interface, which is what a screen reader gets,
        // and not of the form's own label.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control->widget())->text(QAccessible::Name), name);
    }
    close(admin);
    close(exporter);
    close(importer);
}

// The stops Tab visits in a window, from the one it opens on, once round.
std::vector<forms::Control*> tabWalk(forms::Form& form)
{
    // A hidden window cannot give its controls the focus, so it has to be shown before the walk.
    if (!form.visible())
        form.show();
    return testsupport::tabRound(form);
}

// Tab visits only what the user can see: the stamp buttons "1" .. "6" of the main window and of the
// contact form wait outside the window for Alt and their digit.
TEST_F(EveryFormTest, TabNeverLandsOnAControlOutOfSight)
{
    forms::Form& mainWindow = forms::get<frmMain>();
    forms::Form& contactForm = forms::get<frmAddContact>();
    for (forms::Form* form : {&mainWindow, &contactForm}) {
        SCOPED_TRACE(form->formName().toStdString());
        QStringList visited;
        QStringList outOfSight;
        for (const forms::Control* c : tabWalk(*form)) {
            visited << c->name();
            // A control may sit inside a frame, so its corner is mapped to the window's
            // coordinates before it is compared with the window's area.
            const QRect place(c->widget()->mapTo(form->widget(), QPoint(0, 0)), c->widget()->size());
            // A control that shows in part counts as in sight; one that lies wholly outside is a
            // fault.
            if (!form->widget()->rect().intersects(place))
                outOfSight << where(*c);
        }
        // Guards against a walk that finds next to nothing, in which case the check for stops out
        // of sight would pass without having tested anything.
        EXPECT_GT(visited.size(), 3) << visited.join(QLatin1Char(' ')).toStdString();
        EXPECT_THAT(outOfSight, ::testing::IsEmpty());
        close(*form);
    }
}


// Stops side by side in one row (one container, one top) are visited left to right, as the screen
// shows them.
TEST_F(EveryFormTest, TabVisitsTheStopsOfARowInTheOrderTheScreenShows)
{
    QStringList faults;
    for (const Window& w : kWindows) {
        forms::Form& form = open(w);
        const std::vector<forms::Control*> visited = tabWalk(form);
        // Tab goes round: a row is in order when, from its leftmost stop, each next one Tab reaches
        // lies further right.
        std::map<std::pair<const QWidget*, int>, std::vector<std::size_t>> rows;
        // Stops are grouped by container and exact top, so boxes one pixel apart count as
        // different rows. Each row holds positions in visited, in the order Tab reached them.
        for (std::size_t i = 0; i < visited.size(); ++i)
            rows[{visited[i]->widget()->parentWidget(), visited[i]->widget()->y()}].push_back(i);
        for (const auto& [row, stops] : rows) {
            if (stops.size() < 2)
                continue;
            // The walk may enter a row in the middle, so the comparison starts from its leftmost
            // stop. Left edges visited as 200, 300, 100 start at 100 and read 100, 200, 300, which
            // is in order.
            std::size_t leftmost = 0;
            for (std::size_t k = 1; k < stops.size(); ++k)
                if (visited[stops[k]]->widget()->x() < visited[stops[leftmost]]->widget()->x())
                    leftmost = k;
            // The index wraps with the remainder, but the step from the last stop back to the
            // leftmost is not compared. Left edges visited as 100, 300, 200 give one fault, at the
            // step from 300 to 200.
            for (std::size_t k = 1; k < stops.size(); ++k) {
                const forms::Control* before = visited[stops[(leftmost + k - 1) % stops.size()]];
                const forms::Control* after = visited[stops[(leftmost + k) % stops.size()]];
                if (after->widget()->x() < before->widget()->x())
                    faults << QStringLiteral("%1 comes before %2 on its left").arg(where(*before), where(*after));
            }
        }
        close(form);
    }
    EXPECT_THAT(faults, ::testing::IsEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// ---- Whether the layout fits -------------------------------------------------------------------------
// Controls the layout places over one another on purpose: "form.control form.other".
const char* const kPlacedOver[] = {
    // the company name's band spans the header, over its small buttons
    "frmMain.Label2 frmMain.Command25", "frmMain.Label2 frmMain.Command29", "frmMain.Label2 frmMain.Command4",
    "frmMain.Label2 frmMain.Command2",
    // the value's box reaches 30 twips into its count's row
    "frmDataZoom.Text1 frmDataZoom.Label1", "frmDataZoom.Text1 frmDataZoom.Label2",
};

// Decides which layout rules apply. Text and Input must lie wholly inside their container, and
// overlaps between them are reported; Decoration has its own edge rules and may lie under other
// controls.
enum class Kind { Text, Input, Decoration };
// Input is what remains after the other two, so a control type not listed here gets the strictest
// treatment: unlike Text, it is not excused from overlaps for having no caption.
Kind kindOf(const forms::Control& c)
{
    if (dynamic_cast<const forms::Label*>(&c) || dynamic_cast<const forms::Frame*>(&c))
        return Kind::Text;
    if (dynamic_cast<const forms::Shape*>(&c) || dynamic_cast<const forms::Line*>(&c) ||
        dynamic_cast<const forms::PictureBox*>(&c) || dynamic_cast<const forms::Image*>(&c))
        return Kind::Decoration;
    return Kind::Input;
}

// The caption a control draws and the room it has for it, in pixels; none when it draws none.
struct Caption {
    QString text;
    // Height is filled in for wrapping captions alone. The others keep 0, and their height is not
    // compared.
    int room = 0;
    bool wraps = false;
    int height = 0;
};
// Works out the room from the widget's present size, less what its border, indicator or margin
// takes. A control with a blank caption, or of a type not handled here, gives none and skips the
// caption check.
std::optional<Caption> captionOf(const forms::Control& c)
{
    const QWidget* w = c.widget();
    if (const auto* label = dynamic_cast<const forms::Label*>(&c)) {
        if (label->caption().trimmed().isEmpty())
            return std::nullopt;
        // A label wraps its caption at word breaks whatever its WordWrap, as Windows draws it.
        const int border = label->borderStyle() ? 4 : 0;
        return Caption{label->caption(), w->width() - border, true, w->height() - border};
    }
    if (const auto* button = dynamic_cast<const forms::CommandButton*>(&c)) {
        // A button with a picture is treated as drawing no caption, whatever its caption says.
        if (button->caption().trimmed().isEmpty() || !button->picture().isNull())
            return std::nullopt;
        // The access-key marks are taken out before measuring, because the ampersand itself is not
        // drawn and would make the text look wider than it is.
        return Caption{forms::detail::withoutAccessKeys(button->caption()), w->width() - 6};
    }
    const auto* check = dynamic_cast<const forms::CheckBox*>(&c);
    const auto* option = dynamic_cast<const forms::OptionButton*>(&c);
    if (check || option) {
        const QString text = check ? check->caption() : option->caption();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        // The indicator and its gap are asked of the style, as they vary with style and
        // resolution. If they came to 13 and 6 pixels, a box 100 pixels wide would have 81 left
        // for its text.
        const QStyle* style = w->style();
        const int indicator =
            style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
            style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        return Caption{forms::detail::withoutAccessKeys(text), w->width() - indicator};
    }
    if (const auto* frame = dynamic_cast<const forms::Frame*>(&c)) {
        if (frame->caption().trimmed().isEmpty())
            return std::nullopt;
        return Caption{frame->caption(), w->width() - 8};
    }
    return std::nullopt;
}

// Lists what does not fit in an open window, in two passes: first each shown control against its
// container and its own caption, then each pair of controls in the same container for overlaps. An
// empty list means the layout fits.
QStringList layoutFaults(forms::Form& form)
{
    QStringList faults;
    std::vector<const forms::Control*> shown;
    // Visibility is asked relative to the form, so a control inside a hidden frame is left out
    // along with the frame.
    for (const forms::Control* c : form.controls())
        if (c->widget() && c->widget()->isVisibleTo(form.widget()))
            shown.push_back(c);
    for (const forms::Control* c : shown) {
        const QWidget* w = c->widget();
        // Both rectangles are in the container's coordinates, so they can be compared without
        // mapping.
        const QRect inner = w->parentWidget()->rect();
        const QRect place = w->geometry();
        if (!place.intersects(inner))
            continue;  // kept out of sight on purpose
        // The text passed in holds a %1 for the control's name, which is filled before the sizes
        // are added. A box at 300,10 of 120x20 in a 400x200 window reads "(300,10 120x20 in
        // 400x200)", and 420 against 400 shows the excess.
        const auto runsPast = [&](const QString& what, const QRect& r) {
            return QStringLiteral("%1 (%2,%3 %4x%5 in %6x%7)")
                .arg(what.arg(where(*c)))
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(inner.width())
                .arg(inner.height());
        };
        // A picture shows whole: its drawn part ends inside the window (bands and strips reaching past
        // the edges on purpose are pictures the size of their box, left or above the corner).
        QRect drawn;
        // The drawn part is the picture cut to its box: a picture of 200x50 in a box of 120x60
        // covers 120x50. Without a picture the rectangle stays invalid and the edge check below is
        // skipped.
        if (const auto* box = dynamic_cast<const forms::PictureBox*>(c); box && !box->picture().isNull())
            drawn = QRect(place.topLeft(), box->picture().size().boundedTo(place.size()));
        if (const auto* image = dynamic_cast<const forms::Image*>(c); image && !image->picture().isNull())
            drawn = image->stretch() ? place : QRect(place.topLeft(), image->picture().size().boundedTo(place.size()));
        // right() and bottom() name the last pixel inside. In a window 400 wide, a picture at 300
        // that is 100 wide ends at 399 on both sides of the comparison and fits.
        if (drawn.isValid() && !c->name().startsWith(QLatin1String("picFade")) && drawn.left() >= 0 &&
            (drawn.right() > inner.right() || drawn.bottom() > inner.bottom()))
            faults << runsPast(QStringLiteral("%1's picture runs past its window's edge"), drawn);
        // A band's title box ends inside the window too: the ground beyond its picture is drawn as well.
        if (const auto* box = dynamic_cast<const forms::PictureBox*>(c);
            box && !box->picture().isNull() && !c->name().startsWith(QLatin1String("picFade")) && place.left() >= 0 &&
            place.top() >= 0 && (place.right() > inner.right() || place.bottom() > inner.bottom()))
            faults << runsPast(QStringLiteral("%1's band runs past its window's edge"), place);
        // Pictures, shapes and lines are exempt here. A label or an input has to lie inside
        // completely, as a part cut off would be lost to the user.
        if (kindOf(*c) != Kind::Decoration && !inner.contains(place))
            faults << runsPast(QStringLiteral("%1 runs past its window's edge"), place);
        if (const auto caption = captionOf(*c)) {
            const QFontMetrics metrics(w->font());
            QSize needed;
            if (caption->wraps) {
                // Down to the last line's lowest ink: "00:00:00" needs no room for descenders.
                QTextLayout lines;
                needed = forms::detail::layoutCaption(caption->text, w->font(), caption->room, true, forms::vbLeftJustify, &lines);
                // With no line laid out, the size that layoutCaption returned stands as it is.
                if (lines.lineCount() > 0) {
                    const QTextLine last = lines.lineAt(lines.lineCount() - 1);
                    const QString text = lines.text().mid(last.textStart(), last.textLength());
                    // The ink rectangle is measured from the baseline, so its bottom tells how far
                    // the last line reaches below it, and max keeps text that ends above the
                    // baseline at 0. With an ascent of 12 and the last line starting at 15,
                    // "00:00:00" needs 27 pixels, while a line whose descenders take 3 needs 30.
                    const int below = std::max(0, metrics.tightBoundingRect(text).bottom() + 1);
                    needed.setHeight(static_cast<int>(last.y()) + metrics.ascent() + below);
                }
            } else {
                // A caption that does not wrap still breaks at its own line feeds, so the widest
                // of its lines decides.
                for (const QString& line : caption->text.split(QLatin1Char('\n')))
                    needed.setWidth(std::max(needed.width(), metrics.horizontalAdvance(line)));
            }
            // Height counts for wrapping captions alone. For the others the message shows -1
            // needed in 0, which means it was not measured.
            if (needed.width() > caption->room || (caption->wraps && needed.height() > caption->height))
                faults << QStringLiteral("%1 cuts its caption \"%2\" (needs %3x%4 in %5x%6)")
                              .arg(where(*c), caption->text)
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(caption->room)
                              .arg(caption->height);
        }
    }
    // The inner loop starts after i, so each pair is looked at once and no control is compared
    // with itself.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const forms::Control* a = shown[i];
            const forms::Control* b = shown[j];
            // Positions are relative to the container, so they compare only between siblings. This
            // also keeps a frame from being reported against its own contents.
            if (a->widget()->parentWidget() != b->widget()->parentWidget())
                continue;
            if (kindOf(*a) == Kind::Decoration || kindOf(*b) == Kind::Decoration)
                continue;
            // Two labels or frames without captions have no text to cover, so their overlap is let
            // through. One caption between the two is enough for the pair to be checked.
            if (kindOf(*a) == Kind::Text && kindOf(*b) == Kind::Text && !captionOf(*a) && !captionOf(*b))
                continue;
            if (!a->widget()->geometry().intersects(b->widget()->geometry()))
                continue;
            const QRect inner = a->widget()->parentWidget()->rect();
            if (!a->widget()->geometry().intersects(inner) || !b->widget()->geometry().intersects(inner))
                continue;  // kept out of sight on purpose
            // Which control comes first depends on the form's own order, so an allowed pair is
            // accepted either way round.
            const QString pair = where(*a) + QLatin1Char(' ') + where(*b);
            const QString reversed = where(*b) + QLatin1Char(' ') + where(*a);
            if (std::any_of(std::begin(kPlacedOver), std::end(kPlacedOver),
                            [&](const char* allowed) { return pair == QLatin1String(allowed) || reversed == QLatin1String(allowed); }))
                continue;
            faults << QStringLiteral("%1 overlap").arg(pair);
        }
    }
    return faults;
}

TEST_F(EveryFormTest, EveryCaptionAndControlFitsItsWindowAtNinetySixAndAHundredAndTwentyDpi)
{
    // The test plays two parts. The first run starts itself again once for each resolution, and
    // the child does the measuring, because Qt takes QT_FONT_DPI when the application starts and
    // not afterwards.
    if (testsupport::inChildRun()) {
        forms::setTwipsPerPixel(0);
        ContactState().bytContactMode = 1;  // the contact form as its add command opens it
        QStringList faults;
        for (const Window& w : kWindows) {
            forms::Form& form = open(w);
            faults << layoutFaults(form);
            close(form);
        }
        // The resolution is put into the message because both child runs execute this same check.
        EXPECT_THAT(faults, ::testing::IsEmpty())
            << qEnvironmentVariable("QT_FONT_DPI").toStdString() << " dpi:\n" << faults.join(QLatin1Char('\n')).toStdString();
        // Without this return the child would go on to start children of its own.
        return;
    }
    for (const int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        const testsupport::ChildRun run = testsupport::runThisTestInChild({QStringLiteral("QT_FONT_DPI=%1").arg(dpi)});
        // The child's output carries its list of faults, so it is passed on as the message of the
        // failed run.
        EXPECT_TRUE(run.passed) << run.output.toStdString();
    }
}

// ---- What a box takes ------------------------------------------------------------------------------------
// Every box whose text a save writes into a Text(n) column takes no more than the column holds: a
// longer value would fail the whole save with the database's error.
TEST_F(EveryFormTest, EveryBoxASaveWritesTakesNoMoreThanItsColumnHolds)
{
    // Ties a box to the column its text is saved in. The box is held by reference, so the forms
    // must stay loaded while the table is in use.
    struct Box {
        const char* window;
        forms::TextBox& box;
        const char* table;
        const char* column;
    };
    // The windows are fetched but not shown, as the limit of a box can be read without displaying
    // it.
    auto& entry = forms::get<frmAddEntry>();
    auto& contact = forms::get<frmAddContact>();
    auto& attributes = forms::get<frmAddParams>();
    auto& headers = forms::get<frmAddParamsHdr>();
    auto& title = forms::get<frmInputBox>();
    const Box boxes[] = {
        {"frmAddEntry", entry.Text1, "Listing", "Vendor_Number"},  {"frmAddEntry", entry.Text2, "Listing", "Company_Name"},
        {"frmAddEntry", entry.Text3, "Listing", "Logo_Path"},      {"frmAddEntry", entry.Text4, "Listing", "Address1"},
        {"frmAddEntry", entry.Text5, "Listing", "Address2"},       {"frmAddEntry", entry.Text6, "Listing", "City"},
        {"frmAddEntry", entry.Text8, "Listing", "ZipCode"},        {"frmAddEntry", entry.Text10, "Listing", "Telephone"},
        {"frmAddEntry", entry.Text11, "Listing", "AltPhone"},      {"frmAddEntry", entry.Text12, "Listing", "Fax"},
        {"frmAddEntry", entry.Text13, "Listing", "Pager"},         {"frmAddEntry", entry.Text14, "Listing", "Cell"},
        {"frmAddEntry", entry.Text15, "Listing", "WebSite"},       {"frmAddEntry", entry.Text16, "Listing", "EMail"},
        {"frmAddContact", contact.Text1, "Dozudi_g", "Name"},      {"frmAddContact", contact.Text2, "Dozudi_g", "Title"},
        {"frmAddContact", contact.Text3, "Dozudi_g", "Home"},      {"frmAddContact", contact.Text4, "Dozudi_g", "Work"},
        {"frmAddContact", contact.Text5, "Dozudi_g", "Cellular"},  {"frmAddContact", contact.Text6, "Dozudi_g", "Pager"},
        {"frmAddContact", contact.Text7, "Dozudi_g", "E-Mail"},    {"frmAddContact", contact.grafic, "Dozudi_g", "xField1"},
        {"frmAddParams", attributes.t1, "Listing", "xField1"},     {"frmAddParams", attributes.t2, "Listing", "xField2"},
        {"frmAddParams", attributes.t3, "Listing", "xField3"},     {"frmAddParams", attributes.t4, "Listing", "xField4"},
        {"frmAddParams", attributes.t5, "Listing", "xField5"},     {"frmAddParams", attributes.t6, "Listing", "xField6"},
        {"frmAddParamsHdr", headers.t1, "Keys", "Val"},            {"frmAddParamsHdr", headers.t2, "Keys", "Val"},
        {"frmAddParamsHdr", headers.t3, "Keys", "Val"},            {"frmAddParamsHdr", headers.t4, "Keys", "Val"},
        {"frmAddParamsHdr", headers.t5, "Keys", "Val"},            {"frmAddParamsHdr", headers.t6, "Keys", "Val"},
        {"frmInputBox", title.Text2, "Reports", "RepTitle"},
    };
    // The sizes come from the database itself, so a column made shorter shows up here without any
    // number being kept in the test.
    dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    for (const Box& b : boxes) {
        SCOPED_TRACE(std::string(b.window) + " " + b.box.name().toStdString() + " -> " + b.table + "." + b.column);
        const int holds = db.fieldInfo(QString::fromLatin1(b.table), QString::fromLatin1(b.column)).size;
        // A size of 0 gives nothing to compare against, so the test stops there.
        ASSERT_GT(holds, 0);
        // A box that reports 0 would pass the comparison below, so it is ruled out first.
        EXPECT_GT(b.box.maxLength(), 0);
        EXPECT_LE(b.box.maxLength(), holds);
    }
}

// ---- On a live desktop -----------------------------------------------------------------------------------
// A picture fills the box it filled at 96 dpi: where a box laid in twips is larger than its picture (at
// 120 dpi), the desktop shows the picture's edge continued there (a title's or a face's ground, a fade's
// last row), not a strip of the box's own colour. A picture smaller than its box at 96 dpi as well is
// left out: its box shows the rest there too.
QStringList pictureFaults(forms::Form& form, const QImage& grabbed)
{
    QStringList faults;
    for (const forms::Control* c : form.controls()) {
        const auto* box = dynamic_cast<const forms::PictureBox*>(c);
        const auto* image = dynamic_cast<const forms::Image*>(c);
        // An image that stretches is left out, since it fills its box by scaling and has no ground
        // beyond the picture.
        if ((!box && !(image && !image->stretch())) || !c->widget()->isVisibleTo(form.widget()))
            continue;
        const QPixmap pixmap = box ? box->picture() : image->picture();
        if (pixmap.isNull())
            continue;
        const QImage picture = pixmap.toImage();
        // For a picture box the inner area is measured, because that is where the picture lies.
        // Its corner is mapped to the window, whose image is searched below.
        const QWidget* area = box ? box->childArea() : c->widget();
        const QRect place(area->mapTo(form.widget(), QPoint(0, 0)), area->size());
        // Pixels times twips per pixel gives the size in twips, and 15 twips make a pixel at 96
        // dpi. At 120 dpi, with 12 twips per pixel, a box of 125 pixels comes to 1500 twips or 100
        // pixels, so a picture of 99 or more counts as filling it. The one pixel allows for
        // rounding.
        const auto filledAt96 = [](int boxPx, int twipsPerPixel, int picturePx) {
            return qRound(boxPx * twipsPerPixel / 15.0) <= picturePx + 1;
        };
        if (!filledAt96(place.width(), forms::twipsPerPixelX(), picture.width()) ||
            !filledAt96(place.height(), forms::twipsPerPixelY(), picture.height()))
            continue;
        // The part of a box outside the window is not in the grabbed image, so its pixels are not
        // read.
        const QRect shown = place.intersected(grabbed.rect());
        int strayPixels = 0;
        QColor stray;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x) {
                const QPoint at(x - place.left(), y - place.top());
                // Inside the picture nothing is compared; the test concerns just the ground to its
                // right and below it.
                if (at.x() < picture.width() && at.y() < picture.height())
                    continue;
                // The expected colour is that of the nearest picture pixel. For a picture of
                // 100x20, the point 110,5 takes the colour at 99,5 and the point 110,25 that of
                // the corner at 99,19.
                const QColor edge = picture.pixelColor(std::min(at.x(), picture.width() - 1), std::min(at.y(), picture.height() - 1));
                if (grabbed.pixelColor(x, y) != edge) {
                    // The last differing colour is kept as a sample for the message, next to the
                    // count.
                    stray = grabbed.pixelColor(x, y);
                    ++strayPixels;
                }
            }
        if (strayPixels > 0)
            faults << QStringLiteral("%1: %2 pixels of the box %3x%4 beyond its picture %5x%6 show %7, not the picture's edge")
                          .arg(where(*c))
                          .arg(strayPixels)
                          .arg(place.width())
                          .arg(place.height())
                          .arg(picture.width())
                          .arg(picture.height())
                          .arg(stray.name());
    }
    return faults;
}

TEST_F(EveryFormTest, EveryPictureFillsItsBoxOnALiveDesktopAtNinetySixAndAHundredAndTwentyDpi)
{
    PELLORIN_AT_NINETY_SIX_AND_A_HUNDRED_AND_TWENTY_DPI_ON_A_LIVE_DISPLAY();
    ContactState().bytContactMode = 1;
    QStringList faults;
    for (const Window& w : kWindows) {
        forms::Form& form = open(w);
        // The window has to be on the screen before it is grabbed. A window that is not exposed in
        // time is reported by name, and the loop goes on to the rest.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.widget())) << w.name;
        QApplication::processEvents();
        // The form's own widget is grabbed, so that the image has the same origin as the places
        // pictureFaults works out.
        const QImage grabbed = form.widget()->grab().toImage();
        faults << pictureFaults(form, grabbed);
        close(form);
    }
    EXPECT_THAT(faults, ::testing::IsEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

