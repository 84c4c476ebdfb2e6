#pragma once
#include "platform/dao/dao.h"

// The add-in's tables and stored queries at the complete level, built through the DAO-like API as the
// schema upgrades build theirs: every field from createField, zero-length text allowed, tables appended.
namespace testing_dao {

void createRivedorSchema(dao::Database& db);   // rivedor.mdb
void createSecuritySchema(dao::Database& db);  // gSecplg.mdb
void createConfigSchema(dao::Database& db);    // gConfig.mdb

// A few companies and people that every default report has something to show from.
void addSampleRows(dao::Database& db);

}  // namespace testing_dao
