#include "project.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "names.h"

namespace qvr::lang {

namespace fs = std::filesystem;

namespace {

bool has_extension(const std::string& path, const char* extension) {
  std::string e = fs::path(path).extension().string();
  return same_name(e, extension);
}

bool is_item_file(const std::string& path) {
  return has_extension(path, ".rbbas") || has_extension(path, ".rbfrm");
}

bool read_text(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::string trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(start, end - start + 1));
}

// %20 and the like, for a path the project file wrote escaped.
std::string unescaped(const std::string& path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() &&
        std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(trimmed(part));
  return parts;
}

// An item file to read, and where the project names it (for a file that cannot be read).
struct ItemSource {
  fs::path path;
  Location listed_at;  // line 0: not listed by a project file
  std::string shown;   // the name messages give the file
  std::string listed;  // the path as the project file gives it
  // The IDE's identifiers: the item's own, and that of the folder or module holding it.
  std::string id;
  std::string container;
};

class ProjectReader {
 public:
  ProjectReader(SourceMap& files, Diagnostics& diagnostics, Project& out)
      : files_(files), diagnostics_(diagnostics), out_(out) {}

  void read(const std::string& path) {
    bool listed = false;
    std::string project = fs::is_directory(path) ? project_file_in(path) : std::string();
    if (fs::is_directory(path) && project.empty()) {
      folder(path);
    } else if (!project.empty() || has_extension(path, ".rbvcp")) {
      if (!project_file(project.empty() ? path : project)) return;
      listed = true;
    } else {
      start_ = {files_.add(path, 0), 1};
      items_.push_back({path, {}, path, {}, {}, {}});
    }
    std::vector<std::unique_ptr<TagFile>> tags;
    std::vector<const ItemSource*> tagged;  // the item each of `tags` was read from
    for (const ItemSource& item : items_) {
      std::string text;
      if (!read_text(item.path, text)) {
        diagnostics_.error(item.listed_at.line ? item.listed_at : start_,
                           (item.listed.empty() ? item.shown : item.listed) + " cannot be read");
        continue;
      }
      int first = files_.add(item.shown, count_lines(text));
      tags.push_back(std::make_unique<TagFile>(std::move(text), first, diagnostics_));
      tagged.push_back(&item);
    }
    // Without a project file, the App's base class tells a console project from a desktop one.
    if (!listed) {
      out_.target = Target::desktop;
      for (const auto& t : tags)
        if (same_name(item_base_class(*t), "ConsoleApplication")) out_.target = Target::console;
    }
    TokenizeOptions code;
    code.target = out_.target;
    code.rb_version = out_.rb_version;
    std::vector<std::pair<size_t, size_t>> made;  // the classes each item made, [first, end)
    for (const auto& t : tags) {
      size_t first = out_.code.program.classes.size();
      read_item(*t, code, out_.code, diagnostics_);
      made.emplace_back(first, out_.code.program.classes.size());
    }
    place_in_modules(tagged, made);
    find_app();
  }

 private:
  // A class or interface listed with a module as its container is the module's.
  void place_in_modules(const std::vector<const ItemSource*>& items,
                        const std::vector<std::pair<size_t, size_t>>& made) {
    std::vector<ast::Class>& classes = out_.code.program.classes;
    std::map<std::string, std::string> modules;  // a module item's identifier, its name
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t c = made[i].first; c < made[i].second; ++c)
        if (classes[c].kind == ast::ClassKind::module && !items[i]->id.empty())
          modules[fold(items[i]->id)] = classes[c].name;
    for (size_t i = 0; i < items.size(); ++i) {
      auto module = modules.find(fold(items[i]->container));
      if (module == modules.end()) continue;
      for (size_t c = made[i].first; c < made[i].second; ++c)
        if (classes[c].kind != ast::ClassKind::module && !classes[c].implicit_instance &&
            classes[c].module.empty())
          classes[c].place_in(module->second);
    }
  }

