#include "admin/frmDefaults.h"

#include "admin/admin_hooks.h"
#include "common/resume.h"

frmDefaults::frmDefaults()
{
    setCaption(QStringLiteral("Defaults"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpScreen);
    move(0, 0, 6600, 6000);

    Check1.setName(QStringLiteral("Check1"));
    Check1.setCaption(QStringLiteral("Yes"));
    Check1.move(3000, 1200, 1200, 255);

    forms::PictureBox* swatches[] = {&Picture3, &Picture4, &Picture5, &Picture6, &Picture7, &Picture8, &Picture9};
    int top = 1680;
    int number = 3;
    for (forms::PictureBox* swatch : swatches) {
        swatch->setName(QStringLiteral("Picture%1").arg(number++));
        swatch->move(3000, top, 615, 255);
        swatch->setBackColor(forms::vbWhite);
        top += 360;
    }

    Command10.setName(QStringLiteral("Command10"));
    Command10.setCaption(QStringLiteral("E-Mail"));
    Command10.setToolTipText(QStringLiteral("Configure manual e-mail parameters."));
    Command10.move(3000, top + 120, 1215, 375);
    Command10.Click.connect(this, &frmDefaults::Command10_Click);
}

void frmDefaults::Command10_Click()
{
    resume([] {
        if (AdminHooks().showMailConfig)
            AdminHooks().showMailConfig(forms::Picture(), forms::Picture());
    });
}
