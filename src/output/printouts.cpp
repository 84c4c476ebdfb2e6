/*
 * Prints the company sheet, the contact card and the report through one shared path. Each is
 * described by a PrintoutMember, which RunPrintout takes through its entry test, the filling of
 * the tags, the writing of the page and the print window. PrintoutTags gathers the values from the
 * shown company, the contact form, the host and the settings, then lets the member add its own.
 * The printouts write the same page file and share the state behind Printing(), which carries the
 * print mode to the window and the outcome back.
 */
#include "output/printouts.h"

#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/rating_names.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "data/paths.h"
#include "output/frmOutput.h"
#include "output/frmPrint.h"
#include "output/frmRepEdit.h"
#include "output/frmRepQuery.h"
#include "output/report_header.h"
#include "platform/automation/automation.h"
#include "platform/forms/grid.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QFileInfo>
#include <array>

PrintState& Printing()
{
    static PrintState state;
    return state;
}

void ResetPrintState() { Printing() = PrintState{}; }

OutputNeighbours& OutputHooks()
{
    static OutputNeighbours hooks;
    return hooks;
}

QString PrintPagePath() { return JoinPath(ProgramFolder(), QStringLiteral("tbltmp.htm")); }

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The number is padded to two digits, so 1 gives _F01! and 57 gives _F57!.
QString tag(int number) { return QStringLiteral("_F%1!").arg(number, 2, 10, QLatin1Char('0')); }

// A picture path as the printouts name it: the text for none when it is blank or exactly "NONE".
QString picturePath(const QString& path, const QString& none)
{
    // Only the blank test trims: a path of spaces counts as none, but NONE with a space beside it
    // is taken as a path and returned untrimmed.
    return vb::Trim(path).isEmpty() || path == QLatin1String("NONE") ? none : path;
}

// The site's own details from the host library: compinfo 1 to 9, then gSupport 1 to 4. A call that
// fails, or a missing library, leaves its text empty.
std::array<QString, 13> siteDetails()
{
    std::array<QString, 13> details;
    automation::ObjectPtr morv;
    resume([&] { morv = automation::CreateObject(QStringLiteral("vuruvod.clsMorv")); });
    if (!morv)
        return details;
    const HostContext& host = Host();
    // Each call has its own resume, so one that fails does not stop those after it. The format and
    // the path are handed over before the details are asked for.
    resume([&] { morv->call(QStringLiteral("setDTFormat"), {host.strDateFormat}); });
    resume([&] { morv->call(QStringLiteral("MorvPath"), {host.strCompanyInfoPath}); });
    for (int i = 1; i <= 9; ++i)
        resume([&] { details[i - 1] = morv->call(QStringLiteral("compinfo"), {int16_t(i)}).textOrEmpty(); });
    // gSupport 1 lands at index 9, right behind the nine compinfo texts; PrintoutTags adds 44 to
    // the index, so it becomes _F53!.
    for (int i = 1; i <= 4; ++i)
        resume([&] { details[8 + i] = morv->call(QStringLiteral("gSupport"), {int16_t(i)}).textOrEmpty(); });
    resume([&] { morv.reset(); });
    return details;
}

void setPointer(forms::Form& form, int pointer)
{
    resume([&] { form.setMousePointer(pointer); });
}

// The printout's one failure report: no retry, the exclamation icon.
void reportConversionFailure(const QString& code, const QString& error)
{
    Retry().strLastError = error;
    WriteHostLog(QStringLiteral("ERROR: ") + code + QStringLiteral(" : Conversion Error"));
    setPointer(forms::get<frmMain>(), forms::vbArrow);
    forms::MsgBox(QStringLiteral("Cannot modify template file.") + kCrLf + QStringLiteral("(") + error +
                      QStringLiteral(")"),
                  forms::vbExclamation, code + QStringLiteral(" : Conversion Error"));
}

}  // namespace

