/*
 * Fills the hook tables of the lower layers with small lambdas that call up into windows and
 * commands, so those layers can reach the windows without including them. Control enters later
 * through a table, passes one lambda and lands in the function that does the work; the lambdas
 * keep no state, apart from one list copied for a deferred write. Two ways of reaching a window
 * matter: peek looks at a window only if it is there, while get is used where the window is needed
 * in any case. A hook can be used only after this registration has run.
 */
#include "host/window_hooks.h"

#include "admin/admin_neighbours.h"
#include "admin/frmAdmin.h"
#include "admin/frmDefaults.h"
#include "associations/frmLookup.h"
#include "associations/associations.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "browser/frmTimer.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/windows_helpers.h"
#include "companies/companies.h"
#include "companies/company_cascades.h"
#include "companies/company_commands.h"
#include "companies/company_delete.h"
#include "companies/frmAddEntry.h"
#include "contacts/contact_state.h"
#include "companies/frmAddParams.h"
#include "companies/frmRatings.h"
#include "companies/notes_rating.h"
#include "contacts/contacts.h"
#include "contacts/frmAddContact.h"
#include "data/settings_screens.h"
#include "host/cls_main.h"
#include "host/frmAbout.h"
#include "host/frmCompView.h"
#include "data/site_files.h"
#include "exchange/exchange.h"
#include "host/startup.h"
#include "integration/frmEMail.h"
#include "integration/frmLinks.h"
#include "integration/frmMailConfig.h"
#include "output/clipboard_copy.h"
#include "output/frmMainClip.h"
#include "integration/host_actions.h"
#include "output/frmBulkPrint.h"
#include "output/frmOutput.h"
#include "output/frmRepEdit.h"
#include "output/frmRepQuery.h"
#include "output/frmSummary.h"
#include "output/printouts.h"
#include "output/report_header.h"
#include "platform/automation/excel_app.h"
#include "platform/forms/web_browser.h"

#include <QDir>

