#include "admin/frmAdmin.h"

#include "admin/admin_hooks.h"
#include "common/resume.h"

frmAdmin::frmAdmin()
{
    setCaption(QStringLiteral("Pellorin Administration"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpScreen);
    move(0, 0, 10200, 8700);

    Option1.setName(QStringLiteral("Option1"));
    Option1.setCaption(QStringLiteral("Assign Company Codes manually."));
    Option1.move(240, 1200, 4500, 255);
    Option2.setName(QStringLiteral("Option2"));
    Option2.setCaption(QStringLiteral("Let System automatically assign Company Codes:"));
    Option2.move(240, 1500, 4500, 255);
    Text5.setName(QStringLiteral("Text5"));
    Text5.move(4800, 1470, 1335, 315);
    Text5.setMaxLength(6);

    static const char* const captions[18] = {
        "Allow non-admininistrators to utilize E-Mail / Web Links.",
        "Display last update date to non-administrator accounts.",
        "Allow read-only accounts to PRINT records.",
        "Maximize to full screen on startup.",
        "Allow non-administrator accounts to add / delete lookup values.",
        "Regular accounts may DELETE records.",
        "Regular accounts may ADD / COPY a new record.",
        "Regular accounts may EDIT an existing record.",
        "Regular accounts may add notes && contacts.",
        "Close system to all non-administrator accounts.",
        "Bypass Print Preview screen when printing.",
        "Allow non-administrator accounts to utilize links menu.",
        "Allow non-administrator accounts to view category breakdown.",
        "Allow regular accounts to modify company associations.",
        "Allow regular accounts to perform category transfers.",
        "Allow regular accounts to modify company ratings.",
        "Allow non-administrator accounts to access reports.",
        "Bypass confirmation messages.",
    };
    const auto boxes = checks();
    for (size_t i = 0; i < boxes.size(); ++i) {
        const int column = i < 9 ? 0 : 1;
        const int row = static_cast<int>(i % 9);
        boxes[i]->setName(QStringLiteral("Check%1").arg(i + 1));
        boxes[i]->setCaption(QString::fromLatin1(captions[i]));
        boxes[i]->move(240 + column * 4920, 2040 + row * 330, 4800, 255);
    }

    Text6.setName(QStringLiteral("Text6"));
    Text6.move(240, 5400, 8900, 315);
    Text6.setToolTipText(QStringLiteral("The path of the active database."));
    Command1.setName(QStringLiteral("Command1"));
    Command1.move(9240, 5400, 495, 315);
    Command1.setCaption(QStringLiteral("..."));
    Text2.setName(QStringLiteral("Text2"));
    Text2.move(240, 6120, 8900, 315);
    Text2.setToolTipText(QStringLiteral("The path where the backup database will be saved."));
    Command6.setName(QStringLiteral("Command6"));
    Command6.move(9240, 6120, 495, 315);
    Command6.setCaption(QStringLiteral("..."));

    Command18.setName(QStringLiteral("Command18"));
    Command18.setCaption(QStringLiteral("REPORTING &OPTIONS"));
    Command18.setToolTipText(QStringLiteral("Opens the reporting menu."));
    Command18.move(240, 6720, 2400, 375);

    Option1.Click.connect(this, &frmAdmin::Option1_Click);
    Option2.Click.connect(this, &frmAdmin::Option2_Click);
    Command18.Click.connect(this, &frmAdmin::Command18_Click);
}

void frmAdmin::Command18_Click()
{
    resume([] {
        if (AdminHooks().showReportingOptions)
            AdminHooks().showReportingOptions(forms::Picture());
    });
}

std::array<forms::CheckBox*, 18> frmAdmin::checks()
{
    return {&Check1,  &Check2,  &Check3,  &Check4,  &Check5,  &Check6,  &Check7,  &Check8,  &Check9,
            &Check10, &Check11, &Check12, &Check13, &Check14, &Check15, &Check16, &Check17, &Check18};
}

void frmAdmin::Option1_Click() { Text5.setEnabled(false); }

void frmAdmin::Option2_Click() { Text5.setEnabled(true); }

AdminSettingsControls frmAdmin::settingsControls()
{
    return {Option1, Option2, Text5,   Check1,  Check2,  Check3,  Check4, Check5, Check6,   Check7,  Check8,
            Check9,  Check10, Check11, Check12, Check13, Check14, Check15, Check16, Check17, Check18, Text6,
            Command1, Text2,  Command6};
}