TagTable PrintoutTags(const PrintoutMember& member)
{
    const HostContext& host = Host();
    // The time is taken once, so the date in _F20! and the time in _F21! belong to the same moment
    // even when midnight passes during the filling.
    const QDateTime now = Printing().clock ? Printing().clock() : QDateTime::currentDateTime();
    TagTable tags;

    using F = ShownField;
    const std::array<ShownField, 14> fields{F::Name,    F::Address1,  F::Address2, F::City, F::State,
                                            F::ZipCode, F::Country,   F::Telephone, F::AltPhone, F::Fax,
                                            F::Pager,   F::Cell,      F::WebSite,  F::EMail};
    // The order of the array fixes the tag numbers: Name at index 0 is _F01! and EMail at index 13
    // is _F14!. Inserting a field would shift the tags behind it.
    for (std::size_t i = 0; i < fields.size(); ++i)
        tags.set(tag(static_cast<int>(i) + 1), HtmlEscape(ShownText(fields[i])));
    tags.set(tag(15), HtmlEscapeLines(ShownNotes()));
    tags.set(tag(16), HtmlEscape(ShownText(F::Category)));
    QString people;
    if (member.peopleList) {
        const QStringList lines = ShownPeople();
        for (qsizetype i = 0; i < lines.size(); ++i)
            people += (i ? QStringLiteral("<br>") : QString()) + HtmlEscape(lines[i]);
    }
    // Set even without a people list, so that the tag is replaced by nothing and does not show in
    // the page.
    tags.set(tag(17), people);
    tags.set(tag(18), HtmlEscape(ShownText(F::LastUpdate)));
    tags.set(tag(19), HtmlEscape(ShownText(F::LastBy)));
    tags.set(tag(20), HtmlEscape(vb::Format(now, host.strDateFormat)));
    tags.set(tag(21), HtmlEscape(vb::Format(now, QStringLiteral("hh:mm:ss am/pm"))));
    tags.set(tag(22), HtmlEscape(ShownText(F::Code)));
    // Any other rating leaves the tag in the page.
    const QString& rating = Shown().strRating;
    // The rating is compared as text: 3 picks the entry at index 3, while 03 or a blank matches
    // nothing.
    for (int r = 0; r <= 5; ++r)
        if (rating == QString::number(r))
            tags.set(tag(23), HtmlEscape(strRatingText()[static_cast<std::size_t>(r)]));
    tags.set(tag(24), HtmlEscape(host.strUserFullName));
    tags.set(tag(25), HtmlEscape(host.strUserAccount));
    tags.set(tag(26), HtmlEscape(host.strUserTitle));
    tags.set(tag(27), HtmlEscape(host.strUserClass));
    tags.set(tag(28), HtmlEscape(host.strUserEmail));
    tags.set(tag(29), HtmlEscape(host.strUserWorkPhone));
    tags.set(tag(30), HtmlEscape(host.strUserCellPager));
    const forms::AppObject& app = forms::app();
    tags.set(tag(31), QStringLiteral("%1.%2.%3").arg(app.major()).arg(app.minor()).arg(app.revision()));
    tags.set(tag(32), HtmlEscape(app.legalCopyright()));
    tags.set(tag(33), HtmlEscape(app.path()));

    // Without a contact form the default view is used, so the contact tags are still replaced.
    ContactFormView contact;
    if (const auto shown = OutputHooks().contactForm())
        contact = *shown;
    const std::array<const QString*, 7> contactFields{&contact.Text1, &contact.Text2, &contact.Text3, &contact.Text4,
                                                      &contact.Text5, &contact.Text6, &contact.Text7};
    for (std::size_t i = 0; i < contactFields.size(); ++i)
        tags.set(tag(34 + static_cast<int>(i)), HtmlEscape(*contactFields[i]));
    tags.set(tag(41), HtmlEscapeLines(contact.Text8));
    tags.set(tag(42), HtmlEscape(picturePath(Shown().strLogoPath, QStringLiteral("NO LOGO"))));
    tags.set(tag(43), HtmlEscape(picturePath(contact.strContactImagePath, QStringLiteral("NO IMAGE"))));

    const std::array<QString, 13> site = siteDetails();
    for (std::size_t i = 0; i < site.size(); ++i)
        tags.set(tag(44 + static_cast<int>(i)), HtmlEscape(site[i]));
    if (member.reportTitle)
        tags.set(tag(57), HtmlEscape(*member.reportTitle));
    tags.set(tag(58), HtmlEscape(member.recordCount));
    // The attributes take numbers from _F59! upwards, as many as there are, so a fixed tag
    // numbered above 58 could clash with them.
    const QStringList attributes = ShownAttributes();
    for (qsizetype i = 0; i < attributes.size(); ++i)
        tags.set(tag(59 + static_cast<int>(i)), HtmlEscape(attributes[i]));
    tags.set(QStringLiteral("////USER\\\\\\\\"), HtmlEscape(host.strUserFullName));
    // The standard header keeps the templates' own "cmp.jpg".
    if (ReportHeader().ownHeader)
        tags.set(QStringLiteral("cmp.jpg"), HtmlEscape(ReportHeader().imagePath));
    // Runs last, so a member can replace values set above, since setting a tag again takes the new
    // value.
    if (member.moreTags)
        member.moreTags(tags);
    return tags;
}

