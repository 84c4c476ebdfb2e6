/*
 * Wraps platform calls for windows, screen units, paths and dates so that a failing step yields a
 * fixed fallback. Most functions set that fallback first and overwrite it inside resume, so a
 * std::exception leaves it in place.
 */
#include "common/windows_helpers.h"

#include "common/resume.h"
#include "platform/forms/controls.h"
#include "platform/vb/variant.h"
#include "platform/win32/win32.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <cmath>

int32_t SetWindowTopMost(QWidget* window, int16_t flag)
{
    int32_t result = 0;
    resume([&] {
        const bool on = flag == -1;
        const bool done = win32::setTopMost(window, on);
        // A successful removal of topmost also gives 0, so 0 does not tell failure from switching
        // off.
        result = on && done ? 1 : 0;
    });
    return result;
}

int32_t TwipsToPixels(int32_t twips, int32_t vertical)
{
    int32_t pixels = 0;
    resume([&] {
        const win32::ScreenInfo screen = win32::screen();
        const double dpi = vertical != 0 ? screen.dpiY : screen.dpiX;
        // A twip is 1/1440 inch: 1500 twips at 96 dpi give 100 pixels.
        pixels = vb::CLng(static_cast<double>(twips) / 1440.0 * dpi);
    });
    return pixels;
}

void SetComboDropWidth(forms::ComboBox& combo, int32_t width)
{
    resume([&] {
        if (auto* box = qobject_cast<QComboBox*>(combo.widget()); box && box->view())
            box->view()->setMinimumWidth(width);
    });
}

QString GetRegionalShortDate()
{
    QString buffer(10, QChar(0));
    resume([&] {
        const QString pattern = win32::regionalShortDate().left(10);
        // Overwrites only the pattern's own length, so "M/d/yyyy" leaves two NULs at the end; the
        // earlier cut to 10 keeps the buffer from growing.
        buffer.replace(0, pattern.size(), pattern);
    });
    return buffer;
}

QString GetUncPath(const QString& path)
{
    QString result = QStringLiteral("~");
    resume([&] {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const auto mount = win32::networkMountOf(absolute);
        if (!mount)
            return;
        const QString point = QDir::cleanPath(mount->mountPoint);
        if (!absolute.startsWith(point, Qt::CaseInsensitive))
            return;
        QString rest = absolute.mid(point.size());
        QString source = mount->source;
        // Avoids a doubled slash at the join: source "//host/share/" and rest "/a" give
        // "//host/share/a".
        if (source.endsWith(QLatin1Char('/')) && rest.startsWith(QLatin1Char('/')))
            source.chop(1);
        result = source + rest;
    });
    return result;
}

QString GetMachineName()
{
    QString name;
    resume([&] { name = win32::machineName(); });
    return name;
}

QString FormatDateFixedLocale(const QString& picture, double date, int32_t locale)
{
    QDateTime when;
    try {
        // Converts the automation date first, so both overloads share the checks and formatting
        // below.
        when = vb::Variant(date).toDate();
    } catch (...) {
        return QString();
    }
    return FormatDateFixedLocale(picture, when, locale);
}

QString FormatDateFixedLocale(const QString& picture, const QDateTime& date, int32_t locale)
{
    // Negative locales are refused before the unsigned cast, which would turn them into large
    // numbers.
    if (!date.isValid() || locale < 0)
        return QString();
    return win32::formatDate(date.date(), picture, static_cast<uint32_t>(locale));
}
