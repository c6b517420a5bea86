// The shell's folder rule, read from the #include lines of the sources: a folder of host/shell uses
// only the folders that host/shell/README.md names for it, and only shell/gtk sees GTK and WebKit
// (host/src neither, nor any other shell folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path host_dir = VARNO_HOST_SOURCE_DIR;

// Each folder with the folders it may use, as the README lists them: "- `data/`: ... (bridge)";
// "(uses nothing else)" and "(all of the above)" say what they say.
std::map<std::string, std::set<std::string>> folder_rule(const fs::path& readme) {
  std::ifstream in(readme);
  const std::regex line_form(R"(^- `([a-z_]+)/`: .*\(([^()]*)\)\s*$)");
  std::map<std::string, std::set<std::string>> rule;
  std::vector<std::string> above;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, line_form)) continue;
    std::set<std::string> uses;
    const std::string list = m[2];
    if (list == "all of the above") {
      uses.insert(above.begin(), above.end());
    } else if (list != "uses nothing else") {
      std::stringstream names(list);
      for (std::string name; std::getline(names, name, ',');) uses.insert(name.substr(name.find_first_not_of(' ')));
    }
    rule[m[1]] = uses;
    above.push_back(m[1]);
  }
  return rule;
}

struct include_line {
  fs::path file;
  int line;
  std::string target;
  bool angled;
};

std::vector<include_line> includes_under(const fs::path& folder) {
  const std::regex include_form(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<include_line> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".in")) continue;
    std::ifstream in(entry.path());
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      std::smatch m;
      if (std::regex_search(line, m, include_form)) out.push_back({entry.path(), number, m[2], m[1] == "<"});
    }
  }
  return out;
}

std::string where(const include_line& i) {
  return fs::relative(i.file, host_dir).string() + ":" + std::to_string(i.line) + ": " + i.target;
}

// Headers of GTK, GDK and WebKit (with its JavaScript engine and libsoup, which its API hands out).
bool is_toolkit_header(const std::string& target) {
  for (const char* prefix : {"gtk/", "gdk/", "webkit2/", "webkit/", "jsc/", "JavaScriptCore/", "libsoup/"})
    if (target.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(IncludeRule, the_readme_names_every_shell_folder) {
  const auto rule = folder_rule(host_dir / "shell" / "README.md");
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(host_dir / "shell"))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  std::set<std::string> listed;
  for (const auto& [folder, uses] : rule) {
    listed.insert(folder);
    for (const auto& used : uses) EXPECT_TRUE(folders.count(used)) << folder << " uses an unknown folder " << used;
  }
  EXPECT_EQ(listed, folders);
  EXPECT_TRUE(rule.at("bridge").empty());
}

TEST(IncludeRule, each_shell_folder_includes_only_the_folders_it_may_use) {
  const auto rule = folder_rule(host_dir / "shell" / "README.md");
  ASSERT_FALSE(rule.empty());
  std::size_t seen = 0;
  for (const auto& [folder, uses] : rule) {
    for (const auto& i : includes_under(host_dir / "shell" / folder)) {
      ++seen;
      if (i.angled) {
        if (folder != "gtk") {
          EXPECT_FALSE(is_toolkit_header(i.target)) << where(i) << ": only gtk/ sees GTK and WebKit";
        }
        continue;
      }
      const auto slash = i.target.find('/');
      if (slash == std::string::npos) {
        // A bare name is a header of the same folder.
        EXPECT_TRUE(fs::exists(i.file.parent_path() / i.target)) << where(i) << ": not a header of " << folder << "/";
        continue;
      }
      const std::string used = i.target.substr(0, slash);
      EXPECT_TRUE(used == folder || uses.count(used)) << where(i) << ": " << folder << "/ may not use " << used << "/";
    }
  }
  EXPECT_GT(seen, 100u);  // the sources were found
}

TEST(IncludeRule, the_application_code_sees_no_toolkit) {
  const auto rule = folder_rule(host_dir / "shell" / "README.md");
  std::size_t seen = 0;
  for (const auto& i : includes_under(host_dir / "src")) {
    ++seen;
    if (i.angled) {
      EXPECT_FALSE(is_toolkit_header(i.target)) << where(i) << ": only shell/gtk sees GTK and WebKit";
      continue;
    }
    const auto slash = i.target.find('/');
    if (slash == std::string::npos) {
      EXPECT_TRUE(fs::exists(i.file.parent_path() / i.target)) << where(i) << ": not a header of src/";
      continue;
    }
    const std::string used = i.target.substr(0, slash);
    EXPECT_TRUE(rule.count(used)) << where(i) << ": not a shell folder";
    EXPECT_NE(used, "gtk") << where(i) << ": the application's code reaches the shell through desktop/";
  }
  EXPECT_GT(seen, 50u);
}
