#pragma once
#include <QByteArrayView>
#include <QString>

// A stored company name as the company selector lists it, UCase(Trim(name)), straight from the
// column's UTF-8 bytes.
QString ListedName(QByteArrayView utf8);
