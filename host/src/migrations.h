// The application's database migrations and open statements, handed to the SQL bridge at start-up.
#pragma once

#include "data/sql_bridge.h"

namespace varno {

// The connection string whose first load creates the schema.
inline constexpr const char* main_database = "sqlite:varno.db";

// "sqlite:varno.db" → version 1, "initialize db structure" (the embedded SQL file, byte for byte).
shell::migration_list app_migrations();

// "sqlite:varno.db" → an index on every link and parent column, created when missing at every
// opening. Kept out of the migrations: a new version would make installations that know only
// version 1 refuse the file, and the text of version 1 is fixed.
shell::open_statements app_open_statements();

}  // namespace varno
