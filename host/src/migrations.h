// The application's database migrations, handed to the SQL bridge at start-up.
#pragma once

#include "data/sql_bridge.h"

namespace varno {

// The connection string whose first load creates the schema.
inline constexpr const char* main_database = "sqlite:varno.db";

// "sqlite:varno.db" → version 1, "initialize db structure" (the embedded SQL file, byte for byte).
shell::migration_list app_migrations();

}  // namespace varno
