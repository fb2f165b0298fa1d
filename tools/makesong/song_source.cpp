// song_source.cpp -- the song text compiler's two passes: the names and blocks first, then each
// block into the module (sounds, programs, patterns and the sequence), with the checks against what
// the replayer can play.
#include "tools/makesong/song_source.h"

#include <map>
#include <set>

#include "tools/makesong/song_definitions.h"
#include "tools/makesong/song_programs.h"
#include "tools/makesong/song_text.h"
#include "tools/makesong/sound_recipes.h"

namespace tools {
namespace makesong {
namespace {

// Compiles song text into module contents in two passes, then looks for notes that would play
// wrongly. CollectDefinitions walks the lines once, makes the sounds on the spot, numbers the
// named blocks and files their body lines. CompilePasses compiles those blocks in the same order,
// so a number in a name map is also a position in the module's vectors, and a pattern may use an
// instrument defined further down. A mistake throws a CompileError, which CompileSong turns into a
// message; CheckNotes runs only on a finished module and finds the text lines through SourceLines.
constexpr int kFirstWaveformSound = 10;
constexpr int kPatternRows = 32;

// >>patterns: one row per line, "NOTE INSTRUMENT [up N | down N | stop] [*N]".

struct Row {
  // The low six bits of info hold the instrument, 0x80 starts a portamento and 0x40 is stop. On
  // the row after a portamento, info holds the slide parameter instead.
  uint8_t note = 0, info = 0;
  int slide = 0;  // the portamento parameter this row starts, 0 = none
  bool blank = true;
};

// Where each part of the module came from in the text, for the warnings.
struct SourceLines {
  std::vector<int> entryLines;                    // the line of each sequence entry
  std::vector<std::vector<int>> patternRowLines;  // the line of each row of each pattern
  std::vector<std::string> patternNames;
};

// Gathers all the rows before encoding them, because a portamento writes into the row below it.
// Repeats count towards the 32 rows, and the line list is handed out only on success.
ModuleBlock CompilePattern(const Block& block, const Definitions& defs, std::vector<int>* rowLinesOut) {
  std::vector<Row> rows;
  std::vector<int> rowLines;
  for (const Line& line : block.body) {
    Row row;
    size_t i = 0;
    int repeat = 1;
    const std::string& note = line.tokens[0];
    if (note != "---") {
      const int pos = NotePosition(note);
      // C-0 is refused along with unreadable names: its position is 0, and a zero note byte means
      // no note.
      if (pos < 1) Fail(line.number, "'" + note + "' is not a playable note (C#0 to G-9, or --- for none)");
      row.note = static_cast<uint8_t>(pos);
      const std::string& instrument = Next(line, &i, "instrument after the note");
      row.info = static_cast<uint8_t>(Lookup(defs.instrumentIndex, line, instrument, 63, "instrument"));
      row.blank = false;
    }
    while (++i < line.tokens.size()) {
      const std::string& t = line.tokens[i];
      if (t == "up" || t == "down") {
        const long speed = IntIn(line, Next(line, &i, "slide speed"), 1, 31, "the portamento speed");
        // The speed fills the low five bits and 0x20 marks a downward slide: up 5 gives 0x05, down
        // 5 gives 0x25.
        row.slide = static_cast<int>(t == "up" ? speed : 0x20 | speed);
        row.info |= 0x80;
      } else if (t == "stop") {
        row.info |= 0x40;
      } else if (t[0] == '*') {
        repeat = static_cast<int>(IntIn(line, t.substr(1), 1, kPatternRows, "the row count after *"));
      } else {
        Fail(line.number, "unexpected '" + t + "' in a pattern row");
      }
      row.blank = false;
    }
    rows.push_back(row);
    rowLines.push_back(line.number);
    // The added rows are empty, so *4 after a note gives that note once and three blank rows.
    for (int k = 1; k < repeat; ++k) rows.push_back(Row{}), rowLines.push_back(line.number);
  }
  if (rows.size() != kPatternRows) {
    Fail(block.line, "pattern '" + block.name + "' has " + std::to_string(rows.size()) + " rows, not 32");
  }
  ModuleBlock out{};
  for (int r = 0; r < kPatternRows; ++r) {
    if (rows[r].slide != 0) {
      // The replayer takes the portamento speed from the info byte of the following row.
      if (r + 1 >= kPatternRows || !rows[r + 1].blank) {
        Fail(rowLines[r], "a portamento needs an empty row after it in the same pattern");
      }
      // This must happen before the loop reaches row r + 1 and writes it out. With "up 3" on row
      // 4, row 4 goes out with 0x80 set in its info, and row 5 with note 0 and info 3.
      rows[r + 1].info = static_cast<uint8_t>(rows[r].slide);
    }
    out[2 * r] = rows[r].note;
    out[2 * r + 1] = rows[r].info;
  }
  *rowLinesOut = rowLines;
  return out;
}

// >>sequence: "PATTERN [NOTE-TRANSPOSE [SOUND-TRANSPOSE]] | ... (four voices) [| speed N]".

ModuleEntry CompileEntry(const Line& line, const Definitions& defs) {
  std::vector<std::vector<std::string>> columns(1);
  for (const std::string& t : line.tokens) {
    if (t == "|") {
      columns.emplace_back();
    } else {
      columns.back().push_back(t);
    }
  }
  if (columns.size() < 4 || columns.size() > 5)
    Fail(line.number, "an entry has four voices and an optional speed");
  ModuleEntry entry{};
  // Voice v owns bytes 3v to 3v + 2: pattern, note transpose, sound transpose. Omitted transposes
  // stay 0, and negative ones are stored in two's complement, so -12 becomes 0xF4 and CheckNotes
  // casts it back through int8_t.
  for (int v = 0; v < 4; ++v) {
    const auto& c = columns[v];
    if (c.empty() || c.size() > 3) Fail(line.number, "a voice is PATTERN [NOTE-TRANSPOSE [SOUND-TRANSPOSE]]");
    entry[3 * v] = static_cast<uint8_t>(Lookup(defs.patternIndex, line, c[0], 255, "pattern"));
    for (size_t k = 1; k < c.size(); ++k) {
      entry[3 * v + k] = static_cast<uint8_t>(IntIn(line, c[k], -128, 127, "a transpose"));
    }
  }
  if (columns.size() == 5) {
    const auto& c = columns[4];
    if (c.size() != 2 || c[0] != "speed") Fail(line.number, "the fifth column is 'speed N'");
    entry[12] = static_cast<uint8_t>(IntIn(line, c[1], 1, 255, "the speed"));
  }
  return entry;
}

// >>checks: notes whose periods leave the table's playable range.

// The plain transposes a frequency program can yield, following its jumps.
void CollectTransposes(const std::vector<ModuleBlock>& freqs, int index, std::set<int>* visited,
                       std::set<int>* out) {
  // The visited set stops the recursion when programs jump in a circle. An index past the last
  // program adds nothing.
  if (index >= static_cast<int>(freqs.size()) || !visited->insert(index).second) return;
  const ModuleBlock& b = freqs[index];
  for (int pos = 0; pos < kModuleBlockBytes;) {
    const int c = b[pos];
    if (c == 0xE0 || c == 0xE1) return;
    if (c == 0xE7) {
      if (pos + 1 < kModuleBlockBytes) CollectTransposes(freqs, b[pos + 1], visited, out);
      return;
    }
    // Steps over a command and its operands; a byte that is no command moves pos by 0 and is
    // itself the value read below. Except after E8, the byte following the operands is read as a
    // value in the same step, and only one with its top bit clear is a plain transpose. E2 03 0C
    // 00 E1 moves pos to 2, adds 12, then 0, and ends at E1.
    pos += c == 0xE2 || c == 0xE4 || c == 0xE8 ? 2 : c == 0xE9 || c == 0xEA || c == 0xE3 ? 3 : 0;
    if (c == 0xE8 || pos >= kModuleBlockBytes) continue;
    if (!(b[pos] & 0x80)) out->insert(b[pos]);
    ++pos;
  }
}

// Each warning names the sequence entry's line and the pattern row's line, where the note is.
void CheckNotes(const ModuleContents& m, const SourceLines& lines, const std::string& sourceName,
                std::vector<std::string>* warnings) {
  const int instruments = static_cast<int>(m.volumeSequences.size());
  for (size_t e = 0; e < m.sequence.size(); ++e) {
    for (int v = 0; v < 4; ++v) {
      const int pattern = m.sequence[e][3 * v];
      // An entry may give a pattern by a number no block has; skipping it keeps the name and line
      // lookups below in bounds.
      if (pattern >= static_cast<int>(m.patterns.size())) continue;
      const int noteTranspose = static_cast<int8_t>(m.sequence[e][3 * v + 1]);
      const int soundTranspose = static_cast<int8_t>(m.sequence[e][3 * v + 2]);
      for (int r = 0; r < kPatternRows; ++r) {
        const int note = m.patterns[pattern][2 * r] & 0x7F;
        // This also skips the row under a portamento, whose info byte is a slide parameter and not
        // an instrument.
        if (note == 0) continue;
        const std::string where =
            sourceName + ":" + std::to_string(lines.entryLines[e]) + ": warning: entry " + std::to_string(e) +
            " voice " + std::to_string(v) + " plays pattern '" + lines.patternNames[pattern] + "', row " +
            std::to_string(r) + " (line " + std::to_string(lines.patternRowLines[pattern][r]) + "): ";
        // The mask drops the portamento and stop flags. Instrument 2 with a sound transpose of -3
        // gives -1, which is reported as missing.
        const int instrument = static_cast<int8_t>((m.patterns[pattern][2 * r + 1] & 0x3F) + soundTranspose);
        if (instrument < 0 || instrument >= instruments) {
          warnings->push_back(where + "instrument " + std::to_string(instrument) + " does not exist");
          continue;
        }
        std::set<int> visited, transposes;
        CollectTransposes(m.frequencySequences, m.volumeSequences[instrument][1], &visited, &transposes);
        for (int t : transposes) {
          // Seven bits are kept, so a sum of -1 wraps to 127 and is reported. Positions 0 to 47
          // and 60 to 71 pass: C-3 is 36, so a transpose of 12 gives 48 and a warning, while 24
          // gives 60 and none.
          const int position = (t + note + noteTranspose) & 0x7F;
          if (position > 47 && (position < 60 || position > 71)) {
            warnings->push_back(where + "table position " + std::to_string(position) + " is out of range");
          }
        }
      }
    }
  }
}

// >>song: the two passes.

Definitions CollectDefinitions(const std::vector<Line>& lines, ModuleContents* m) {
  Definitions defs;
  std::vector<Line>* body = nullptr;
  int samples = 0;
  // Gives the block the next free number, which is its index in the vector, and sends the lines
  // that follow into its body. Only an instrument line may hold more than a name, since its
  // parameters stand there.
  auto define = [&](const Line& line, std::vector<Block>* blocks, std::map<std::string, int>* index) {
    if (line.tokens.size() < 2 || (line.tokens.size() > 2 && blocks != &defs.instruments)) {
      Fail(line.number, line.tokens[0] + " takes one name");
    }
    if (!index->emplace(line.tokens[1], static_cast<int>(blocks->size())).second) {
      Fail(line.number, "'" + line.tokens[1] + "' is defined twice");
    }
    blocks->push_back(Block{line.tokens[1], line.number, line, {}});
    // Taken after push_back, because a growing vector may move its blocks and leave an older
    // pointer dangling.
    body = &blocks->back().body;
  };
  for (const Line& line : lines) {
    const std::string& head = line.tokens[0];
    if (head == "waveform" || head == "sample") {
      if (line.tokens.size() < 3) Fail(line.number, head + " takes a name and a recipe");
      int sound = 0;
      if (head == "sample") {
        if (samples == kModuleSampleSlots) Fail(line.number, "there are only 10 sample slots");
        m->samples[samples] = MakeDrum(line);
        sound = samples++;
      } else {
        if (m->waveforms.size() == kModuleWaveformSlots)
          Fail(line.number, "there are only 80 waveform slots");
        m->waveforms.push_back(MakeWaveform(line));
        // Samples and waveforms share one name map but not one range: samples take 0 to 9,
        // waveforms start at 10, so the third waveform is 10 + 3 - 1 = 12.
        sound = kFirstWaveformSound + static_cast<int>(m->waveforms.size()) - 1;
      }
      if (!defs.sounds.emplace(line.tokens[1], sound).second)
        Fail(line.number, "'" + line.tokens[1] + "' is defined twice");
      body = nullptr;
    } else if (head == "freq") {
      define(line, &defs.freqs, &defs.freqIndex);
    } else if (head == "instrument") {
      define(line, &defs.instruments, &defs.instrumentIndex);
    } else if (head == "pattern") {
      define(line, &defs.patterns, &defs.patternIndex);
    } else if (head == "sequence") {
      if (line.tokens.size() != 1) Fail(line.number, "sequence takes no name");
      body = &defs.sequence;
    } else if (body != nullptr) {
      body->push_back(line);
    } else {
      Fail(line.number, "'" + head + "' outside of a block");
    }
  }
  return defs;
}

// Both passes over the text, into *m; the first mistake stops them with a CompileError.
void CompilePasses(const std::string& text, ModuleContents* m, SourceLines* lines) {
  const Definitions defs = CollectDefinitions(SplitLines(text), m);
  for (const Block& b : defs.freqs) m->frequencySequences.push_back(CompileFrequencyProgram(b, defs));
  for (const Block& b : defs.instruments) m->volumeSequences.push_back(CompileInstrument(b, defs));
  for (const Block& b : defs.patterns) {
    lines->patternNames.push_back(b.name);
    lines->patternRowLines.emplace_back();
    m->patterns.push_back(CompilePattern(b, defs, &lines->patternRowLines.back()));
  }
  for (const Line& line : defs.sequence) {
    lines->entryLines.push_back(line.number);
    m->sequence.push_back(CompileEntry(line, defs));
  }
  if (m->sequence.empty()) Fail(0, "the song has no sequence entries");
}

}  // namespace
}  // namespace makesong

int NotePosition(const std::string& name) {
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  if (name.size() != 3 || name[2] < '0' || name[2] > '9') return -1;
  for (int k = 0; k < 12; ++k) {
    if (name.compare(0, 2, kNames[k]) == 0) {
      // F#3 gives 12 * 3 + 6 = 42.
      const int position = 12 * (name[2] - '0') + k;
      return position <= 127 ? position : -1;
    }
  }
  return -1;
}

bool CompileSong(const std::string& text, const std::string& sourceName, CompiledSong* song,
                 std::string* error) {
  *song = CompiledSong{};
  makesong::SourceLines lines;
  try {
    makesong::CompilePasses(text, &song->contents, &lines);
  } catch (const makesong::CompileError& e) {
    *error = sourceName + ":" + std::to_string(e.line) + ": " + e.message;
    return false;
  }
  // Needs a successful compile, since it indexes the saved lines by entry, pattern and row. Its
  // warnings do not make the song fail.
  makesong::CheckNotes(song->contents, lines, sourceName, &song->warnings);
  return true;
}

}  // namespace tools
