#pragma once
#include "platform/dao/dao.h"

#include <QString>

// The sibling add-ins (equipment, inventory, maintenance, purchasing) record a company by its name in
// upper case. These carry a deletion or a new name into their databases, step by step: a sibling
// without a folder is passed over, a file or statement that fails is logged and the next one runs.
// A blank name picks no company, so it starts nothing.
//
// Both return false when a step on an installed sibling failed; the user has then been told, once,
// that those siblings' data may still name the company.

// Each cascade is first queued in rivedor.mdb (SiblingCascades, one row a sibling file) inside the
// transaction of the deletion or rename itself, then carried out after the commit, each file's row
// removed once that file is done. A cascade cut short (the process killed, a file that failed) is
// finished by the next deletion or rename, before its own, and by the next start-up. Every statement
// finds its rows by the old name, so a part done twice changes nothing more.
void QueueCompanyDelete(dao::Database& db, const QString& name);
void QueueCompanyRename(dao::Database& db, const QString& from, const QString& to);

// The company stored as `name` has been deleted here. Its equipment loses its manufacturer, its
// inventory items, work orders and tasks go; purchasing keeps its orders. When it named inventory,
// the user is told to have standard costs recalculated.
bool CascadeCompanyDelete(const QString& name);

// A company has been renamed here from the name stored before (`from`) to `to`; completed work orders
// keep the old name as contractor.
bool CascadeCompanyRename(const QString& from, const QString& to);

// At start-up: the cascades still queued, in order, their failures logged, nothing shown. The siblings
// are asked for their folders only when something waits.
void FinishPendingCascades();
