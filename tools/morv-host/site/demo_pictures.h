#pragma once
#include <QImage>
#include <QString>

// Pictures for the demo site, drawn here: a logo per company and a portrait per person. Drawing text
// needs a QGuiApplication (an offscreen one will do).
namespace site {

// A company's logo, 300 x 190: an emblem (one of six, by style) beside the name.
QImage DemoLogo(const QString& companyName, int style);

// A person's portrait, 186 x 170: head and shoulders, their looks chosen by style.
QImage DemoPortrait(int style);

// Writes a picture as a PNG file; raises runtime error 75 when it cannot.
void WritePicture(const QImage& picture, const QString& file);

}  // namespace site
