#pragma once
#include <QString>
#include <QStringList>

// The host actions of the main window's panel for the shown company, each through the host library
// "vuruvod.clsMorv": a reminder, the host calendar, a map of the address, the web site and a new
// e-mail to the address. Each checks its own rights and reports its own failure. The addresses the
// web site and the mail link accept are those of common/link_addresses.h.

void CreateCompanyReminder();   // frmMain.Command25
void OpenHostCalendar();        // frmMain.Command26
void OpenCompanyMap();          // frmMain.Command29
void OpenCompanyWebSite();      // frmMain.Picture24 and the web address Label27
void MailCompanyAddress();      // frmMain.Picture25 and the e-mail address Label31

// The page the map opens: strDefMapPV followed by strMapSS with every "#ADDR#" replaced by the five
// address parts joined with "+", each part percent-encoded.
QString MapPageAddress(const QStringList& addressParts, const QString& base, const QString& query);