PrintoutResult RunPrintout(const PrintoutMember& member)
{
    // A failed entry test ends the run before the page file or the window is touched, without a
    // message.
    if (member.entryTest && !member.entryTest())
        return {};
    // Declared outside the try, so a failure after the page is written still returns pageWritten
    // as true.
    PrintoutResult result;
    frmMain& m = forms::get<frmMain>();
    const QString page = PrintPagePath();
    try {
        if (member.waitNotice) {
            member.waitNotice(true);
            forms::DoEvents();
        }
        setPointer(m, forms::vbHourglass);
        const TagTable tags = PrintoutTags(member);
        WritePage(JoinPath(ProgramFolder(), member.templateName), page, tags);
        result.pageWritten = true;

        frmPrint& print = forms::get<frmPrint>();
        print.Label1.setCaption(vb::Format(double(QFileInfo(page).size()), QStringLiteral("0,000")) +
                                QStringLiteral(" Bytes"));
        // The notice stays up while the print window lays the page out.
        print.wb.navigate(page);
        if (member.waitNotice) {
            member.waitNotice(false);
            forms::DoEvents();
        }
        // For mail rendering the page file and the loaded browser are the result, so no window is
        // shown and printed stays at its default.
        if (member.honoursMailRender && Printing().blnMailRender)
            return result;

        // The outcome is read from this flag after show returns; without the reset, a true left by
        // an earlier run would pass for this one.
        Printing().blnLastPrinted = false;
        // Any value but 0 prints now, with bytPrintNow at 1 and the member's own position; 0 opens
        // the maximised window.
        if (AppSettings().bytPPreview != 0) {
            Printing().bytPrintNow = 1;
            if (member.letMessagesRunBeforePrintNow)
                forms::DoEvents();
            print.setTop(member.printNowTop);
            if (member.printNowHeight)
                print.setHeight(*member.printNowHeight);
            print.show(forms::vbModal);
            result.printed = Printing().blnLastPrinted;
        } else {
            Printing().bytPrintNow = 0;
            print.setWindowState(forms::vbMaximized);
            print.show(forms::vbModal);
            result.printed = Printing().blnLastPrinted;
        }
    } catch (const std::exception& e) {
        const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e);
        const QString error = runtime ? runtime->joined() : QString::fromLocal8Bit(e.what());
        // The failure may have come while the notice was up; resume keeps a second failure here
        // from suppressing the report below.
        if (member.waitNotice)
            resume([&] { member.waitNotice(false); });
        reportConversionFailure(member.failureCode, error);
    }
    return result;
}

PrintoutResult PrintCompanySheet()
{
    PrintoutMember sheet;
    sheet.templateName = QStringLiteral("tblpnt.htm");
    sheet.failureCode = QStringLiteral("PL312");
    sheet.entryTest = [] { return !ShownCode().isEmpty(); };
    sheet.reportTitle = QStringLiteral("Company Information");
    return RunPrintout(sheet);
}

PrintoutResult PrintContactCard()
{
    PrintoutMember card;
    card.templateName = QStringLiteral("cntpnt.htm");
    card.failureCode = QStringLiteral("PL338");
    card.entryTest = [] {
        const auto contact = OutputHooks().contactForm();
        return contact && !vb::Trim(contact->Text1).isEmpty();
    };
    card.reportTitle = QStringLiteral("Contact Information");
    card.letMessagesRunBeforePrintNow = true;
    // Puts the window far above the screen when printing at once; with the height reset,
    // RunPrintout leaves the window's height alone.
    card.printNowTop = -15000;
    card.printNowHeight.reset();
    return RunPrintout(card);
}

