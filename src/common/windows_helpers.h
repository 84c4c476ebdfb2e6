#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>

class QWidget;
namespace forms {
class ComboBox;
}

// Small helpers the windows and the start-up need over the platform's primitives. None of them
// raises or reports: a failing step gives the failure result named with each.

// -1 keeps the window above all others and gives 1 when that went through; any other flag lets
// others cover it again and gives 0. Without a window: 0.
int32_t SetWindowTopMost(QWidget* window, int16_t flag);

// Twips to screen pixels along one axis (vertical not 0: the vertical one), halves to even; 0 on failure.
int32_t TwipsToPixels(int32_t twips, int32_t vertical);

// Widens the combo box's drop-down list to at least `width` pixels.
void SetComboDropWidth(forms::ComboBox& combo, int32_t width);

// The user's regional short-date pattern as exactly 10 characters: a shorter one padded with NUL
// characters, a longer one cut, a missing one 10 NULs.
QString GetRegionalShortDate();

// The network name of `path` when it lies on a network mount: the mount's source followed by the
// rest of the path below the mount point; "~" when it does not (callers compare with "~" and then
// store the returned path in place of the chosen one). The mount point matches without regard to case.
QString GetUncPath(const QString& path);

// The machine's name alone; empty when it cannot be read.
QString GetMachineName();

// A date written with a date picture in a fixed locale (1033, US English): "MM/dd/yyyy" gives
// 03/07/2026 for 7 March 2026 under any regional setting. Empty for a date that cannot be converted
// or a locale without dates here. The date is an automation date (days from 30 December 1899).
QString FormatDateFixedLocale(const QString& picture, double date, int32_t locale);
QString FormatDateFixedLocale(const QString& picture, const QDateTime& date, int32_t locale);
