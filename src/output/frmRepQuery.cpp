/*
 * Offers the reports that the user's access level may run and puts the result of the chosen one
 * into the grid of frmOutput. LoadReportTitles fills the list, RunReport fetches the SQL stored
 * under the selected title, and RunReportSqlIntoOutput binds its variables, checks it, runs it and
 * fills the grid. StyleReportGrid then applies the colours and font from the settings. The forms
 * are shared instances reached through forms::get, so these functions pass data through their
 * controls. The report editor's test run uses the same last two functions.
 */
#include "output/frmRepQuery.h"

#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/registry_settings.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/frame.h"
#include "output/frmOutput.h"
#include "output/report_sql.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

const QString kRetrieval = QStringLiteral("Retrieval Error");
const QString kCouldNotRetrieve = QStringLiteral("Could not retrieve data from database.");

// A colour or width setting read as a whole number; nothing when it is not one.
std::optional<long> wholeNumber(const QString& setting)
{
    // Empty text and text that is not a number give nothing, and the callers then leave the grid
    // as it is.
    bool ok = false;
    const double value = vb::Trim(setting).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // CLng rounds as in VB, with halves going to the even number: "120.5" gives 120 and "121.5"
    // gives 122.
    return static_cast<long>(vb::CLng(value));
}

}  // namespace

