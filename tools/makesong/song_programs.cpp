// song_programs.cpp -- frequency and volume programs as bytes, labels resolved: one compiler for
// what both kinds share (labels, loops, the end, waits), each kind adding its own commands and values.
#include "tools/makesong/song_programs.h"

#include <cstdint>
#include <sstream>
#include <utility>

#include "tools/makesong/song_source.h"

namespace tools {
namespace makesong {
namespace {

constexpr int kLastSelectableSound = 63;
constexpr int kVolumeHeaderBytes = 5;

struct ProgramBytes {
  std::vector<uint8_t> bytes;
  std::map<std::string, int> labels;
  std::vector<std::pair<size_t, std::pair<std::string, int>>> fixups;  // operand index, label, line
};

void AddLabelOrNumber(ProgramBytes* p, const Line& line, const std::string& token) {
  long v = 0;
  if (ParseInt(token, &v)) {
    p->bytes.push_back(static_cast<uint8_t>(IntIn(line, token, 0, 63, "a loop position")));
  } else {
    p->fixups.push_back({p->bytes.size(), {token, line.number}});
    p->bytes.push_back(0);
  }
}

void AddLabel(ProgramBytes* p, const Line& line, const std::string& token) {
  const std::string name = token.substr(0, token.size() - 1);
  if (!p->labels.emplace(name, static_cast<int>(p->bytes.size())).second) {
    Fail(line.number, "label '" + name + "' is defined twice");
  }
}

// What a token of a program's own was, for the rules that reach across tokens.
enum class Token {
  kCommand,
  kCommandBeforeValue,  // a command whose tick still needs its value: the next token must be one
  kValue,               // the value of a tick: a transpose, a fixed note, a volume
  kJump,                // a command the program does not come back from (its end, when it is the last)
};

// Compiles the lines of a program into a block at `start` (after its header bytes), padded with the
// end command. Labels and the commands every program has (E0 loop, E1 end, E8 wait) are compiled
// here; any other token t goes to own(line, t, &i, &bytes), which reads the operands after position i
// and says what kind of token t was. Only frequency programs have commands before values (whose
// values are transposes).
template <class OwnToken>
ModuleBlock CompileProgram(const Block& block, size_t start, OwnToken own) {
  ProgramBytes p;
  std::string needsValue;  // the command whose tick still lacks its transpose
  bool endsInLoop = false;
  for (const Line& line : block.body) {
    for (size_t i = 0; i < line.tokens.size(); ++i) {
      const std::string& t = line.tokens[i];
      Token token = Token::kCommand;
      if (t.back() == ':') {
        AddLabel(&p, line, t);
        continue;
      } else if (t == "E0") {
        p.bytes.push_back(0xE0);
        AddLabelOrNumber(&p, line, Next(line, &i, "loop label"));
        token = Token::kJump;
      } else if (t == "E1") {
        p.bytes.push_back(0xE1);
        token = Token::kJump;
      } else if (t == "E8") {
        p.bytes.insert(p.bytes.end(),
                       {0xE8, static_cast<uint8_t>(IntIn(line, Next(line, &i, "ticks"), 0, 255, "E8"))});
      } else {
        token = own(line, t, &i, &p);
      }
      if (!needsValue.empty() && token != Token::kValue) {
        Fail(line.number, needsValue + " must be followed by the transpose of its tick, not '" + t + "'");
      }
      needsValue = token == Token::kCommandBeforeValue ? t : std::string();
      endsInLoop = token == Token::kJump;
    }
  }
  if (!needsValue.empty())
    Fail(block.line, "'" + block.name + "' ends without the transpose its " + needsValue + " reads");

  for (const auto& f : p.fixups) {
    auto it = p.labels.find(f.second.first);
    if (it == p.labels.end()) Fail(f.second.second, "unknown label '" + f.second.first + "'");
    p.bytes[f.first] = static_cast<uint8_t>(it->second + start);
  }
  const size_t room = kModuleBlockBytes - start;
  if (p.bytes.size() > room || (p.bytes.size() == room && !endsInLoop)) {
    Fail(block.line, "'" + block.name + "' needs " + std::to_string(p.bytes.size()) + " bytes, " +
                         std::to_string(room - 1) + " fit with its end");
  }
  ModuleBlock out;
  out.fill(0xE1);
  for (size_t i = 0; i < p.bytes.size(); ++i) out[start + i] = p.bytes[i];
  return out;
}

}  // namespace

ModuleBlock CompileFrequencyProgram(const Block& block, const Definitions& defs) {
  return CompileProgram(block, 0, [&](const Line& line, const std::string& t, size_t* i, ProgramBytes* p) {
    if (t == "E2" || t == "E4") {
      const int sound = Lookup(defs.sounds, line, Next(line, i, "sound"), kLastSelectableSound, "sound");
      if (sound > kLastSelectableSound) Fail(line.number, "only sounds 0 to 63 can be selected");
      p->bytes.insert(p->bytes.end(),
                      {static_cast<uint8_t>(t == "E2" ? 0xE2 : 0xE4), static_cast<uint8_t>(sound)});
      return Token::kCommandBeforeValue;
    }
    if (t == "E7") {
      const int target =
          Lookup(defs.freqIndex, line, Next(line, i, "frequency program"), 255, "frequency program");
      p->bytes.insert(p->bytes.end(), {0xE7, static_cast<uint8_t>(target)});
      return Token::kJump;
    }
    if (t == "E9") {
      p->bytes.insert(p->bytes.end(), {0xE9, 0, 0});
      return Token::kCommandBeforeValue;
    }
    if (t == "EA" || t == "E3") {
      const bool bend = t == "EA";
      const long a = IntIn(line, Next(line, i, "speed"), bend ? -128 : 0, bend ? 127 : 255,
                           bend ? "the bend speed" : "E3 speed");
      const long b = IntIn(line, Next(line, i, "time"), 0, 255, bend ? "the bend time" : "E3 depth");
      p->bytes.insert(p->bytes.end(), {static_cast<uint8_t>(bend ? 0xEA : 0xE3), static_cast<uint8_t>(a),
                                       static_cast<uint8_t>(b)});
      return Token::kCommandBeforeValue;
    }
    if (t == "fix") {
      const std::string& note = Next(line, i, "note");
      const int pos = NotePosition(note);
      if (pos < 0) Fail(line.number, "'" + note + "' is not a note");
      p->bytes.push_back(static_cast<uint8_t>(0x80 | pos));
      return Token::kValue;
    }
    // A plain transpose; bit 7 would make it a fixed note, so it stays 0..127.
    p->bytes.push_back(static_cast<uint8_t>(IntIn(line, t, 0, 127, "a transpose")));
    return Token::kValue;
  });
}

ModuleBlock CompileInstrument(const Block& block, const Definitions& defs) {
  Params header(block.header, 2);
  const Line& head = block.header;
  const int freq = Lookup(defs.freqIndex, head, header.Text("freq", "?"), 255, "frequency program");
  const long speed = IntIn(head, header.Text("speed", "1"), 0, 255, "speed");
  long vibrato[3] = {0, 0, 0};
  std::istringstream vib(header.Text("vibrato", "0,0,0"));
  std::string part;
  for (int k = 0; k < 3; ++k) {
    if (!std::getline(vib, part, ',')) Fail(head.number, "vibrato=SPEED,DEPTH,DELAY");
    vibrato[k] = IntIn(head, part, 0, 255, "a vibrato value");
  }
  header.RejectUnused();
  ModuleBlock out = CompileProgram(
      block, kVolumeHeaderBytes, [](const Line& line, const std::string& t, size_t* i, ProgramBytes* p) {
        if (t == "EA") {
          const long s =
              IntIn(line, Next(line, i, "slide speed"), 0, 127, "the slide speed (slides only rise)");
          const long n = IntIn(line, Next(line, i, "slide time"), 1, 255, "the slide time");
          p->bytes.insert(p->bytes.end(), {0xEA, static_cast<uint8_t>(s), static_cast<uint8_t>(n)});
          return Token::kCommand;
        }
        p->bytes.push_back(static_cast<uint8_t>(IntIn(line, t, 0, 63, "a volume")));
        return Token::kValue;
      });
  out[0] = static_cast<uint8_t>(speed);
  out[1] = static_cast<uint8_t>(freq);
  for (int k = 0; k < 3; ++k) out[2 + k] = static_cast<uint8_t>(vibrato[k]);
  return out;
}

}  // namespace makesong
}  // namespace tools
