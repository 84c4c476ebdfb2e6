/*
 * Builds a borderless notice of two captions on a dark blue panel, then lets the Load event
 * tighten the layout on displays with large fonts.
 */
#include "data/frmWait.h"

#include "platform/forms/services.h"

#include <QWidget>

frmWait::frmWait()
{
    // no title bar or control box, not in the task bar
    setBorderStyle(forms::vbBSNone);
    widget()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setStartUpPosition(forms::vbStartUpScreen);
    move(0, 0, 4365, 525);
    setBackColor(forms::vbWhite);

    Picture2.setName(QStringLiteral("Picture2"));
    Picture2.setBorderStyle(forms::vbBSNoBorder);
    // The white form shows around the panel as a thin frame: 10 at the left and top, 4365 - 10 -
    // 4335 = 20 at the right.
    Picture2.move(10, 10, 4335, 495);
    Picture2.setBackColor(forms::RGB(0, 0, 128));

    for (forms::Label* label : {&Label1, &Label2}) {
        label->setContainer(Picture2);
        label->setBackStyle(forms::vbTransparent);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontBold(true);
    }
    Label1.setName(QStringLiteral("Label1"));
    Label1.move(600, 40, 3675, 255);
    Label1.setForeColor(forms::vbWhite);
    Label1.setFontSize(9.75);
    Label1.setCaption(QStringLiteral("Pellorin loading..."));
    Label2.setName(QStringLiteral("Label2"));
    Label2.move(600, 240, 3675, 255);
    Label2.setForeColor(forms::vbYellow);
    Label2.setFontSize(8.25);
    Label2.setCaption(QStringLiteral("Please wait."));

    Load.connect(this, &frmWait::Form_Load);
}

void frmWait::Form_Load()
{
    // At 1440 twips to the inch, 12 per pixel means 120 dpi. The form's height drops from 525 to
    // 455, and the captions move up from 40 to 20 and from 240 to 230.
    if (forms::twipsPerPixelX() == 12) {  // large fonts
        setWidth(4380);
        setHeight(455);
        Label1.setTop(Label1.top() - 20);
        Label2.setTop(Label2.top() - 10);
    }
}
