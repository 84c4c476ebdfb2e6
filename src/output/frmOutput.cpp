#include "output/frmOutput.h"

#include "platform/vb/error.h"

frmOutput::frmOutput()
{
    setCaption(QStringLiteral("Report (Output)"));
    setStartUpPosition(forms::vbStartUpScreen);
    move(0, 0, 12000, 8400);
}

void frmOutput::Grid::setFontSize(double points)
{
    if (!(points > 0 && points <= 2048))
        vb::raise(vb::err::InvalidPropertyValue);
    fontSize_ = points;
}
