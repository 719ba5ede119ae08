#include "editor/level_model.h"

#include <algorithm>
#include <sstream>

namespace game {

namespace {

constexpr const char* kDirections[] = {"right", "up", "left", "down"};
constexpr const char* kHeaderKeys[] = {"world", "level", "title", "floating", "rotation", "art", "ambience"};

std::string withoutComment(std::string_view line) {
  const size_t hash = line.find('#');
  return trimmed(hash == std::string_view::npos ? line : line.substr(0, hash));
}

std::string firstWords(const std::string& line, int n) {
  std::istringstream in(line);
  std::string out;
  for (std::string w; n-- > 0 && in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The value a header entry is written with; "" when the entry is left out.
std::string headerValue(const LevelHeader& h, const std::string& key) {
  if (key == "world") return std::to_string(h.world);
  if (key == "level") return std::to_string(h.level);
  if (key == "title") return h.title;
  if (key == "floating") return h.floating ? "yes" : "no";
  if (key == "rotation") return h.rotation ? "yes" : "no";
  if (key == "art") return h.artScene < 0 ? "" : std::to_string(h.artScene);
  if (key == "ambience") return h.ambience;
  return "";
}

std::string liftText(int lift, const std::vector<int>& switches) {
  std::string t = "lift " + std::to_string(lift) + " switches";
  for (int s : switches) t += " " + std::to_string(s);
  return t;
}
std::string windText(int brick, char group, int turns) {
  return "wind " + std::to_string(brick) + " group " + std::string(1, group) + " dir " + kDirections[turns & 3];
}
std::string windGroupText(int group, bool on) { return std::string("windgroup ") + (group ? "B" : "A") + (on ? " on" : " off"); }
std::string teleportText(int t, int d) { return "teleporter " + std::to_string(t) + " to " + std::to_string(d); }
std::string stepText(int step, const std::string& hint, int star) {
  std::string t = "step " + std::to_string(step) + " hint " + hint;
  if (star > 0) t += " star " + std::to_string(star);
  return t;
}

// A link line as the model writes it (so that a line that says the same in other words, or
// with other spacing, counts as unchanged), or "" when it is not a well-formed link.
std::string canonicalLink(const std::string& line) {
  const LevelParse p = parseLevel("grid\n.\nlinks\n" + line + "\n", "");
  const LevelFile& lv = p.level;
  const std::string key = firstWords(line, 1);
  if (key == "lift" && lv.lifts.size() == 1) return liftText(lv.lifts[0].lift, lv.lifts[0].switches);
  if (key == "wind" && lv.winds.size() == 1) return windText(lv.winds[0].brick, lv.winds[0].group, lv.winds[0].turns);
  if (key == "windgroup" && firstWords(line, 2) == "windgroup A") return windGroupText(0, lv.windAOn);
  if (key == "windgroup" && firstWords(line, 2) == "windgroup B") return windGroupText(1, lv.windBOn);
  if (key == "teleporter" && lv.teleports.size() == 1) return teleportText(lv.teleports[0].teleporter, lv.teleports[0].destination);
  if (key == "step" && lv.steps.size() == 1 && !lv.steps[0].hint.empty())
    return stepText(lv.steps[0].step, lv.steps[0].hint, lv.steps[0].star);
  return "";
}

const LegendEntry* entryAt(const LevelState& s, CellRef c) {
  if (c.section < 0 || c.section >= static_cast<int>(s.sections.size())) return nullptr;
  const auto& rows = s.sections[static_cast<size_t>(c.section)];
  if (c.row < 0 || c.row >= static_cast<int>(rows.size())) return nullptr;
  const std::string& row = rows[static_cast<size_t>(c.row)];
  if (c.column < 0 || c.column >= static_cast<int>(row.size())) return nullptr;
  return legendEntry(row[static_cast<size_t>(c.column)]);
}

bool isKind(const LevelState& s, CellRef c, Cell kind) {
  const LegendEntry* e = entryAt(s, c);
  return e && e->cell == kind;
}

// Numbers of the elements in reading order (sections in order, rows top to bottom, each left to
// right), per kind, as the level file's links name them; tutorial steps are their digits.
struct Numbering {
  std::map<CellRef, int> number;
  std::map<std::pair<Cell, int>, CellRef> cell;
  explicit Numbering(const LevelState& s) {
    std::map<Cell, int> counts;
    for (size_t sec = 0; sec < s.sections.size(); ++sec)
      for (size_t r = 0; r < s.sections[sec].size(); ++r)
        for (size_t c = 0; c < s.sections[sec][r].size(); ++c) {
          const char ch = s.sections[sec][r][c];
          const LegendEntry* e = legendEntry(ch);
          if (!e || e->cell == Cell::Empty || e->cell == Cell::Brick || e->cell == Cell::Ice || e->cell == Cell::Jelly) continue;
          const int n = e->cell == Cell::TutorStep ? ch - '0' : ++counts[e->cell];
          const CellRef at{static_cast<int>(sec), static_cast<int>(c), static_cast<int>(r)};
          number[at] = n;
          cell.emplace(std::make_pair(e->cell, n), at);  // the first of a number wins, as in the builder
        }
  }
  int of(CellRef c) const {
    auto it = number.find(c);
    return it == number.end() ? 0 : it->second;
  }
  std::optional<CellRef> find(Cell kind, int n) const {
    auto it = cell.find({kind, n});
    if (it == cell.end()) return std::nullopt;
    return it->second;
  }
};

struct Link {
  std::string key, text;
  std::optional<CellRef> element;
  int sourceLine = -1;  // the opened file's line that held it
};

// The links the state needs, in the order new ones are written.
std::vector<Link> linksOf(const LevelState& s) {
  const Numbering num(s);
  std::vector<Link> lifts, winds, groups, teleports, steps;
  for (const auto& [at, set] : s.settings) {
    const LegendEntry* e = entryAt(s, at);
    if (!e) continue;
    const int n = num.of(at);
    const std::string id = std::to_string(n);
    if (e->cell == Cell::Lift && (!set.switches.empty() || set.written)) {
      std::vector<int> sw;
      for (const CellRef& c : set.switches)
        if (const int k = num.of(c); k > 0 && isKind(s, c, Cell::LiftSwitch)) sw.push_back(k);
      std::sort(sw.begin(), sw.end());
      lifts.push_back({"lift " + id, liftText(n, sw), at, set.sourceLine});
    } else if (e->cell == Cell::WindBrick && (set.windGroup != 'A' || set.windTurns != 0 || set.written)) {
      winds.push_back({"wind " + id, windText(n, set.windGroup, set.windTurns), at, set.sourceLine});
    } else if (e->cell == Cell::Teleporter && set.destination && isKind(s, *set.destination, Cell::Destination)) {
      teleports.push_back({"teleporter " + id, teleportText(n, num.of(*set.destination)), at, set.sourceLine});
    } else if (e->cell == Cell::TutorStep && !set.hint.empty() && num.find(Cell::TutorStep, n) == at) {
      const int star = set.star && isKind(s, *set.star, Cell::Star) ? num.of(*set.star) : 0;
      steps.push_back({"step " + id, stepText(n, set.hint, star), at, set.sourceLine});
    }
  }
  for (int g = 0; g < 2; ++g)
    if (s.windWritten[g] || s.windOn[g] != (g == 0))
      groups.push_back({std::string("windgroup ") + (g ? "B" : "A"), windGroupText(g, s.windOn[g]), std::nullopt, -1});
  // Settings are kept by cell, so put each kind back in number order.
  auto byNumber = [&](std::vector<Link>& v) {
    std::sort(v.begin(), v.end(), [&](const Link& a, const Link& b) { return num.of(*a.element) < num.of(*b.element); });
  };
  byNumber(lifts);
  byNumber(winds);
  byNumber(teleports);
  byNumber(steps);
  std::vector<Link> all;
  for (auto* v : {&lifts, &winds, &groups, &teleports, &steps}) all.insert(all.end(), v->begin(), v->end());
  return all;
}

// Rows of a section as the model holds them: blank rows at the end dropped, every row as wide
// as the widest, spaces and tabs as '.'.
std::vector<std::string> normalRows(std::vector<std::string> rows) {
  while (!rows.empty() && trimmed(rows.back()).empty()) rows.pop_back();
  size_t width = 0;
  for (std::string& r : rows) {
    if (!r.empty() && r.back() == '\r') r.pop_back();
    width = std::max(width, r.size());
  }
  for (std::string& r : rows) {
    r.resize(width, '.');
    std::replace(r.begin(), r.end(), ' ', '.');
    std::replace(r.begin(), r.end(), '\t', '.');
    // A carriage return inside a row is a character the legend has not, as '?' is; kept as it
    // is, it would end the row's line once a move puts it last, and the cell would be lost.
    std::replace(r.begin(), r.end(), '\r', '?');
  }
  return rows;
}

}  // namespace

char symbolOf(Cell cell) {
  for (const LegendEntry& e : legend())
    if (e.cell == cell) return e.symbol;
  return '.';
}

bool LevelState::operator==(const LevelState& o) const {
  return header == o.header && sections == o.sections && settings == o.settings && windOn[0] == o.windOn[0] &&
         windOn[1] == o.windOn[1] && windWritten[0] == o.windWritten[0] && windWritten[1] == o.windWritten[1];
}

LevelModel::LevelModel() {
  state_.sections.push_back({
      "........",
      "........",
      "........",
      "........",
      "........",
      "........",
      "........",
      ".@....O.",
      "########",
  });
  opened_ = state_;
}

LevelModel LevelModel::fromText(std::string_view text) {
  LevelModel m;
  m.state_ = LevelState{};
  m.openedText_ = std::string(text);
  m.openedFromText_ = true;
  std::string_view body = text;
  m.finalNewline_ = !body.empty() && body.back() == '\n';
  if (m.finalNewline_) body.remove_suffix(1);

  // Read the lines by the same rules as the level parser: the header until "grid", rows until
  // "section" or "links", then links; "#" comments outside the grid.
  using Kind = SourceLine::Kind;
  enum { Header, Grid, Links } part = Header;
  std::vector<std::vector<std::string>> rawRows;
  for (size_t start = 0; start <= body.size();) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    SourceLine line;
    line.raw = std::string(body.substr(start, end - start));
    start = end + 1;
    const std::string word = trimmed(line.raw);
    const std::string clean = withoutComment(line.raw);
    if (part == Grid && word == "links") {
      part = Links;
      line.kind = Kind::Links;
    } else if (part == Grid && word == "section") {
      line.kind = Kind::Section;
      line.section = static_cast<int>(rawRows.size());
      rawRows.emplace_back();
    } else if (part == Grid) {
      line.kind = Kind::Row;
      line.section = static_cast<int>(rawRows.size()) - 1;
      rawRows.back().push_back(line.raw);
    } else if (clean == "grid" && part == Header) {
      part = Grid;
      line.kind = Kind::Grid;
      line.section = 0;
      rawRows.emplace_back();
    } else if (part == Header && !clean.empty()) {
      const std::string key = firstWords(clean, 1);
      if (std::find(std::begin(kHeaderKeys), std::end(kHeaderKeys), key) != std::end(kHeaderKeys)) {
        line.kind = Kind::Header;
        line.key = key;
      }
    } else if (part == Links && !clean.empty()) {
      line.canonical = canonicalLink(clean);
      if (!line.canonical.empty()) {
        line.kind = Kind::Link;
        line.key = firstWords(line.canonical, 2);
      }
    }
    m.source_.push_back(std::move(line));
    if (end == body.size()) break;
  }
  for (auto& rows : rawRows) m.state_.sections.push_back(normalRows(rows));
  if (m.state_.sections.empty()) m.state_.sections.push_back({});
  m.sourceGrid_ = m.state_.sections;

  // The header and the links as the checker reads them; links become settings of their cells.
  const LevelParse parse = parseLevel(text, "");
  const LevelFile& lv = parse.level;
  // The line of each link, by key; a key written twice is the later line's, as the parser reads it.
  std::map<std::string, int> lineOf;
  for (size_t k = 0; k < m.source_.size(); ++k)
    if (m.source_[k].kind == Kind::Link) lineOf[m.source_[k].key] = static_cast<int>(k);
  auto lineFor = [&](const std::string& key) {
    auto it = lineOf.find(key);
    return it == lineOf.end() ? -1 : it->second;
  };
  m.state_.header = {lv.world, lv.level, lv.title, lv.floating, lv.rotation, lv.artScene, lv.ambience};
  const Numbering num(m.state_);
  for (const LiftLink& l : lv.lifts)
    if (auto at = num.find(Cell::Lift, l.lift)) {
      ElementSettings& s = m.state_.settings[*at];
      s.written = true;
      s.sourceLine = lineFor("lift " + std::to_string(l.lift));
      for (int sw : l.switches)
        if (auto c = num.find(Cell::LiftSwitch, sw)) s.switches.push_back(*c);
    }
  for (const WindLink& w : lv.winds)
    if (auto at = num.find(Cell::WindBrick, w.brick)) {
      ElementSettings& s = m.state_.settings[*at];
      s.written = true;
      s.sourceLine = lineFor("wind " + std::to_string(w.brick));
      s.windGroup = w.group;
      s.windTurns = w.turns;
    }
  for (const TeleportLink& t : lv.teleports)
    if (auto at = num.find(Cell::Teleporter, t.teleporter)) {
      ElementSettings& s = m.state_.settings[*at];
      s.destination = num.find(Cell::Destination, t.destination);
      s.sourceLine = lineFor("teleporter " + std::to_string(t.teleporter));
    }
  for (const StepLink& st : lv.steps)
    if (auto at = num.find(Cell::TutorStep, st.step)) {
      ElementSettings& s = m.state_.settings[*at];
      s.hint = st.hint;
      s.star = st.star > 0 ? num.find(Cell::Star, st.star) : std::nullopt;
      s.sourceLine = lineFor("step " + std::to_string(st.step));
    }
  m.state_.windOn[0] = lv.windAOn;
  m.state_.windOn[1] = lv.windBOn;
  for (const SourceLine& l : m.source_)
    if (l.kind == Kind::Link && l.key.rfind("windgroup", 0) == 0) m.state_.windWritten[l.key.back() == 'B'] = true;
  m.opened_ = m.state_;
  return m;
}

std::string LevelModel::write(std::vector<LineOrigin>& origins) const {
  using Kind = SourceLine::Kind;
  std::vector<std::string> out;
  origins.clear();
  auto emit = [&](std::string line, LineOrigin o = {}) {
    out.push_back(std::move(line));
    origins.push_back(o);
  };
  const LevelHeader& h = state_.header;
  const LevelHeader& was = opened_.header;

  // Header: a line whose entry kept its value stays as written; a changed one is rewritten
  // with its comment; entries that differ from the default and have no line are added.
  size_t i = 0;
  std::vector<std::string> written;
  for (; i < source_.size() && source_[i].kind != Kind::Grid; ++i) {
    const SourceLine& l = source_[i];
    if (l.kind != Kind::Header) {
      emit(l.raw);
      continue;
    }
    written.push_back(l.key);
    const std::string value = headerValue(h, l.key);
    if (value == headerValue(was, l.key)) {
      emit(l.raw);
    } else if (!value.empty()) {
      const size_t hash = l.raw.find('#');
      emit(l.key + " " + value + (hash == std::string::npos ? "" : "  " + l.raw.substr(hash)));
    }
  }
  const LevelHeader defaults;
  for (const char* key : kHeaderKeys)
    if (std::find(written.begin(), written.end(), key) == written.end() && headerValue(h, key) != headerValue(defaults, key) &&
        !headerValue(h, key).empty())
      emit(std::string(key) + " " + headerValue(h, key));

  // Grid: a section whose cells did not change keeps its rows as written.
  emit(i < source_.size() ? source_[i++].raw : "grid");
  std::vector<std::vector<std::string>> rawRows(state_.sections.size());
  std::vector<std::string> sectionLine(state_.sections.size(), "section");
  for (; i < source_.size() && source_[i].kind != Kind::Links; ++i) {
    const SourceLine& l = source_[i];
    if (l.section < 0 || l.section >= static_cast<int>(state_.sections.size())) continue;
    if (l.kind == Kind::Section) sectionLine[static_cast<size_t>(l.section)] = l.raw;
    else rawRows[static_cast<size_t>(l.section)].push_back(l.raw);
  }
  for (size_t s = 0; s < state_.sections.size(); ++s) {
    if (s > 0) emit(sectionLine[s], {static_cast<int>(s), -1, std::nullopt});
    const auto& rows = state_.sections[s];
    const bool same = s < sourceGrid_.size() && sourceGrid_[s] == rows;
    size_t r = 0;
    if (same) {
      for (; r < rawRows[s].size(); ++r) emit(rawRows[s][r], {static_cast<int>(s), r < rows.size() ? static_cast<int>(r) : -1, std::nullopt});
    } else {
      for (; r < rows.size(); ++r) emit(rows[r], {static_cast<int>(s), static_cast<int>(r), std::nullopt});
      // Blank lines that ended the section in the file (before "section" or "links") stay.
      size_t keep = rawRows[s].size();
      while (keep > 0 && trimmed(rawRows[s][keep - 1]).empty()) --keep;
      for (size_t k = keep; k < rawRows[s].size(); ++k) emit(rawRows[s][k]);
    }
  }

  // Links: comments and blank lines stay where they were, a link that still says the same
  // stays as written, a changed one is rewritten in its place, a link no longer needed goes,
  // and new links come at the end.
  const std::vector<Link> links = linksOf(state_);
  std::vector<bool> done(links.size(), false);
  // A link line belongs to the element it was read for, wherever that element now is and
  // whatever its number; the wind groups' lines go by their group.
  auto findLink = [&](size_t line, const std::string& key) {
    for (size_t k = 0; k < links.size(); ++k)
      if (links[k].element ? links[k].sourceLine == static_cast<int>(line) : links[k].key == key) return static_cast<int>(k);
    return -1;
  };
  const bool hadLinks = i < source_.size();
  if (hadLinks) emit(source_[i++].raw);
  for (; i < source_.size(); ++i) {
    const SourceLine& l = source_[i];
    if (l.kind != Kind::Link) {
      emit(l.raw);
      continue;
    }
    const int k = findLink(i, l.key);
    if (k < 0) continue;
    if (l.canonical == links[static_cast<size_t>(k)].text) emit(l.raw, {-1, -1, links[static_cast<size_t>(k)].element});
    else if (!done[static_cast<size_t>(k)]) emit(links[static_cast<size_t>(k)].text, {-1, -1, links[static_cast<size_t>(k)].element});
    done[static_cast<size_t>(k)] = true;
  }
  bool header = hadLinks;
  for (size_t k = 0; k < links.size(); ++k) {
    if (done[k]) continue;
    if (!header) emit("links");
    header = true;
    emit(links[k].text, {-1, -1, links[k].element});
  }

  std::string text;
  for (size_t k = 0; k < out.size(); ++k) text += (k ? "\n" : "") + out[k];
  if (finalNewline_) text += "\n";
  return text;
}

std::string LevelModel::text() const {
  if (openedFromText_ && state_ == opened_) return openedText_;
  std::vector<LineOrigin> origins;
  return write(origins);
}

std::vector<ModelProblem> LevelModel::problems() const {
  std::vector<LineOrigin> origins;
  std::string written = write(origins);
  if (openedFromText_ && state_ == opened_) {
    // The file as it was read: its lines map to cells as they were read.
    written = openedText_;
    origins.clear();
    std::vector<int> rowOf(sourceGrid_.size(), 0);
    for (const SourceLine& l : source_) {
      LineOrigin o;
      if (l.kind == SourceLine::Kind::Row) o = {l.section, rowOf[static_cast<size_t>(l.section)]++, std::nullopt};
      if (l.kind == SourceLine::Kind::Section) o = {l.section, -1, std::nullopt};
      origins.push_back(o);
    }
  }
  std::vector<ModelProblem> out;
  for (const LevelProblem& p : parseLevel(written, "level").problems) {
    ModelProblem m{std::nullopt, -1, p.message};
    if (p.line > 0 && p.line <= static_cast<int>(origins.size())) {
      const LineOrigin& o = origins[static_cast<size_t>(p.line - 1)];
      m.section = o.section;
      if (o.row >= 0 && p.column > 0) m.cell = CellRef{o.section, p.column - 1, o.row};
      else if (o.element) m.cell = o.element;
      if (m.cell) m.section = m.cell->section;
    }
    out.push_back(std::move(m));
  }
  return out;
}

int LevelModel::width(int section) const {
  if (section < 0 || section >= sectionCount()) return 0;
  const auto& rows = state_.sections[static_cast<size_t>(section)];
  return rows.empty() ? 0 : static_cast<int>(rows.front().size());
}

int LevelModel::height(int section) const {
  return section < 0 || section >= sectionCount() ? 0 : static_cast<int>(state_.sections[static_cast<size_t>(section)].size());
}

bool LevelModel::contains(CellRef c) const {
  return c.section >= 0 && c.section < sectionCount() && c.row >= 0 && c.row < height(c.section) && c.column >= 0 &&
         c.column < width(c.section);
}

char LevelModel::at(CellRef c) const {
  return contains(c) ? state_.sections[static_cast<size_t>(c.section)][static_cast<size_t>(c.row)][static_cast<size_t>(c.column)]
                     : '.';
}

ElementSettings LevelModel::settings(CellRef c) const {
  auto it = state_.settings.find(c);
  return it == state_.settings.end() ? ElementSettings{} : it->second;
}

// Drops what no longer fits the grid: settings of cells that are no longer of their kind, and
// links to cells that no longer hold what they linked to.
void LevelModel::prune(LevelState& s) const {
  for (auto it = s.settings.begin(); it != s.settings.end();) {
    const LegendEntry* e = entryAt(s, it->first);
    const bool keep = e && (e->cell == Cell::WindBrick || e->cell == Cell::Lift || e->cell == Cell::Teleporter ||
                            e->cell == Cell::TutorStep);
    if (!keep) {
      it = s.settings.erase(it);
      continue;
    }
    ElementSettings& set = it->second;
    if (set.destination && !isKind(s, *set.destination, Cell::Destination)) set.destination.reset();
    if (set.star && !isKind(s, *set.star, Cell::Star)) set.star.reset();
    std::erase_if(set.switches, [&](const CellRef& c) { return !isKind(s, c, Cell::LiftSwitch); });
    ++it;
  }
}

bool LevelModel::apply(LevelState next) {
  prune(next);
  if (next == state_) return false;
  if (group_ == 0 || !groupSaved_) {
    undo_.push_back(state_);
    groupSaved_ = group_ > 0;
  }
  redo_.clear();
  state_ = std::move(next);
  ++revision_;
  return true;
}

void LevelModel::beginGroup() {
  if (group_++ == 0) groupSaved_ = false;
}

void LevelModel::endGroup() {
  if (group_ > 0) --group_;
}

namespace {

// Moves the current state onto `to` and takes the last state of `from`: undo and redo are the
// same step between the two histories, in opposite directions.
bool stepHistory(std::vector<LevelState>& from, std::vector<LevelState>& to, LevelState& state) {
  if (from.empty()) return false;
  to.push_back(std::move(state));
  state = std::move(from.back());
  from.pop_back();
  return true;
}

}  // namespace

bool LevelModel::undo() {
  if (!stepHistory(undo_, redo_, state_)) return false;
  ++revision_;
  return true;
}

bool LevelModel::redo() {
  if (!stepHistory(redo_, undo_, state_)) return false;
  ++revision_;
  return true;
}

namespace {

char cellAt(const LevelState& s, CellRef c) {
  return s.sections[static_cast<size_t>(c.section)][static_cast<size_t>(c.row)][static_cast<size_t>(c.column)];
}

void put(LevelState& s, CellRef c, char symbol) {
  char& cell = s.sections[static_cast<size_t>(c.section)][static_cast<size_t>(c.row)][static_cast<size_t>(c.column)];
  if (cell != symbol) s.settings.erase(c);
  cell = symbol;
}

// A lift runs through its own row and the four above it.
void markSpan(LevelState& s, CellRef lift) {
  for (int up = 1; up <= 4 && lift.row - up >= 0; ++up) {
    char& cell = s.sections[static_cast<size_t>(lift.section)][static_cast<size_t>(lift.row - up)][static_cast<size_t>(lift.column)];
    if (cell != '.') break;
    cell = '|';
  }
}

}  // namespace

bool LevelModel::paint(CellRef c, char symbol) {
  if (!contains(c) || !legendEntry(symbol) || symbol == ' ') return false;
  LevelState next = state_;
  put(next, c, symbol);
  if (symbol == 'L') markSpan(next, c);
  return apply(std::move(next));
}

bool LevelModel::fillRect(CellRef a, CellRef b, char symbol) {
  if (a.section != b.section || !contains(a) || !contains(b) || !legendEntry(symbol) || symbol == ' ') return false;
  LevelState next = state_;
  for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r)
    for (int c = std::min(a.column, b.column); c <= std::max(a.column, b.column); ++c) put(next, {a.section, c, r}, symbol);
  return apply(std::move(next));
}

bool LevelModel::moveSelection(CellRef a, CellRef b, int dc, int dr) {
  if (a.section != b.section || !contains(a) || !contains(b)) return false;
  const int c0 = std::min(a.column, b.column), c1 = std::max(a.column, b.column);
  const int r0 = std::min(a.row, b.row), r1 = std::max(a.row, b.row);
  if (!contains({a.section, c0 + dc, r0 + dr}) || !contains({a.section, c1 + dc, r1 + dr})) return false;
  LevelState next = state_;
  auto inside = [&](const CellRef& c) {
    return c.section == a.section && c.column >= c0 && c.column <= c1 && c.row >= r0 && c.row <= r1;
  };
  auto moved = [&](CellRef c) { return inside(c) ? CellRef{c.section, c.column + dc, c.row + dr} : c; };
  // Lift the selection out, then set it down: cells under its new place are replaced.
  std::map<CellRef, char> cells;
  std::map<CellRef, ElementSettings> carried;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const CellRef at{a.section, c, r};
      cells[moved(at)] = cellAt(next, at);
      put(next, at, '.');
      if (auto it = state_.settings.find(at); it != state_.settings.end()) carried[moved(at)] = it->second;
    }
  for (const auto& [at, ch] : cells) put(next, at, ch);
  for (auto& [at, set] : carried) next.settings[at] = set;
  // Links into the selection follow it.
  for (auto& [at, set] : next.settings) {
    if (set.destination) set.destination = moved(*set.destination);
    if (set.star) set.star = moved(*set.star);
    for (CellRef& s : set.switches) s = moved(s);
  }
  return apply(std::move(next));
}

