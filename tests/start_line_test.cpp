// start_line_test.cpp -- the release's start line: what `check` refuses at its line, the pack
// entry a hostile pack may hold, the words and the choices handed on, the Windows command line
// the started program's runtime parses back byte for byte, and how a headless run ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/release_content.h"
#include "core/windows_command_line.h"
#include "data/release_pack.h"
#include "data/start_entry.h"
#include "testing/scratch_path.h"
#include "tools/introtool/show_run.h"
#include "tools/releasekit/release.h"
#include "tools/releasekit/text_format.h"

namespace {

using Words = std::vector<std::string>;

// A whole release; its line 15 is the start line each case puts in.
const char kRelease[] =
    "colour #40C0FF\n"                 // 1
    "title \">> RACER +3 <<\"\n"       // 2
    "option \"UNLIMITED FUEL\"\n"      // 3
    "option \"NO CRASH DAMAGE\"\n"     // 4
    "option \"ALL TRACKS OPEN\"\n"     // 5
    "heading \">> CREDITS <<\"\n"      // 6
    "credit \"CRACK ..... NOBODY\"\n"  // 7
    "credit \"\"\n"                    // 8
    "credit \"\"\n"                    // 9
    "credit \"\"\n"                    // 10
    "credit \"\"\n"                    // 11
    "prompt \"PRESS SPACE\"\n"         // 12
    "scroller \"RACER +3   \"\n"       // 13
    "# the start line\n";              // 14

std::string Report(const std::string& startLine, tools::TextDocument* doc) {
  std::vector<tools::Problem> problems;
  tools::ParseAndCheck(std::string(kRelease) + startLine + "\n", doc, &problems);
  return tools::FormatProblems("release.txt", problems);
}

TEST(StartLineTest, CheckRefusesEachBadLineAtItsLine) {
  const struct {
    const char* line;
    const char* expected;  // the whole report
  } cases[] = {
      {"start", "release.txt:15: error: start: the start line names no program\n"},
      {"start \"\"", "release.txt:15: error: start: the start line names no program\n"},
      {"start \"/usr/bin/game\"",
       "release.txt:15: error: start: '/usr/bin/game' is an absolute path: name a file in the program's own "
       "folder\n"},
      {"start \"\\\\server\\\\x.exe\"",
       "release.txt:15: error: start: '\\server\\x.exe' is an absolute path: name a file in the program's "
       "own "
       "folder\n"},
      {"start \"C:\\\\game\\\\trainer.exe\"",
       "release.txt:15: error: start: 'C:\\game\\trainer.exe' names a drive: name a file in the program's "
       "own "
       "folder\n"},
      {"start \"c:trainer.exe\"",
       "release.txt:15: error: start: 'c:trainer.exe' names a drive: name a file in the program's own "
       "folder\n"},
      {"start \"..\\\\trainer.exe\"",
       "release.txt:15: error: start: '..\\trainer.exe' leaves the program's folder ('..')\n"},
      {"start \"tools/../../trainer\"",
       "release.txt:15: error: start: 'tools/../../trainer' leaves the program's folder ('..')\n"},
      {"start \"tools/\"", "release.txt:15: error: start: 'tools/' names a folder, not a file\n"},
      {"start \"run.bat\"",
       "release.txt:15: error: start: 'run.bat' is a batch file: Windows runs it through cmd.exe, whose "
       "quoting "
       "cannot carry every argument safely (start a program instead)\n"},
      {"start \"RUN.CMD. \"",
       "release.txt:15: error: start: 'RUN.CMD. ' is a batch file: Windows runs it through cmd.exe, whose "
       "quoting cannot carry every argument safely (start a program instead)\n"},
      {"start \"javascript:alert(1)\"",
       "release.txt:15: error: start: 'javascript:' is not followed: the start line names a file in the "
       "program's own folder, or an http: or https: address\n"},
      {"start \"data:text/html,hi\"",
       "release.txt:15: error: start: 'data:' is not followed: the start line names a file in the program's "
       "own folder, or an http: or https: address\n"},
      {"start \"file:///etc/passwd\"",
       "release.txt:15: error: start: 'file:' is not followed: the start line names a file in the program's "
       "own folder, or an http: or https: address\n"},
      {"start \"trainer.exe:stream\"",
       "release.txt:15: error: start: 'trainer.exe:' is not followed: the start line names a file in the "
       "program's own folder, or an http: or https: address\n"},
      {"start \"tr\\x09iner\"", "release.txt:15: error: start: control characters in 'tr\\x09iner'\n"},
      {"start trainer \"a\\x0Ab\"",
       "release.txt:15: error: start: control characters in the argument 'a\\x0Ab'\n"},
      {"start \"https://example.org/\" \"--x\"",
       "release.txt:15: error: start: an address takes no arguments\n"},
      {"start \"https://example.org/a b\"",
       "release.txt:15: error: start: a space in the address (write it as %20)\n"},
      {"start \"trainer\"x",
       "release.txt:15: error: start: text right after a closing quote (part the words "
       "with a space)\n"},
      {"start trai\"ner", "release.txt:15: error: start: a quote inside a word (quote the whole word)\n"},
      {"start \"trainer", "release.txt:15: error: start: no closing quote\n"},
      {"start a\nstart b", "release.txt:16: error: a second start line (the first is line 15)\n"},
      {"start \"HTTPS://example.org/t?x=1\"",
       "release.txt:15: warning: start: only the web page follows an address; intro and intro.exe say so in "
       "one line and end\n"},
      {"start trainer.exe", ""},
      {"start \"sub dir/trainer\" \"--game\" \"\" \"a \\\"b\\\" c\\\\\"", ""},
  };
  for (const auto& c : cases) {
    tools::TextDocument doc;
    EXPECT_EQ(Report(c.line, &doc), c.expected) << c.line;
  }
  std::string tooLong = "start trainer";
  for (int i = 0; i < 60; ++i) tooLong += " \"" + std::string(80, 'A') + "\"";
  tools::TextDocument doc;
  EXPECT_EQ(Report(tooLong, &doc), "release.txt:15: error: start: the line takes " +
                                       std::to_string(8 + 60 * 81) +
                                       " bytes in the release; at most 4096 fit\n");
}

// The words go into the pack entry and the dump's line, and come back the same.
TEST(StartLineTest, WordsSurviveEntryAndDump) {
  const Words words = {"sub dir/trainer.exe", "--game", "", "a \"b\" c\\", "tr\xC3\xA4iner \\\\\"", "\\"};
  ASSERT_EQ(data::StartLineProblem(words), "");
  Words back;
  std::string why;
  const std::vector<uint8_t> entry = data::WriteStartEntry(words);
  ASSERT_TRUE(data::ReadStartEntry({entry.data(), entry.size()}, &back, &why)) << why;
  EXPECT_EQ(back, words);
  tools::TextDocument doc;
  const std::string line = tools::StartLineText(words);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(Report(line.substr(0, line.size() - 1), &doc), "");
  EXPECT_EQ(doc.start, words);
  EXPECT_EQ(doc.startLine, 15);
}

// A pack is bytes anyone can write: an entry that breaks a rule is damage, the pack unused.
TEST(StartLineTest, HostileEntryIsDamage) {
  const struct {
    std::string entry;
    const char* why;
  } cases[] = {
      {std::string("trainer", 7), "the release pack's start entry is not a list of NUL-ended words"},
      {std::string("\0", 1), "the release pack's start entry is refused: the start line names no program"},
      {std::string("/bin/sh\0", 8),
       "the release pack's start entry is refused: '/bin/sh' is an absolute path: name a file in the "
       "program's own folder"},
      {std::string("../x\0", 5),
       "the release pack's start entry is refused: '../x' leaves the program's folder ('..')"},
      {std::string("go.cmd\0", 7),
       "the release pack's start entry is refused: 'go.cmd' is a batch file: Windows runs it through "
       "cmd.exe, "
       "whose quoting cannot carry every argument safely (start a program instead)"},
      {std::string("javascript:x\0", 13),
       "the release pack's start entry is refused: 'javascript:' is not followed: the start line names a "
       "file "
       "in the program's own folder, or an http: or https: address"},
      {std::string("t\0a\nb\0", 6),
       "the release pack's start entry is refused: control characters in the argument 'a\\x0Ab'"},
      {std::string(5000, 'a') + std::string("\0", 1),
       "the release pack's start entry is 5001 bytes; at most 4096 are accepted"},
  };
  for (const auto& c : cases) {
    data::ReleasePack pack;
    pack.entries[data::kPackStart] = {reinterpret_cast<const uint8_t*>(c.entry.data()), c.entry.size()};
    const std::vector<uint8_t> bytes = data::WriteReleasePack(pack);
    app::ShowContent content;
    std::string why;
    EXPECT_EQ(app::UseReleasePack(bytes.data(), bytes.size(), &content, &why), app::ReleaseState::kDamaged)
        << c.why;
    EXPECT_EQ(why, c.why);
    EXPECT_TRUE(content.start.empty());
  }
  // A whole entry is taken after the ring, in the pack's order, and handed to the host.
  const std::string good("trainer.exe\0--game\0", 19);
  data::ReleasePack pack;
  pack.entries[data::kPackStart] = {reinterpret_cast<const uint8_t*>(good.data()), good.size()};
  const std::vector<uint8_t> bytes = data::WriteReleasePack(pack);
  app::ShowContent content;
  std::string why;
  ASSERT_EQ(app::UseReleasePack(bytes.data(), bytes.size(), &content, &why), app::ReleaseState::kUsed) << why;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(content.start.data), content.start.size), good);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), "STRT");
}

