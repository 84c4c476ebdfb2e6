#pragma once
#include <QString>
#include <cstdint>

// Raises one host alert through the host library's CAlert for each alert condition of the kind of
// change (0 added, 1 edited, 2 deleted) naming the company. Retries with a count of its own; when the
// attempts run out it only logs "ERROR: PL708 : DLL Call Failure". Never fails towards its caller.
// A deletion (kind 2) empties `name`, so callers pass a copy.
void RaiseCompanyAlert(uint8_t kind, QString& name);

// The priority handed to the host for a condition's AlertPR: URGENT 1, HIGH 2, MEDIUM 3, else 4.
int16_t AlertPriority(const QString& alertPr);