bool LevelModel::setWind(CellRef brick, char group, int turns) {
  if (!isKind(state_, brick, Cell::WindBrick) || (group != 'A' && group != 'B') || turns < 0 || turns > 3) return false;
  LevelState next = state_;
  ElementSettings& s = next.settings[brick];
  s.windGroup = group;
  s.windTurns = turns;
  return apply(std::move(next));
}

bool LevelModel::setWindGroupStart(char group, bool on) {
  if (group != 'A' && group != 'B') return false;
  LevelState next = state_;
  next.windOn[group == 'B'] = on;
  return apply(std::move(next));
}

bool LevelModel::setLiftSwitches(CellRef lift, std::vector<CellRef> switches) {
  if (!isKind(state_, lift, Cell::Lift)) return false;
  for (const CellRef& c : switches)
    if (!isKind(state_, c, Cell::LiftSwitch)) return false;
  std::sort(switches.begin(), switches.end());
  switches.erase(std::unique(switches.begin(), switches.end()), switches.end());
  LevelState next = state_;
  next.settings[lift].switches = std::move(switches);
  return apply(std::move(next));
}

bool LevelModel::setTeleporter(CellRef teleporter, CellRef destination) {
  if (!isKind(state_, teleporter, Cell::Teleporter) || !isKind(state_, destination, Cell::Destination)) return false;
  LevelState next = state_;
  next.settings[teleporter].destination = destination;
  return apply(std::move(next));
}

