#include "migrations.h"

#include <cstddef>

extern const unsigned char varno_migration_0001[];
extern const std::size_t varno_migration_0001_size;

namespace varno {

shell::migration_list app_migrations() {
  std::string sql(reinterpret_cast<const char*>(varno_migration_0001), varno_migration_0001_size);
  return {{main_database, {{1, "initialize db structure", std::move(sql)}}}};
}

}  // namespace varno
