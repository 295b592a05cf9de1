/*
 * Parses the glossary's Markdown into entries and reports, as text, where they or the source file
 * names disagree with the game's components. parseGlossary() feeds glossaryProblems(), which
 * compares in both directions, from components to entries and back. fileNameProblems() works apart
 * from them on the source text alone, finding components by their ZB_COMPONENT macros, and takes
 * the expected name from headerFileName(). An empty result means no disagreement. Nothing is kept
 * between calls but the constant regular expressions.
 */
#include "tests/layering/glossary.h"

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

namespace zb::test {

namespace {

std::string fileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stem(const std::string& path) {
  std::string name = fileName(path);
  // Cuts at the last dot only, so "image_home.anasayfa.h" gives "image_home.anasayfa".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string joinedFields(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& f : fields) out += "- `" + f + "`: \n";
  return out;
}

// The field names before a field line's colon: "`a`, `b`" is two, and a numbered run
// "`star1`..`star17`" stands for every number between.
std::vector<std::string> fieldNames(const std::string& line) {
  static const std::regex kRun(R"(`([A-Za-z_]+)(\d+)`\s*\.\.\s*`([A-Za-z_]+)(\d+)`)");
  static const std::regex kName(R"(`([^`]+)`)");
  std::string head = line.substr(0, line.find(":"));
  std::vector<std::string> out;
  std::smatch run;
  // Both ends must share the same prefix: `star1`..`star3` gives star1, star2 and star3. A run
  // whose last number is below its first adds nothing, and the limit of 1000 names keeps a
  // mistyped number from filling memory.
  if (std::regex_search(head, run, kRun) && run[1] == run[3]) {
    for (int n = std::stoi(run[2]), last = std::stoi(run[4]); n <= last && n - std::stoi(run[2]) < 1000; ++n)
      out.push_back(run[1].str() + std::to_string(n));
    // The run is cut out so that its two ends are not added a second time by the plain name search
    // below. One run is expanded per line, and the other names follow it.
    head = run.prefix().str() + run.suffix().str();
  }
  for (std::sregex_iterator m(head.begin(), head.end(), kName), end; m != end; ++m) out.push_back((*m)[1]);
  return out;
}

}  // namespace

std::string headerFileName(const std::string& componentName) {
  // A namespace's "::" is written "." in a file name.
  std::string out;
  for (size_t i = 0; i < componentName.size(); ++i) {
    if (componentName.compare(i, 2, "::") == 0) {
      out += '.';
      ++i;
    } else {
      out += componentName[i];
    }
  }
  out += ".h";
  return out;
}

std::vector<GlossaryEntry> parseGlossary(const std::string& markdown) {
  static const std::regex kHeading(R"(^###\s+`([^`]+)`\s*$)");
  static const std::regex kField(R"(^\s*[-*]\s+`.*`\s*:)");
  std::vector<GlossaryEntry> out;
  std::istringstream in(markdown);
  std::string line;
  int number = 0;
  // True from an entry's heading until its text line is found. Blank lines in between are passed
  // over.
  bool wantText = false;
  while (std::getline(in, line)) {
    ++number;
    std::smatch m;
    if (std::regex_match(line, m, kHeading)) {
      out.push_back({m[1], "", {}, number});
      wantText = true;
    } else if (line.rfind("#", 0) == 0) {
      // Another heading ends the wait, so a line from the next section is not taken as the text of
      // an entry that has none.
      wantText = false;
    } else if (!out.empty() && wantText && !line.empty()) {
      // The first line that is not blank becomes the text whatever it looks like, so a field list
      // must come after the text or its first line is lost as a field.
      out.back().text = line;
      wantText = false;
    } else if (!out.empty() && std::regex_search(line, m, kField)) {
      for (const std::string& f : fieldNames(line)) out.back().fields.push_back(f);
    }
  }
  return out;
}

std::vector<std::string> glossaryProblems(const std::vector<ComponentFacts>& components,
                                          const std::vector<GlossaryEntry>& glossary) {
  std::vector<std::string> problems;
  std::map<std::string, const GlossaryEntry*> entries;
  for (const GlossaryEntry& e : glossary) {
    // The first entry of a name is the one compared below; a later one is only reported. The
    // pointers refer into `glossary`, which stays unchanged throughout.
    if (!entries.emplace(e.name, &e).second)
      problems.push_back("line " + std::to_string(e.line) + ": `" + e.name + "` has a second entry");
  }
  std::set<std::string> known;
  for (const ComponentFacts& c : components) {
    known.insert(c.name);
    auto it = entries.find(c.name);
    if (it == entries.end()) {
      problems.push_back("no entry for `" + c.name + "`; add:\n### `" + c.name + "`\n" + c.firstLine + "\n\n" +
                         joinedFields(c.fields));
      // The message already lists every field of the component, so there is nothing left to
      // compare.
      continue;
    }
    const GlossaryEntry& e = *it->second;
    std::string at = "line " + std::to_string(e.line) + ": `" + c.name + "`";
    if (c.firstLine.empty())
      problems.push_back(at + ": no header " + c.header + " with a first line");
    else if (e.text != c.firstLine)
      problems.push_back(at + " says \"" + e.text + "\" but " + c.header + " begins \"" + c.firstLine + "\"");
    for (const std::string& f : c.fields)
      if (std::find(e.fields.begin(), e.fields.end(), f) == e.fields.end())
        problems.push_back(at + ": field `" + f + "` is not listed");
    for (const std::string& f : e.fields)
      if (std::find(c.fields.begin(), c.fields.end(), f) == c.fields.end())
        problems.push_back(at + ": lists `" + f + "`, which the component does not have");
  }
  for (const GlossaryEntry& e : glossary)
    if (!known.count(e.name))
      problems.push_back("line " + std::to_string(e.line) + ": `" + e.name + "` is no component of the game");
  return problems;
}

std::vector<std::string> fileNameProblems(const GameSources& sources) {
  static const std::regex kComponent(R"re(ZB_COMPONENT(_NAMED)?\(\s*(\w+)\s*(,\s*"([^"]+)")?\s*\))re");
  static const std::regex kSnake(R"(^[a-z0-9]+(_[a-z0-9]+)*$)");
  std::vector<std::string> problems;
  for (const auto& [path, text] : sources) {
    bool header = path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0;
    if (!header && (path.size() < 4 || path.compare(path.size() - 4, 4, ".cpp") != 0)) continue;
    std::vector<std::string> names;
    // The quoted name wins over the class name: ZB_COMPONENT_NAMED(anasayfa,
    // "image_home::anasayfa") counts as image_home::anasayfa.
    for (std::sregex_iterator m(text.begin(), text.end(), kComponent), end; m != end; ++m)
      names.push_back((*m)[4].matched ? (*m)[4].str() : (*m)[2].str());
    std::string base = stem(path);
    if (names.size() > 1) {
      std::string all;
      for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
      problems.push_back(path + ": holds " + std::to_string(names.size()) + " components (" + all + ")");
    } else if (names.size() == 1) {
      // The expected name ends in ".h", so a .cpp file that contains the macro is reported too:
      // components belong in headers.
      if (fileName(path) != headerFileName(names[0]))
        problems.push_back(path + ": holds `" + names[0] + "`, so is named " + headerFileName(names[0]));
    } else if (header) {
      // A source without a component of its own is snake_case unless it is a component's pair.
      if (!std::regex_match(base, kSnake))
        problems.push_back(path + ": holds no component, so is named in lower snake_case");
    } else {
      // The pair is the header of the same path, so GameManager.cpp may keep its capitals only
      // while GameManager.h beside it holds a component.
      std::string pairHeader = path.substr(0, path.size() - 4) + ".h";
      auto it = sources.find(pairHeader);
      bool pairHolds = it != sources.end() && std::regex_search(it->second, kComponent);
      if (!pairHolds && !std::regex_match(base, kSnake))
        problems.push_back(path + ": holds no component, so is named in lower snake_case");
    }
  }
  return problems;
}

}  // namespace zb::test