bool LevelModel::setStep(CellRef step, std::string hint, std::optional<CellRef> star) {
  if (!isKind(state_, step, Cell::TutorStep) || (star && !isKind(state_, *star, Cell::Star))) return false;
  // A hint is one word of the file's links line.
  if (std::any_of(hint.begin(), hint.end(), [](char c) { return c == ' ' || c == '\t' || c == '#' || c == '\n' || c == '\r'; }))
    return false;
  LevelState next = state_;
  ElementSettings& s = next.settings[step];
  s.hint = std::move(hint);
  s.star = star;
  return apply(std::move(next));
}

bool LevelModel::setHeader(const LevelHeader& header) {
  // Values are single header lines: no line breaks and no comment mark inside them.
  for (const std::string* v : {&header.title, &header.ambience})
    if (v->find_first_of("\n\r#") != std::string::npos || trimmed(*v) != *v) return false;
  if (header.world < 1 || header.world > 6 || header.level < 1 || header.level > 15) return false;
  if (header.artScene != -1 && (header.artScene < 94 || header.artScene > 98)) return false;
  LevelState next = state_;
  next.header = header;
  return apply(std::move(next));
}

bool LevelModel::addSection(int width, int height) {
  if (width < 1 || height < 1 || width > 64 || height > 64) return false;
  LevelState next = state_;
  next.sections.push_back(std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.')));
  return apply(std::move(next));
}

bool LevelModel::removeSection(int section) {
  if (section < 1 || section >= sectionCount()) return false;
  LevelState next = state_;
  next.sections.erase(next.sections.begin() + section);
  // Cells of later sections move down one section number.
  std::map<CellRef, ElementSettings> kept;
  auto shift = [&](CellRef c) {
    if (c.section > section) --c.section;
    else if (c.section == section) c.section = -1;  // gone: pruned below
    return c;
  };
  for (auto [at, set] : next.settings) {
    if (at.section == section) continue;
    if (set.destination) set.destination = shift(*set.destination);
    if (set.star) set.star = shift(*set.star);
    for (CellRef& s : set.switches) s = shift(s);
    kept[shift(at)] = set;
  }
  next.settings = std::move(kept);
  return apply(std::move(next));
}

}  // namespace game