  // The one project file at the top of a folder, which then says what the folder holds; ""
  // when there is none or more than one.
  static std::string project_file_in(const std::string& folder) {
    std::string found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file() || !has_extension(it->path().string(), ".rbvcp")) continue;
      if (!found.empty()) return {};
      found = it->path().string();
    }
    return found;
  }

  void folder(const std::string& path) {
    start_ = {files_.add(path, 0), 1};
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file() && is_item_file(it->path().string())) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    if (found.empty()) diagnostics_.error(start_, "the folder holds no .rbbas or .rbfrm item");
    for (const fs::path& p : found) items_.push_back({p, {}, p.string(), {}, {}, {}});
  }

  // Key=Value lines: Type, the items (Kind=Name;Path;ID;Container;Flag) and the settings.
  bool project_file(const std::string& path) {
    std::string text;
    if (!read_text(path, text)) {
      start_ = {files_.add(path, 0), 1};
      diagnostics_.error(start_, "the project cannot be read");
      return false;
    }
    int first = files_.add(path, count_lines(text));
    start_ = {first, 1};
    fs::path folder = fs::path(path).parent_path();
    // Lines end with CR, LF or both, as the IDE of each system wrote them; a byte order mark
    // before the first is no part of the text.
    std::string unified;
    for (size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      unified += text[i] == '\r' ? '\n' : text[i];
    }
    std::istringstream lines(unified);
    std::string line;
    bool typed = false;
    for (int number = first; std::getline(lines, line); ++number) {
      line = trimmed(line);
      if (line.empty()) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) {
        diagnostics_.error({number, 1}, "expected Key=Value in the project, found '" + line + "'");
        continue;
      }
      std::string key = line.substr(0, eq);
      std::string value = line.substr(eq + 1);
      Location at{number, static_cast<int>(eq) + 2};
      if (same_name(key, "Type")) {
        typed = true;
        if (same_name(value, "Console"))
          out_.target = Target::console;
        else if (same_name(value, "Desktop"))
          out_.target = Target::desktop;
        else
          diagnostics_.error(at, "a project of Type=" + value +
                                     " cannot run here: only Console and Desktop projects can");
      } else if (same_name(key, "RBProjectVersion")) {
        // 2011.041 was saved by REALbasic 2011 Release 4.1, whose RBVersion is 2011.04.
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        if (!value.empty() && *end == '\0' && v >= 1 && v < 10000)
          out_.rb_version = std::floor(v * 100 + 1e-6) / 100;
      } else if (same_name(key, "DefaultWindow")) {
        out_.default_window = value;
        default_window_at_ = at;
      } else if (same_name(key, "Class") || same_name(key, "Module") ||
                 same_name(key, "Interface") || same_name(key, "Window")) {
        // Name;Path;ID;Container;Flag, the path relative to the project with / or \.
        size_t after_name = value.find(';');
        std::string item_path = after_name == std::string::npos ? "" : value.substr(after_name + 1);
        item_path = item_path.substr(0, item_path.find(';'));
        std::replace(item_path.begin(), item_path.end(), '\\', '/');
        if (item_path.empty()) {
          diagnostics_.error(at, key + "=" + value + " names no file");
          continue;
        }
        fs::path full = folder / item_path;
        if (!fs::exists(full) && item_path.find('%') != std::string::npos)
          full = folder / unescaped(item_path);
        std::vector<std::string> fields = split(value, ';');
        items_.push_back({full, at, full.string(), item_path, fields.size() > 2 ? fields[2] : "",
                          fields.size() > 3 ? fields[3] : ""});
      }
      // Folders, menus, build steps, the version and the other settings change nothing in
      // what runs; they are read and left.
    }
    if (!typed) out_.target = Target::desktop;
    if (out_.target == Target::console) out_.default_window.clear();
    return true;
  }

  // The application: the class that inherits ConsoleApplication (a console project) or
  // Application (a desktop project).
  void find_app() {
    bool console = out_.target == Target::console;
    const char* wanted = console ? "ConsoleApplication" : "Application";
    for (const ast::Class& c : out_.code.program.classes) {
      if (same_name(c.base.name, "ConsoleApplication") || same_name(c.base.name, "Application")) {
        if (!same_name(c.base.name, wanted)) {
          diagnostics_.error(c.base.at, std::string("the App of a ") +
                                            (console ? "console" : "desktop") +
                                            " project inherits " + wanted);
          continue;
        }
        if (!out_.app_class.empty()) {
          diagnostics_.error(
              c.at, "a second application class: " + out_.app_class + " is the project's App");
          continue;
        }
        out_.app_class = c.name;
      }
    }
    if (out_.app_class.empty())
      diagnostics_.error(start_,
                         std::string("the project has no App: a class that inherits ") + wanted);
    if (!out_.default_window.empty()) {
      bool found = false;
      for (const WindowForm& w : out_.code.windows)
        found = found || same_name(w.class_name, out_.default_window);
      if (!found)
        diagnostics_.error(default_window_at_, "DefaultWindow " + out_.default_window +
                                                   " is not a window of the project");
    }
  }

  SourceMap& files_;
  Diagnostics& diagnostics_;
  Project& out_;
  Location start_{1, 1};  // where faults of the project as a whole are reported
  Location default_window_at_{1, 1};
  std::vector<ItemSource> items_;
};

}  // namespace

bool is_project_path(const std::string& path) {
  return has_extension(path, ".rbvcp") || is_item_file(path) || fs::is_directory(path);
}

void read_project(const std::string& path, SourceMap& files, Diagnostics& diagnostics,
                  Project& out) {
  ProjectReader(files, diagnostics, out).read(path);
}

}  // namespace qvr::lang