frmRepQuery::frmRepQuery()
{
    FORMS_NAME_CONTROLS(Picture3, Picture4, picFade, Shape1, Label7, Label2, List1, Check1, Command4, Command5);
    setCaption(QStringLiteral("Reports"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    // The design's 7455 twips end above its buttons' bottom: a little taller shows them whole.
    move(0, 0, 7215, 7650);

    band::GreyHeader(Picture3, Picture4, picFade, 7335, QStringLiteral("REPORTS"), 193, 4080, 2895);
    Shape1.move(-60, 0, 7335, 930);
    Shape1.setVisible(false);

    Label7.move(120, 1140, 3000, 255);
    Label7.setBackStyle(forms::vbTransparent);
    Label7.setFontName(QStringLiteral("Arial"));
    Label7.setFontBold(true);
    Label7.setCaption(QStringLiteral("Available Reports:"));
    Label2.move(5880, 1140, 1095, 255);
    Label2.setBackStyle(forms::vbTransparent);
    Label2.setAlignment(forms::vbRightJustify);
    Label2.setCaption(QStringLiteral("0"));
    Label2.setToolTipText(QStringLiteral("Displays the number of available reports."));
    List1.move(120, 1440, 6855, 4740);
    List1.setSorted(true);
    List1.setToolTipText(QStringLiteral("Report listing."));
    Check1.move(120, 6300, 3500, 255);
    Check1.setCaption(QStringLiteral("Maximize output screen."));
    Check1.setBackColor(forms::RGB(224, 224, 224));
    // Set before Check1_Click is connected, so building the window does not write the setting.
    // ShowReports replaces it with the caller's choice.
    Check1.setValue(forms::vbChecked);

    Command4.move(5740, 6660, 580, 480);
    artwork::GlyphButton(Command4, QStringLiteral("RUN"), 33, 26);
    Command4.setToolTipText(QStringLiteral("Click to run selected report."));
    Command4.setDefault(true);
    Command5.move(6400, 6660, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setToolTipText(QStringLiteral("Click to close the reports screen."));
    Command5.setCancel(true);

    Load.connect(this, &frmRepQuery::Form_Load);
    Check1.Click.connect(this, &frmRepQuery::Check1_Click);
    Command4.Click.connect(this, &frmRepQuery::Command4_Click);
    // A double-click on a title runs it through the same handler as the button.
    List1.DblClick.connect(this, &frmRepQuery::Command4_Click);
    Command5.Click.connect(this, &frmRepQuery::Command5_Click);
}

void frmRepQuery::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    // The position leaves 190 between the title picture and the right edge of the form.
    band::LargeFontsTitle(Picture4, *this, width() - Picture4.width() - 190, 360);
}

void frmRepQuery::Check1_Click()
{
    // SaveConsoleSetting takes no arguments: it works from these shared fields, so all three are
    // set before the call. The report editor's test run reads the same value to decide whether to
    // maximise its output.
    RegistryVariables& reg = RegVars();
    reg.strRegKey = QStringLiteral("MorvConsole");
    reg.strRegValueName = QStringLiteral("PL_RPMax");
    reg.strRegValue = Check1.value() == forms::vbChecked ? QStringLiteral("1") : QStringLiteral("0");
    SaveConsoleSetting();
}

void frmRepQuery::Command4_Click()
{
    // A double-click can arrive with no title selected.
    if (vb::Trim(List1.text()).isEmpty())
        return;
    RunReport();
    frmOutput& output = forms::get<frmOutput>();
    resume([&] { output.Picture1.setPicture(Picture3.picture()); });
    output.setCaption(QStringLiteral("Report (Output) - ") + List1.text());
    // Comes after the run, which has already sized the columns for the font size set here.
    StyleReportGrid();
    if (Check1.value() == forms::vbChecked)
        resume([&] { output.setWindowState(forms::vbMaximized); });
    output.show(forms::vbModal);
}

void frmRepQuery::Command5_Click() { unload(); }

void LoadReportTitles()
{
    frmRepQuery& query = forms::get<frmRepQuery>();
    // Level "2" lists all reports, "1" those that are not marked '2', and anything else only those
    // marked '0'. In SQL a comparison with null does not hold, so a report without MinAccess is
    // listed for level "2" alone.
    const QString level = Host().strAccessLevel;
    // Another level than these three sees what every user sees.
    const QString sql = level == QLatin1String("2")   ? QStringLiteral("Select RepTitle from Reports")
                        : level == QLatin1String("1") ? QStringLiteral("Select RepTitle from Reports where MinAccess <> '2'")
                                                      : QStringLiteral("Select RepTitle from Reports where MinAccess = '0'");
    const bool ok = RunDatabaseOperation(QStringLiteral("PL371"), kRetrieval, kCouldNotRetrieve, [&](DbSession& s) {
        query.List1.clear();
        dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
        for (dao::Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext())
            query.List1.addItem(vb::UCase(vb::Trim(rs[QStringLiteral("RepTitle")].textOrEmpty())));
    });
    // A first selection lets Run work at once. An empty list is left without one, and
    // Command4_Click then does nothing.
    if (ok && query.List1.listCount() > 0)
        query.List1.setListIndex(0);
}

bool RunReportSqlIntoOutput(const QString& storedSql, const QString& failureCode)
{
    // Variables become parameters, kept apart from the text in bound.params, so their values need
    // no quoting. The check below looks at bound.sql, which is exactly the text that is run.
    const BoundReportSql bound =
        BindReportVariables(ReportSqlFromStored(storedSql), ReportVariableValue, ReportVariableDateValue);
    if (!IsSingleRowQuery(bound.sql)) {
        forms::MsgBox(QStringLiteral("A report must be one SELECT statement. This report was not run."),
                      forms::vbCritical, QStringLiteral("Invalid Report"));
        return false;
    }
    frmOutput& output = forms::get<frmOutput>();
    // The session handed in is not used. The report runs on a connection of its own that is opened
    // read-only, so its SQL gets no writable one.
    const bool ok = RunDatabaseOperation(failureCode, kRetrieval, kCouldNotRetrieve, [&](DbSession&) {
        dao::Database db = OpenDatabaseFileReadOnly(DataFile(QStringLiteral("rivedor.mdb")));
        dao::Recordset rs = db.openRecordset(bound.sql, bound.params);
        // Closed as soon as the query has run. Everything below reads from rs alone, which
        // therefore has to keep its rows without the connection.
        db.close();
        QStringList names;
        const int fields = rs.fieldCount();
        for (int c = 0; c < fields; ++c)
            names << rs.fieldName(c);
        // One flat list, row after row: with 3 fields, field 2 of row 1 is at 1 * 3 + 2 = 5. Both
        // factors are widened before multiplying so that a large report does not overflow an int.
        // A report without rows still passes its headings.
        std::vector<QString> values;
        values.reserve(static_cast<size_t>(rs.recordCount()) * static_cast<size_t>(fields));
        for (; !rs.eof(); rs.moveNext())
            for (int c = 0; c < fields; ++c)
                values.push_back(rs.field(c).textOrEmpty());
        output.MFG1.showTable(names, std::move(values));
    });
    if (!ok)
        return false;
    forms::FlexGrid& grid = output.MFG1;
    resume([&] { grid.setColWidth(0, 200); });
    // The set width goes to result columns 1 to 20 at most: a grid of 6 columns gets it on 1 to 5.
    // A setting that is not a number leaves the widths alone.
    if (const std::optional<long> width = wholeNumber(AppSettings().strOutCellWidth))
        for (int c = 1; c <= 20 && c < grid.cols(); ++c)
            resume([&] { grid.setColWidth(c, static_cast<double>(*width)); });
    // Has to follow the set widths, because it only widens and takes them as the minimum.
    resume([&] { FitReportColumns(grid); });
    return true;
}

// A column narrower than its heading or its values widens to show them, up to a width that still
// leaves room for the others; the set width stays the least.
void FitReportColumns(forms::FlexGrid& grid)
{
    constexpr double widest = 4800;  // twips
    constexpr int sampled = 500;     // rows measured: a long report opens as fast as a short one
    QFont font = grid.widget()->font();
    // Both callers style the grid after this, so the size it is about to get is used for
    // measuring. If the setting gives no positive number, the grid's present font is used.
    if (const double points = vb::Val(AppSettings().strOutFont); points > 0)
        font.setPointSizeF(points);
    const QFontMetrics metrics(font);
    // The extra row is the heading in row 0: 2000 rows are measured as 501, and 40 as 40.
    const int rows = std::min(grid.rows(), sampled + 1);
    for (int c = 1; c < grid.cols(); ++c) {
        int pixels = 0;
        for (int r = 0; r < rows; ++r)
            pixels = std::max(pixels, metrics.horizontalAdvance(grid.textMatrix(r, c)));
        // Ten pixels are added as padding. At 15 twips to the pixel, text of 100 pixels needs 110
        // * 15 = 1650, while 400 pixels would need 6150 and is held to 4800.
        const double needed = std::min(widest, forms::pixelsToTwipsX(pixels + 10));
        if (needed > grid.colWidth(c))
            grid.setColWidth(c, needed);
    }
}

void RunReport()
{
    const QString title = forms::get<frmRepQuery>().List1.text();
    QString stored;
    bool found = false;
    const bool read = RunDatabaseOperation(QStringLiteral("PL372"), kRetrieval, kCouldNotRetrieve, [&](DbSession& s) {
        dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT RepSQL FROM Reports WHERE RepTitle = ?"), {title});
        found = !rs.eof();
        stored = found ? rs[QStringLiteral("RepSQL")].textOrEmpty() : QString();
        // Raised inside the operation so that a missing report is reported like any other failed
        // read.
        if (!found)
            vb::raise(3021);
    });
    if (read && found)
        RunReportSqlIntoOutput(stored);
}

void StyleReportGrid()
{
    const Settings& st = AppSettings();
    forms::FlexGrid& grid = forms::get<frmOutput>().MFG1;
    resume([&] { grid.setFontSize(vb::Variant(st.strOutFont).toDouble()); });
    // Applies one colour if its setting is a number, 16777215 being white; otherwise the grid
    // keeps the colour it has. Each goes through its own resume, so one that fails does not hold
    // back the rest.
    const auto colour = [](const QString& setting, const std::function<void(forms::Color)>& apply) {
        if (const std::optional<long> value = wholeNumber(setting))
            resume([&] { apply(static_cast<forms::Color>(*value)); });
    };
    colour(st.strOutBG, [&](forms::Color c) { grid.setBackColor(c); });
    colour(st.strOutFG, [&](forms::Color c) { grid.setForeColor(c); });
    colour(st.strOutFG2, [&](forms::Color c) { grid.setForeColorFixed(c); });
    colour(st.strOutBG2, [&](forms::Color c) { grid.setBackColorFixed(c); });
    colour(st.strRepBG, [&](forms::Color c) { grid.setBackColorBkg(c); });
}

void ShowReports(bool maximise)
{
    LoadReportTitles();
    frmRepQuery& query = forms::get<frmRepQuery>();
    // Counted after the titles are loaded. The modal show comes last because it returns only when
    // the window is closed.
    query.Label2.setCaption(QString::number(query.List1.listCount()));
    band::CopyLogo<frmMain>(query.Picture3);
    query.Check1.setValue(maximise ? forms::vbChecked : forms::vbUnchecked);
    query.show(forms::vbModal);
}
