/*
 * Lays out a borderless black notice, placed on the screen by its start-up position, with one
 * white caption across its full width of 4680; the constructor sets everything, and no event
 * handler is connected here to change it later.
 */
#include "data/frmVersionUpdate.h"

#include <QWidget>

frmVersionUpdate::frmVersionUpdate()
{
    // no title bar or control box, not in the task bar
    setBorderStyle(forms::vbBSNone);
    widget()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setStartUpPosition(forms::vbStartUpScreen);
    move(0, 0, 4680, 495);
    setBackColor(forms::vbBlack);

    Label1.setName(QStringLiteral("Label1"));
    Label1.move(0, 120, 4680, 285);
    Label1.setBackStyle(forms::vbTransparent);
    Label1.setAlignment(forms::vbCenter);
    Label1.setForeColor(forms::vbWhite);
    Label1.setFontName(QStringLiteral("Arial"));
    Label1.setFontSize(11.25);
    Label1.setFontBold(true);
    Label1.setFontItalic(true);
    Label1.setCaption(QStringLiteral("Upgrading system... Please wait."));
}