void WriteRecordTable(const forms::FlexGrid& grid, const QString& evenColour, const PageSink& sink,
                      const std::function<void(qsizetype done, qsizetype rows)>& progress)
{
    // Each heading-and-value pair opens its own row: without the "<TR>" the page's browser nests the
    // cells of each record one level deeper than the last.
    static const QByteArray labelCell("<TR><TD WIDTH =\"19%\" VALIGN='TOP' BGCOLOR=");
    static const QByteArray valueCell("<TD WIDTH =\"81%\" VALIGN='TOP' BGCOLOR=");
    static const QByteArray font("><SPAN STYLE=\"Font-Size : 7pt\"><FONT FACE=\"Arial, Helvetica\">");
    static const QByteArray valueEnd("</b></TD></FONT></SPAN></TR>");
    static const QByteArray rule("<TR><TD><HR></TD><TD><HR></TD></TR>");
    QByteArray even;
    AppendHtmlEscaped(even, evenColour, false);
    const QByteArray odd("#FFFFFF");

    // Row 0 holds the headings, so records start at row 1; a grid with headings alone gives an
    // empty table.
    const int rows = grid.rows();
    const int cols = grid.cols();
    std::vector<QByteArray> headings(static_cast<std::size_t>(std::max(cols, 0)));
    for (int c = 0; c < cols; ++c)
        AppendHtmlEscaped(headings[static_cast<std::size_t>(c)], grid.textMatrix(0, c), true);

    sink("<TABLE BORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"0\" WIDTH=\"650\">");
    QByteArray colour;  // the first record has no background of its own
    QByteArray record;  // one record's rows, handed on whole
    for (int r = 1; r < rows; ++r) {
        record.resize(0);
        for (int c = 0; c < cols; ++c) {
            record += labelCell;
            record += colour;
            record += font;
            record += headings[static_cast<std::size_t>(c)];
            record += valueCell;
            record += colour;
            record += font;
            record += "<b>";
            AppendHtmlEscaped(record, grid.textMatrix(r, c), true);
            record += valueEnd;
        }
        record += rule;
        // The sink must finish with the bytes before it returns, because record is emptied and
        // refilled for the next row.
        sink(record);
        // Sets the colour of the next record: row 1 has none, row 2 takes evenColour, row 3 white,
        // row 4 evenColour again.
        colour = (r % 2) ? even : odd;
        // The heading is included in rows, so progress ends just short of the whole: with 100
        // records the last call is 100 of 101, shown as 99%.
        if (progress)
            progress(r, rows);
    }
    sink("</TABLE>");
}

PrintoutMember ReportPrintout(frmOutput& output)
{
    PrintoutMember report;
    report.templateName = QStringLiteral("rptpnt.htm");
    report.failureCode = QStringLiteral("PL378");
    report.peopleList = false;
    report.honoursMailRender = false;
    report.letMessagesRunBeforePrintNow = true;
    // The title comes from whichever list is on screen, the catalogue first. When neither is,
    // reportTitle is left as it was, and without a title PrintoutTags sets no _F57!.
    const frmRepQuery* catalogue = forms::holder<frmRepQuery>().peek();
    const frmRepEdit* editor = forms::holder<frmRepEdit>().peek();
    if (catalogue && catalogue->isLoaded() && catalogue->visible())
        report.reportTitle = catalogue->List1.text();
    else if (editor && editor->isLoaded() && editor->visible())
        report.reportTitle = editor->List1.text();
    // The heading row is not a record; the max keeps a grid without rows at 0 instead of -1.
    report.recordCount = QString::number(std::max(output.MFG1.rows() - 1, 0));
    // The functions hold output by reference, so the form must live for as long as the member is
    // used.
    report.waitNotice = [&output](bool shown) {
        output.Picture4.setVisible(shown);
        output.Label3.setVisible(shown);
    };
    report.moreTags = [&output](TagTable& tags) {
        // The colour is copied into the writer, which runs later, in WritePage, when this function
        // has returned.
        const QString colour = AppSettings().strPrintBgColor;
        tags.setWriter(QStringLiteral("_!_"), [&output, colour](const PageSink& sink) {
            qint64 shownTenths = -1;
            WriteRecordTable(output.MFG1, colour, sink, [&](qsizetype done, qsizetype rows) {
                // Repainted only when the shown percentage can move: 100,000 records need not mean
                // 100,000 repaints of the same text. Within one tenth of a percent it rounds alike.
                const qint64 tenths = qint64(done) * 1000 / qint64(rows);
                // With 100,001 rows, records 101 to 200 all give 1 here, so 99 of those 100 calls
                // return at once.
                if (tenths == shownTenths)
                    return;
                shownTenths = tenths;
                const QString caption = QStringLiteral("Processing... please wait. (") +
                                        vb::Format(double(done) / double(rows) * 100.0, QStringLiteral("0")) +
                                        QStringLiteral("%)");
                if (caption != output.Label3.caption()) {
                    output.Label3.setCaption(caption);
                    output.Label3.refresh();
                }
            });
        });
    };
    return report;
}

PrintoutResult PrintReport(frmOutput& output) { return RunPrintout(ReportPrintout(output)); }