TEST(StartLineTest, ChoicesFollowTheMakersArguments) {
  EXPECT_EQ(data::HandedArguments({"trainer.exe", "--game", "skybound.exe"}, "YNNY"),
            (Words{"--game", "skybound.exe", "YNNY"}));
  EXPECT_EQ(data::HandedArguments({"trainer.exe"}, ""), (Words{""}));
  const struct {
    const char* address;
    const char* expected;
  } cases[] = {
      {"https://example.org/", "https://example.org/?choices=YN"},
      {"https://example.org/t?game=3", "https://example.org/t?game=3&choices=YN"},
      {"https://example.org/t?", "https://example.org/t?choices=YN"},
      {"https://example.org/t?a=1&", "https://example.org/t?a=1&choices=YN"},
      {"http://example.org/t#go", "http://example.org/t?choices=YN#go"},
      {"http://example.org/t?a=1#x?y", "http://example.org/t?a=1&choices=YN#x?y"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::AddressWithChoices(c.address, "YN"), c.expected) << c.address;
}

// The C runtime's rules for splitting a command line (the ones since 2008): the program's name
// quote to quote or to the first blank; then arguments parted by blanks, 2n backslashes and a
// quote give n backslashes and toggle quoting, 2n+1 give n and a literal quote, and "" inside a
// quoted stretch gives a literal quote.
Words ParseLikeTheRuntime(const std::string& line) {
  Words out;
  size_t i = 0;
  std::string name;
  if (i < line.size() && line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') name += line[i++];
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') name += line[i++];
  }
  out.push_back(name);
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    out.push_back(arg);
  }
  return out;
}

