// The open and save dialogs' handling of the page's filters and default path (no display needed).
#include <gtest/gtest.h>

#include "desktop/dialog_filters.h"

using namespace varno::shell;

namespace {

// Reduces each filter to a pair of its name and extension list, in the same order, so that
// EXPECT_EQ works on standard types and file_filter needs no equality operator for these tests.
std::vector<std::pair<std::string, std::vector<std::string>>> plain(const std::vector<file_filter>& filters) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const auto& f : filters) out.emplace_back(f.name, f.extensions);
  return out;
}

// Malformed input costs the smallest part that holds it: an entry that is no object drops just
// itself, a number among the extensions drops just itself, and a bad name becomes "" while the
// filter keeps its extensions. A filter without extensions still stays in the list.
TEST(dialog_filters, are_read_from_the_page_arguments) {
  using list = std::vector<std::pair<std::string, std::vector<std::string>>>;
  struct row {
    const char* what;
    json args;
    list want;
  };
  const row rows[] = {
      {"one named filter",
       json::parse(R"({"filters":[{"name":"Media","extensions":["mp4","mp3"]}]})"),
       {{"Media", {"mp4", "mp3"}}}},
      {"empty name",
       json::parse(R"({"filters":[{"name":"","extensions":["jpg","jpeg","png"]}]})"),
       {{"", {"jpg", "jpeg", "png"}}}},
      {"name left out", json::parse(R"({"filters":[{"extensions":["bvx"]}]})"), {{"", {"bvx"}}}},
      {"two filters keep their order",
       json::parse(R"({"filters":[{"name":"File","extensions":["pdf"]},{"name":"Semua","extensions":["*"]}]})"),
       {{"File", {"pdf"}}, {"Semua", {"*"}}}},
      {"no filters argument", json::object(), {}},
      {"null filters", json::parse(R"({"filters":null})"), {}},
      {"empty list", json::parse(R"({"filters":[]})"), {}},
      {"entries that are not objects are skipped",
       json::parse(R"({"filters":["mp4",3,{"name":"A","extensions":["a"]}]})"),
       {{"A", {"a"}}}},
      {"extensions that are not texts are skipped",
       json::parse(R"({"filters":[{"name":"A","extensions":["a",1,null,"b"]}]})"),
       {{"A", {"a", "b"}}}},
      {"a name that is not a text reads as empty",
       json::parse(R"({"filters":[{"name":5,"extensions":["a"]}]})"),
       {{"", {"a"}}}},
      {"no extensions", json::parse(R"({"filters":[{"name":"A"}]})"), {{"A", {}}}},
  };
  for (const auto& r : rows) EXPECT_EQ(plain(read_filters(r.args)), r.want) << r.what;
}

// Each letter becomes a bracket with both cases, while digits and dots stay as they are. A glob
// character inside a longer extension becomes "?", which matches one character: "a*b" gives
// "*.[aA]?[bB]", which fits "x.a*b" and also "x.aXb", but not "x.aXXb". A lone "*" is the
// exception and stays bare, so it also matches names without a dot.
TEST(dialog_filters, patterns_ignore_case_and_match_pattern_characters_literally_by_one) {
  const std::pair<const char*, const char*> rows[] = {
      {"mp4", "*.[mM][pP]4"},
      {"PDF", "*.[pP][dD][fF]"},
      {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"*", "*"},
      {"a*b", "*.[aA]?[bB]"},
      {"[x]", "*.?[xX]?"},
      {"", "*."},
  };
  for (const auto& [ext, want] : rows) EXPECT_EQ(extension_pattern(ext), want) << ext;
}

// The chosen name picks a filter and that filter's first extension is added: "Rekaman" lists mp4
// and webm, so mp4 is used.
TEST(dialog_filters, a_typed_save_name_without_extension_gets_the_chosen_filters_first) {
  // The order matters: "Rekaman" stands first, so the rows with no choice or an unknown one expect
  // mp4.
  const std::vector<file_filter> filters = {{"Rekaman", {"mp4", "webm"}}, {"Varno Backup", {"bvx"}}, {"Semua", {"*"}}};
  struct row {
    std::string path;
    std::vector<file_filter> filters;
    std::optional<std::string> chosen;
    std::string want;
  };
  const row rows[] = {
      {"/home/guru/rekaman", filters, "Rekaman", "/home/guru/rekaman.mp4"},
      {"/home/guru/cadangan", filters, "Varno Backup", "/home/guru/cadangan.bvx"},
      {"/home/guru/cadangan", filters, std::nullopt, "/home/guru/cadangan.mp4"},  // none chosen: the first
      {"/home/guru/cadangan", filters, "Unknown", "/home/guru/cadangan.mp4"},
      {"/home/guru/semua", filters, "Semua", "/home/guru/semua"},         // "*" adds nothing
      {"/home/guru/a.mp4", filters, "Varno Backup", "/home/guru/a.mp4"},  // has one already
      {"/home/guru/a.tar.gz", filters, "Rekaman", "/home/guru/a.tar.gz"},
      {"/home/guru/.profile", filters, "Rekaman", "/home/guru/.profile.mp4"},  // a leading dot is no extension
      {"/home/guru/a.", filters, "Rekaman", "/home/guru/a.mp4"},               // no doubled dot
      {"/home/gu.ru/name", filters, "Rekaman", "/home/gu.ru/name.mp4"},        // a dot in a folder is not one
      {"/home/guru/name", {}, std::nullopt, "/home/guru/name"},                // no filters
      {"/home/guru/name", {{"Kosong", {}}}, "Kosong", "/home/guru/name"},
      {"", filters, "Rekaman", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(with_default_extension(r.path, r.filters, r.chosen), r.want) << r.path;
}

// The last slash divides the path. The root keeps its slash as the folder, since an empty folder
// would no longer mean "/", and a path that ends in a slash gives an empty name.
TEST(dialog_filters, the_default_path_splits_into_folder_and_name) {
  struct row {
    const char* path;
    // No value means that the path named no folder, which is kept apart from an empty text.
    std::optional<std::string> folder;
    std::string name;
  };
  const row rows[] = {
      {"/home/guru/Downloads/Rekaman 1.mp4", "/home/guru/Downloads", "Rekaman 1.mp4"},
      {"backup_varno-1700000000000.bvx", std::nullopt, "backup_varno-1700000000000.bvx"},  // a bare name
      {"/a.bvx", "/", "a.bvx"},
      {"/home/guru/", "/home/guru", ""},
  };
  for (const auto& r : rows) {
    auto got = split_default_path(r.path);
    EXPECT_EQ(got.folder, r.folder) << r.path;
    EXPECT_EQ(got.name, r.name) << r.path;
  }
}

}  // namespace