void RegisterWindowHooks()
{
    // Each of these calls yields a reference to a shared table, and the assignments below write
    // into it. Taken by value, the table would be a local copy and the lower layers would never
    // see the hooks.
    SettingsScreenNeighbours& screens = SettingsScreenHooks();
    // A window not built is left so; it applies what was kept for it when it is built.
    screens.admin.built = []() -> std::optional<AdminSettingsControls> {
        // Both tests are needed: peek gives null when there is no window object, and an object
        // that is there may still not be loaded. Only a loaded window hands out its controls;
        // otherwise the empty optional tells the caller that there is nothing to write to yet.
        if (frmAdmin* f = forms::holder<frmAdmin>().peek(); f && f->isLoaded())
            return f->settingsControls();
        return std::nullopt;
    };
    screens.defaults.built = []() -> std::optional<DefaultsSettingsControls> {
        if (frmDefaults* f = forms::holder<frmDefaults>().peek(); f && f->isLoaded())
            return f->settingsControls();
        return std::nullopt;
    };
    screens.output.built = []() -> std::optional<OutputSettingsControls> {
        // The same two tests as above, but a single control is exposed: the settings load reaches
        // nothing of this window except MFG1.
        if (frmOutput* f = forms::holder<frmOutput>().peek(); f && f->isLoaded())
            return OutputSettingsControls{f->MFG1};
        return std::nullopt;
    };
    screens.main = [] {
        // The main window is fetched with get, not peek, so this hook has no "not built" answer
        // and its caller gets controls each time. The third member is a callback, run when the
        // caller decides, not now.
        frmMain& main = forms::get<frmMain>();
        return MainSettingsControls{main.cmdMail, main.Text1, [] { ShowNotesSaveState(); }};
    };
    screens.loadReportHeaderSettings = [] { LoadReportHeaderSettings(); };

    CategoryListNeighbours& categories = CategoryListHooks();
    LifecycleNeighbours& lifecycle = LifecycleHooks();
    CompanyCommandNeighbours& commands = CompanyCommandHooks();
    PeopleListNeighbours& people = PeopleListHooks();
    ToolNeighbours& tools = ToolHooks();
    HostActionNeighbours& actions = HostActionHooks();
    // The timer tick and the way out live in the start-up code above the main window; these two
    // hooks are how the window reaches them without depending on it.
    lifecycle.startupTick = [] { StartupTick(); };
    lifecycle.closeDatabaseAndEnd = [] { CloseDatabaseAndEnd(); };

    // The company records: the entry form in its three modes, and its category while it is shown
    // and the lookup editor is not.
    commands.addCompany = [] { AddCompany(); };
    commands.copyCompany = [] { CopyCompany(); };
    commands.editCompany = [] { EditCompany(); };
    commands.deleteCompany = [] { DeleteCompany(); };
    commands.saveNotesAndRating = [] { SaveNotesAndRating(); };
    commands.showRatingPicker = [] { ShowRatingPicker(); };
    commands.showAttributes = [] { ShowShownCompanyAttributes(); };
    commands.showAttributeValues = [](const QStringList& values) { ShowAttributeValues(values); };
    CompanyHooks().editEntryAttributes = [] { EditEntryAttributes(); };
    // The result of each cascade is returned through the hook, so the company code that asked for
    // the rename or delete can act on it.
    CompanyHooks().cascadeCompanyRename = [](const QString& from, const QString& to) { return CascadeCompanyRename(from, to); };
    CompanyHooks().cascadeCompanyDelete = [](const QString& name) { return CascadeCompanyDelete(name); };
    ClipboardHooks().applyAttributeHeaders = [] { return ApplyAttributeHeaders(); };
    categories.entryFormCategory = []() -> std::optional<QString> {
        const frmAddEntry* entry = forms::holder<frmAddEntry>().peek();
        const frmLookup* lookup = forms::holder<frmLookup>().peek();
        // The null tests must stand before the visible() calls. With the entry form shown and no
        // lookup editor built, the category is returned; with both shown, or with the entry form
        // merely hidden, the answer is empty. An empty optional differs from an empty text, which
        // means that the form is shown with a blank category.
        if (!entry || !entry->visible() || (lookup && lookup->visible()))
            return std::nullopt;
        return entry->Combo3.text();
    };
    CompanyHooks().showLookupEditor = [](const QString& recordSource) { ShowLookupEditor(recordSource); };
    people.addContact = [] { OpenNewContact(); };
    people.openContact = [] { OpenSelectedContact(); };
    people.deleteContact = [] { DeleteContact(); };
    people.copyContacts = [](const QString& type) { OpenCopyContacts(type); };
    people.shownContactForm = [] { return ShownContact(); };
    tools.showMainClip = [] { ShowCompanyClipboard(); };
    tools.showReports = [](bool maximise) { ShowReports(maximise); };
    tools.overwriteReportSql = [](const QString& sql) {
        // The text is written only into a report editor that is already loaded; otherwise the call
        // does nothing, and no window is opened for it.
        if (frmRepEdit* editor = forms::holder<frmRepEdit>().peek(); editor && editor->isLoaded())
            editor->Text1.setText(sql);
    };
    // The spreadsheet export's workbooks go to the user's private folder and open on the desktop.
    automation::RegisterExcelApplication(automation::PrivateReportFolder(),
                                         [](const QString& file) { return forms::shellOpen(file); });
    // From the main window the call timer stays modeless, above the other windows.
    tools.showCallTimer = [] {
        // Colours and access level are read at each opening, not at registration, so settings
        // loaded or changed later still take effect.
        const Settings& st = AppSettings();
        frmTimer& timer = forms::get<frmTimer>();
        // Each step has its own resume, so a colour that cannot be applied does not keep the
        // following steps, or the window itself, from going ahead.
        resume([&] { timer.Picture1.setBackColor(st.lngCallBG); });
        resume([&] { timer.Label1.setForeColor(st.lngCallFG); });
        // The access level is held as text, so it is compared with the text "0" and not with a
        // number.
        if (Host().strAccessLevel == QLatin1String("0"))
            resume([&] { timer.Command1.setEnabled(false); });
        // A modeless show returns at once, so the topmost step below acts on the open window. A
        // modal show would hold that step back until the timer was closed.
        timer.show(forms::vbModeless);
        resume([&] { SetWindowTopMost(timer.widget(), -1); });
    };
    // The About box, the host actions of the main window and the host's company view.
    tools.showAbout = [] { ShowAboutBox(); };
    actions.createReminder = [] { CreateCompanyReminder(); };
    actions.openCalendar = [] { OpenHostCalendar(); };
    actions.openMap = [] { OpenCompanyMap(); };
    actions.openWebSite = [] { OpenCompanyWebSite(); };
    actions.openMailLink = [] { MailCompanyAddress(); };
    ClsMainHooks().companyView = [](const QString& code, const QString& name) { return ShowCompanyView(code, name); };
    tools.printCompanySheet = [] { PrintCompanySheet(); };
    OutputWindowHooks().printReport = [](frmOutput& output) { PrintReport(output); };
    tools.showBulkPrint = [] { OpenBulkPrint(); };
    actions.mailCompany = [] { MailShownCompany(); };
    tools.showLinks = [] { ShowLinks(); };
    actions.viewInAddIn = [](int addIn) { ViewInSiblingAddIn(addIn); };

    AdminNeighbours& admin = AdminHooks();
    // The caller's header picture travels through these hooks, so the window being opened can
    // carry the same header without knowing who opened it.
    admin.reportingOptions = [](const forms::Picture& header) { OpenReportingOptions(header); };
    admin.mailParameters = [](const forms::Picture& header, const forms::Picture& fade) {
        OpenMailConfig(header, fade);
    };
    admin.dataExport = [](const forms::Picture& header) { OpenDataExport(header); };
    admin.dataImport = [](const forms::Picture& header) { OpenDataImport(header); };
    admin.reportEditor = [](const forms::Picture& header) { ShowReportEditor(header); };
    admin.summaryReport = [](const forms::Picture& header) { ShowSummary(header); };
    // The hook has the same signature as its neighbours, but this editor takes no picture, so the
    // argument is left unnamed and dropped.
    admin.attributeDefinitions = [](const forms::Picture&) { ShowAttributeHeaderEditor(); };
    tools.showAdmin = [] { ShowAdministration(); };

    // The contact form's print and e-mail buttons, and what the contact card reads of the form.
    ContactHooks().printContactCard = [] { PrintContactCard(); };
    ContactHooks().prepareEMailForm = [](const EMailFormRequest& r) {
        // The order follows PrepareEMailForm: item, header, fade, mode. The first and last are
        // both texts, so swapping them would still compile, but would show the mode as the item
        // and upset the choice of the preselected recipient.
        PrepareEMailForm(r.lblMsg, r.header, r.fade, r.lblWO);
    };
    ContactHooks().showEMailForm = [] { ShowEMailForm(); };
    OutputHooks().contactForm = []() -> std::optional<ContactFormView> {
        // Only peeked at, so asking for the contact's data never brings up a contact form; without
        // one the caller gets an empty optional.
        frmAddContact* f = forms::holder<frmAddContact>().peek();
        if (!f)
            return std::nullopt;
        // The values are matched by position, so their order must follow the fields of
        // ContactFormView. The texts are what the form shows at this moment, saved or not, while
        // the image path comes from the contact state and not from a control.
        return ContactFormView{f->Text1.text(), f->Text2.text(), f->Text3.text(), f->Text4.text(), f->Text5.text(),
                               f->Text6.text(), f->Text7.text(), f->Text8.text(), ContactState().strContactImagePath, f};
    };
    ReportOptionsHooks().showPictureZoom = [](const forms::Picture& picture) { ShowImageZoom(picture, 2800, 1650); };
    tools.showSearch = [] { OpenSearch(); };
    // The other windows that keep a category list with " ALL CATEGORIES".
    categories.showCategoryBreakdown = [](std::optional<bool> transfer) { OpenCategoryBreakdown(transfer); };
    admin.bulkDelete = [](const forms::Picture& header) { ShowBulkDelete(header); };
    commands.showAssociatedCompanies = [](bool mayEdit) { ShowAssociatedCompanies(mayEdit); };
    categories.fillOtherCategoryLists = [](const QStringList& withAll, const QStringList& withoutAll) {
        // Each window is filled under its own resume, so a failure in one still lets the other two
        // get their lists.
        resume([&] {
            // The list is captured by value because the write may be kept until the window is
            // built, long after this call has returned; a reference would then point to a list
            // that is gone.
            SettingsScreenHooks().defaults.write("Combo1", [withAll](const DefaultsSettingsControls& c) {
                // Cleared first, so that a repeated fill replaces the entries and does not double
                // them.
                c.Combo1.clear();
                for (const QString& category : withAll)
                    c.Combo1.addItem(category);
            });
        });
        resume([&] { FillExportCategoryList(withAll); });
        // The bulk delete gets the list without the "all" entry, unlike the two windows above.
        resume([&] { FillBulkDeleteCategories(withoutAll); });
    };
    // A printout to a file is one more file the user names: the exports' guard holds for it.
    forms::setPrintFileCheck([](const QString& file) { return RefuseProtectedTarget(file); });
}