// Hostile arguments for the Windows command line (shared with the Wine run of the example).
const Words kHostileArguments = {
    "plain",
    "",
    "two words",
    "\"",
    "\"\"",
    "a\"b",
    "trailing\\",
    "trailing\\\\",
    "\\\"",
    "\\\\\"x",
    "C:\\Program Files\\",
    "tab\tin",
    "  ",
    "\\",
    "tr\xC3\xA4iner \xE2\x9C\x93",
    "%PATH%",
    "^&|<>",
    "YNNY",
};

TEST(StartLineTest, WindowsCommandLineRoundTripsHostileArguments) {
  for (const std::string& argument : kHostileArguments) {
    const Words words = {"C:\\games\\my trainer\\trainer.exe", argument, "YN"};
    const std::string line = core::WindowsCommandLine(words);
    EXPECT_EQ(ParseLikeTheRuntime(line), words) << "argument [" << argument << "] as [" << line << "]";
  }
  // All of them on one line.
  Words all = {"t.exe"};
  all.insert(all.end(), kHostileArguments.begin(), kHostileArguments.end());
  const std::string line = core::WindowsCommandLine(all);
  EXPECT_EQ(ParseLikeTheRuntime(line), all) << line;
  // Plain words go unquoted, as a person would type them.
  EXPECT_EQ(core::QuoteWindowsArgument("--game"), "--game");
  EXPECT_EQ(core::QuoteWindowsArgument(""), "\"\"");
  EXPECT_EQ(core::QuoteWindowsArgument("a b\\"), "\"a b\\\\\"");
}

