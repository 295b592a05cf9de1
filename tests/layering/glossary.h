// The glossary (docs/GLOSSARY.md) and the file names, checked against the game's components: each
// check returns what has drifted, one line each, so a failure says what to fix.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zb::test {

// A game component as the build knows it: its scene name, its header and that header's first line
// (without the comment marker), and the fields a scene can set on it.
struct ComponentFacts {
  std::string name;
  std::string header;     // relative to the repository, e.g. "levelplay/arabacarpma.h"
  std::string firstLine;  // "" when no header was found
  std::vector<std::string> fields;
};

// An entry of the glossary: a "### `name`" heading, its first line of text, and the names of its
// "- `field`: ..." lines ("- `a`, `b`: ..." names two, "- `star1`..`star17`: ..." a numbered run).
struct GlossaryEntry {
  std::string name;
  std::string text;
  std::vector<std::string> fields;
  int line = 0;  // of the heading
};

std::vector<GlossaryEntry> parseGlossary(const std::string& markdown);

// What the glossary gets wrong about `components`: a missing entry (with the entry to add), a
// text that is not the header's first line, a field missing or left over, an entry for a
// component that does not exist.
std::vector<std::string> glossaryProblems(const std::vector<ComponentFacts>& components,
                                          const std::vector<GlossaryEntry>& glossary);

// Source files of the game folders by path ("levelplay/arabacarpma.h"), with their text.
using GameSources = std::map<std::string, std::string>;

// What breaks the naming of the game's files: a file pair holds at most one component and is
// named after it (a qualified name "ns::x" as "ns.x"); a file holding none is lower snake_case.
std::vector<std::string> fileNameProblems(const GameSources& sources);

// The header a component's name is filed under: "arabacarpma" -> "arabacarpma.h",
// "image_home::anasayfa" -> "image_home.anasayfa.h".
std::string headerFileName(const std::string& componentName);

}  // namespace zb::test
