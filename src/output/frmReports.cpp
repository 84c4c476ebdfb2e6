#include "output/frmReports.h"

frmReports::frmReports()
{
    setCaption(QStringLiteral("Reporting Options"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    move(0, 0, 6165, 6780);

    Option1.setName(QStringLiteral("Option1"));
    Option1.setCaption(QStringLiteral("Use standard header on all printouts."));
    Option1.setToolTipText(QStringLiteral("Select this option to use the standard header on printouts."));
    Option1.move(240, 1320, 5400, 255);
    Option2.setName(QStringLiteral("Option2"));
    Option2.setCaption(QStringLiteral("Use your own defined header on all printouts."));
    Option2.setToolTipText(QStringLiteral("Select this option to use your own header on printouts."));
    Option2.move(240, 2400, 5400, 255);
    Text1.setName(QStringLiteral("Text1"));
    Text1.setLocked(true);
    Text1.setMaxLength(255);
    Text1.setToolTipText(QStringLiteral("Displays the path to your selected image file."));
    Text1.move(480, 2760, 4200, 315);
    Command1.setName(QStringLiteral("Command1"));
    Command1.setToolTipText(QStringLiteral("Click to select your header image file."));
    Command1.move(4740, 2760, 375, 315);
    Command2.setName(QStringLiteral("Command2"));
    Command2.setToolTipText(QStringLiteral("Click to view your selected header image."));
    Command2.move(5160, 2760, 375, 315);

    Option1.Click.connect(this, &frmReports::Option1_Click);
    Option2.Click.connect(this, &frmReports::Option2_Click);
}

void frmReports::Option1_Click()
{
    Command1.setEnabled(false);
    Command2.setEnabled(false);
}

void frmReports::Option2_Click()
{
    Command1.setEnabled(true);
    Command2.setEnabled(true);
}
