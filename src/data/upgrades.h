#pragma once
#include <QString>
#include <functional>

namespace dao {
class Database;
}

// Brings rivedor.mdb (and, once, the legacy settings of gConfig.mdb) up to the current schema: every
// step whose version marker is missing runs, in version order. Each step and its marker commit
// together, under the database's write lock, so a step that fails leaves nothing behind and runs
// again at the next start-up, and two instances starting together do not both run it.
void CheckVersionUpgrades();

void UpgradeToV20();         // PL364
void UpgradeToV30();         // PL380
void UpgradeToV31();         // PL381
void UpgradeToV33();         // PL382
void UpgradeToV37();         // PL389
void ApplyUpgradeV40Keys();  // PL392
void AddSiblingCascades();   // PL394
void AddCompanyRows();       // PL397
void AddRecordRows();        // PL398

// Replaces a category index without the companies' codes by the one with them: under the write lock,
// in one transaction; `beforeBuilding` runs first. Quiet when it cannot: the old index serves meanwhile.
void CoverCategoryIndex(const std::function<void()>& beforeBuilding = {});

// Builds what rivedor.mdb lacks, once: `done` is asked first and again under the write lock (another
// instance may have been first); `beforeBuilding` runs before the lock is taken, `build` in its
// transaction. Quiet when it cannot (a file in use, a full disk): the failure rolls back whole and a
// later start-up tries again.
void BuildOnce(const std::function<bool(dao::Database&)>& done, const std::function<void(dao::Database&)>& build,
               const std::function<void()>& beforeBuilding);

namespace upgrade_points {
// Called at named points: "<step>.missing" when a start-up finds a marker missing (before the step
// runs), and inside the steps ("V20.columns", "V20.marker", "V20.copy", "V33.table", "<step>.end"
// just before the step commits). A hook that throws vb::RuntimeError injects a fault there.
using Hook = std::function<void(const QString& where)>;
void setHook(Hook hook);
}  // namespace upgrade_points
