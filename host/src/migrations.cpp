#include "migrations.h"

#include <cstddef>
#include <utility>

extern const unsigned char varno_migration_0001[];
extern const std::size_t varno_migration_0001_size;

namespace varno {

namespace {

// Every link and parent column: the list walks join on after_id, the per-row counts and the
// cascades of the foreign keys look rows up by their parent.
constexpr std::pair<const char*, const char*> indexed_columns[] = {
    {"classes", "after_id"},          {"courses", "class_id"},        {"courses", "after_id"},
    {"chapters", "course_id"},        {"chapters", "after_id"},       {"chapter_medias", "course_id"},
    {"chapter_medias", "chapter_id"}, {"chapter_medias", "after_id"}, {"chapter_files", "course_id"},
    {"chapter_files", "chapter_id"},  {"chapter_files", "after_id"},  {"books", "class_id"},
    {"teaching_modules", "class_id"},
};

}  // namespace

shell::migration_list app_migrations() {
  std::string sql(reinterpret_cast<const char*>(varno_migration_0001), varno_migration_0001_size);
  return {{main_database, {{1, "initialize db structure", std::move(sql)}}}};
}

shell::open_statements app_open_statements() {
  std::string sql;
  for (auto [table, column] : indexed_columns)
    sql += std::string("CREATE INDEX IF NOT EXISTS \"") + table + "_" + column + "_idx\" ON \"" + table + "\" (\"" +
           column + "\");\n";
  return {{main_database, std::move(sql)}};
}

}  // namespace varno