// How a run ends decides whether anything is started: only through the pages and the whole fade.
TEST(StartLineTest, OnlyTheEndThroughThePagesHandsOver) {
  tools::Release release;
  std::vector<tools::Problem> problems;
  ASSERT_TRUE(tools::CheckRelease(std::string(kRelease) + "start trainer\n", {}, &release, &problems));
  const app::ShowContent content = tools::ShowContentOf(release);
  ASSERT_FALSE(content.start.empty());
  const struct {
    const char* what;
    int64_t frames;
    std::vector<headless::KeyHold> keys;
    bool through;
    const char* choices;
  } cases[] = {
      {"pages and fade, first and third switched",
       600,
       {{dx::VK_RETURN, 40, 40},
        {dx::VK_DOWN, 60, 60},
        {dx::VK_DOWN, 80, 80},
        {dx::VK_RETURN, 100, 100},
        {dx::VK_SPACE, 150, 150},
        {dx::VK_SPACE, 200, 200}},
       true,
       "YNY"},
      {"pages and fade, nothing switched",
       600,
       {{dx::VK_SPACE, 150, 150}, {dx::VK_SPACE, 200, 200}},
       true,
       "NNN"},
      {"ESC on the credits", 600, {{dx::VK_SPACE, 150, 150}, {dx::VK_ESCAPE, 200, 200}}, false, "NNN"},
      {"ESC during the fade",
       600,
       {{dx::VK_SPACE, 150, 150}, {dx::VK_SPACE, 200, 200}, {dx::VK_ESCAPE, 260, 260}},
       false,
       "NNN"},
      {"the run ends inside the fade",
       250,
       {{dx::VK_SPACE, 150, 150}, {dx::VK_SPACE, 200, 200}},
       false,
       "NNN"},
  };
  for (const auto& c : cases) {
    tools::ShowEnding ending;
    ASSERT_EQ(tools::RunHeadlessShow(c.frames, c.keys, content, nullptr, nullptr, &ending), 0) << c.what;
    EXPECT_EQ(ending.throughPages, c.through) << c.what;
    EXPECT_EQ(ending.choices, c.choices) << c.what;
  }
}

// introtool show prints the hand-over in its documented lines, only when a start line exists.
TEST(StartLineTest, IntrotoolShowPrintsTheHandOver) {
  const struct {
    const char* startLine;
    const char* expected;
  } cases[] = {
      {"start \"trainer.exe\" \"--game\" \"a \\\"b\\\"\"",
       "start program \"trainer.exe\"\nstart argument \"--game\"\nstart argument \"a \\\"b\\\"\"\n"
       "start argument \"YNN\"\nstart environment \"KESTRAN_CHOICES=YNN\"\n"},
      {"start \"https://example.org/t?x=1\"",
       "start address \"https://example.org/t?x=1&choices=YNN\"\nstart choices \"YNN\"\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string file = testsupport::ScratchPath("start_line_release").string() + ".txt";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs((std::string(kRelease) + c.startLine + "\n").c_str(), f);
    std::fclose(f);
    const std::string command = std::string(INTROTOOL_PATH) + " show --release " + file +
                                " --frames 600 --keys RETURN@40,SPACE@150,SPACE@200 2>/dev/null";
    std::FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, got);
    EXPECT_EQ(pclose(out), 0) << c.startLine;
    EXPECT_EQ(text, c.expected) << c.startLine;
  }
}

}  // namespace
