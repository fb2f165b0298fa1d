// command_line_test.cpp -- the tools' command lines as a user meets them: help on standard
// output, one clear line for every mistake, and the exit codes 0 success, 1 failure, 2 usage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/scratch_path.h"
#include "tools/common/cli.h"
#include "tools/common/png_writer.h"

namespace {

namespace fs = std::filesystem;

// Runs the built executables as separate processes and judges them by exit status, captured output
// and the files they leave behind. The fixture gives each test its own scratch folder holding two
// modules the tools must refuse. RunTool changes into that folder, so relative paths in an
// argument string resolve there, and hands back an Outcome. Four tests loop over tables of cases
// through RunTool; the other two run several commands in sequence and look at the files written.
// The tools are found beside the introtool binary named by INTROTOOL_PATH.
const std::string kBuild = fs::path(INTROTOOL_PATH).parent_path().string();

// A file that cannot be opened reads as an empty string, so a caller that searches the result for
// text fails its check instead of crashing.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The stream-buffer iterator copies every byte, white space and newlines included, which the
  // exact comparisons of the output need.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The exit status is -1 when the shell did not exit normally; no expected status has that value,
// so such a run always fails its test.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs "BUILD/PROGRAM ARGUMENTS" in `dir` through the shell. The show runs without a display:
// what it answers it answers without one, and a show that started by mistake fails at once
// instead of taking a screen.
Outcome RunTool(const std::string& program, const std::string& arguments, const fs::path& dir) {
  const std::string noDisplay =
      program == "intro" ? "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " : "";
  const std::string command = "cd '" + dir.string() + "' && " + noDisplay + "'" + kBuild + "/" + program +
                              "' " + arguments + " >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir / "stdout.txt"),
                  ReadText(dir / "stderr.txt")};
  fs::remove(dir / "stdout.txt");
  fs::remove(dir / "stderr.txt");
  return outcome;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest runs the cases in parallel: one folder each.
    dir_ = testsupport::ScratchPath(std::string("intro_command_line_") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "short.fc14") << "F";
    std::ofstream big(dir_ / "big.fc14", std::ios::binary);
    big.seekp((17 << 20) - 1);
    big.put('\0');
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(CommandLineTest, HelpGoesToStandardOutputWithExamples) {
  struct Case {
    const char* program;
    const char* arguments;
    const char* mentions;  // something the help must explain
  };
  const Case cases[] = {
      {"introtool", "--help", "Examples:"},
      {"introtool", "-h", "show"},
      {"introtool", "show --help", "Key script: comma-separated items KEY@FRAME or KEY@FROM-TO"},
      {"introtool", "show --help", "1/60 s"},
      {"introtool", "music --help", "--seconds"},
      {"introtool", "assets --help", "--out"},
      {"makeart", "--help", "Example:"},
      {"makesong", "--help", "Example:"},
      {"makesong", "--help", "makesong --format"},
      // The song text's format travels with the program, not only in the source tree.
      {"makesong", "--format", "PATTERN [NOTE-TRANSPOSE [SOUND-TRANSPOSE]]"},
      {"makesong", "--format", "waveform NAME RECIPE WORDS"},
      {"makesong", "--format", "*N makes it the first of N rows"},
      // The show answers without a display: what it is, its keys, where the release kit is.
      {"intro", "--help", "Usage: intro [OPTIONS]"},
      {"intro", "--help", "Esc                       quit at once"},
      {"intro", "--help", "Alt+Enter"},
      {"intro", "-h", "introtool release"},
      {"intro", "--help", "maker.html"},
  };
  for (const Case& c : cases) {
    if (!fs::exists(kBuild + "/" + c.program)) continue;  // intro: only in builds with SDL2
    const Outcome o = RunTool(c.program, c.arguments, dir_);
    EXPECT_EQ(o.status, 0) << c.program << " " << c.arguments << ": " << o.err;
    EXPECT_NE(o.out.find(c.mentions), std::string::npos) << c.program << " " << c.arguments << ":\n" << o.out;
    EXPECT_EQ(o.err, "") << c.program << " " << c.arguments;
  }
}

// Whatever else a program requires (a command, an input file), --version alone answers, with the
// build's one version.
TEST_F(CommandLineTest, EveryProgramAnswersVersionWithItsNameAndTheOneVersion) {
  const std::string version = INTRO_VERSION;
  // The newline in the search keeps a version that is merely the start of the file's from
  // matching: 1.2 is not found in a file holding 1.23. ASSERT stops here because the cases below
  // compare against this same string.
  ASSERT_NE(ReadText(INTRO_SOURCE_DIR "/VERSION").find(version + "\n"), std::string::npos);
  struct Case {
    const char* program;
    const char* arguments;
  };
  const Case cases[] = {
      {"introtool", "--version"}, {"makeart", "--version"}, {"makeart", "import --version"},
      {"makesong", "--version"},  {"intro", "--version"},
  };
  for (const Case& c : cases) {
    if (!fs::exists(kBuild + "/" + c.program)) continue;  // intro: only in builds with SDL2
    const Outcome o = RunTool(c.program, c.arguments, dir_);
    EXPECT_EQ(o.status, 0) << c.program << " " << c.arguments;
    // The whole output is compared, not searched. For "import --version" the expected name is
    // still plain "makeart", without the subcommand.
    EXPECT_EQ(o.out, std::string(c.program) + " " + version + "\n") << c.program << " " << c.arguments;
    EXPECT_EQ(o.err, "") << c.program << " " << c.arguments;
  }
}

TEST_F(CommandLineTest, EveryMistakeGetsOneClearLineAndItsExitCode) {
  struct Case {
    const char* program;
    const char* arguments;
    int status;
    const char* says;  // the line on standard error contains this
  };
  const Case cases[] = {
      {"introtool", "", 2, "introtool: "},
      {"introtool", "bogus", 2, "bogus"},
      {"introtool", "show", 2, "--frames is required"},
      {"introtool", "show --frames 3 --bogus", 2, "--bogus"},
      {"introtool", "show --frames 0", 2, "introtool show: --frames"},
      {"introtool", "show --frames three", 2, "three"},
      {"introtool", "show --frames 3 --frames 4", 2, "--frames"},
      {"introtool", "show --frames 3 --keys JUMP@1", 2, "bad key in --keys: 'JUMP@1'"},
      {"introtool", "show --frames 3 --keys SPACE@5-2", 2, "FROM <= TO"},
      {"introtool", "show --frames 3 --png-dir short.fc14", 2, "is not a folder"},
      {"introtool", "music --out x.wav", 2, "--ticks N or --seconds S"},
      {"introtool", "music --seconds abc --out x.wav", 2, "'abc' is not a number of seconds"},
      {"introtool", "music --ticks 5 --seconds 1 --out x.wav", 2, "excludes"},
      {"introtool", "music --seconds 0 --out x.wav", 2, "shorter than one tick"},
      {"introtool", "music --seconds 99999999 --out x.wav", 2, "too long for one WAV file"},
      {"introtool", "music --ticks 5", 2, "--out is required"},
      {"introtool", "music --module missing.fc14 --ticks 5 --out x.wav", 1, "cannot open 'missing.fc14'"},
      {"introtool", "music --module big.fc14 --ticks 5 --out x.wav", 1, "larger than 16 MiB"},
      {"introtool", "music --module /dev/zero --ticks 5 --out x.wav", 1, "/dev/zero: not a regular file"},
      {"introtool", "music --module short.fc14 --ticks 5 --out x.wav", 1, "not a module the player can play"},
      {"introtool", "music --ticks 5 --out no/such/folder/x.wav", 1, "cannot create 'no/such/folder/x.wav'"},
      {"introtool", "assets", 2, "--out is required"},
      {"makeart", "", 2, "--out is required"},
      {"makeart", "--out art --src nowhere", 2, "nowhere"},
      {"makesong", "", 2, "makesong: "},
      {"makesong", "missing.txt --out song.fc14", 2, "missing.txt"},
      // Anything but --help or --version is refused before the show starts: no full-screen show
      // for a mistyped option.
      {"intro", "--bogus", 2, "intro: unknown option '--bogus' (see 'intro --help')"},
      {"intro", "-x", 2, "unknown option '-x'"},
      {"intro", "game.exe", 2, "unexpected argument 'game.exe'"},
      {"intro", "--help --bogus", 2, "unknown option '--bogus'"},
      {"intro", "--version --version", 2, "unknown option '--version'"},
  };
  for (const Case& c : cases) {
    if (!fs::exists(kBuild + "/" + c.program)) continue;  // intro: only in builds with SDL2
    const Outcome o = RunTool(c.program, c.arguments, dir_);
    const std::string what = std::string(c.program) + " " + c.arguments;
    EXPECT_EQ(o.status, c.status) << what << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << what << ": " << o.err;
    EXPECT_EQ(o.err.rfind(c.program, 0), 0u) << what << ": one prefix, the program's name";
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << what << ": one line, not " << o.err;
  }
}

TEST_F(CommandLineTest, OptionsThatWouldDoNothingAreWarnedAbout) {
  struct Case {
    const char* arguments;
    const char* warning;
  };
  // Both runs last 3 frames, so a key pressed at frame 10 is never reached. The command still does
  // its work and exits with 0.
  const Case cases[] = {
      {"show --frames 3 --png-every 2", "warning: --png-every does nothing without --png-dir"},
      {"show --frames 3 --keys SPACE@10", "warning: a key held from frame 10 does nothing"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTool("introtool", c.arguments, dir_);
    EXPECT_EQ(o.status, 0) << c.arguments << ": " << o.err;
    EXPECT_NE(o.err.find(c.warning), std::string::npos) << c.arguments << ": " << o.err;
  }
}

TEST_F(CommandLineTest, NameEqualsValueAndNewOutputFolders) {
  const Outcome show = RunTool("introtool", "show --frames=20 --png-every=10 --png-dir=new/frames", dir_);
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(show.err, "");
  // Frames are counted from 1 and the last one is included: 20 frames at every 10th give pictures
  // 10 and 20. Both levels of new/frames have to be created by the tool.
  EXPECT_TRUE(fs::exists(dir_ / "new/frames/frame-000010.png"));
  EXPECT_TRUE(fs::exists(dir_ / "new/frames/frame-000020.png"));

  const Outcome music = RunTool("introtool", "music --ticks=2 --out=song.wav", dir_);
  EXPECT_EQ(music.status, 0) << music.err;
  // 44 bytes of WAV header and 2 ticks of 882 * 4 bytes make 7100 bytes, so the exact size proves
  // that --ticks=2 was honoured.
  EXPECT_EQ(fs::file_size(dir_ / "song.wav"), 44u + 2 * 882 * 4);

  const Outcome assets = RunTool("introtool", "assets --out=a/b", dir_);
  EXPECT_EQ(assets.status, 0) << assets.err;
  EXPECT_TRUE(fs::exists(dir_ / "a/b/textblock.bin"));
}

TEST(CommandGuardTest, AnExceptionNobodyCaughtEndsInOneLineAndStatusOne) {
  const struct {
    std::function<int()> run;
    int status;
    const char* says;
  } cases[] = {
      {[] { return 0; }, 0, ""},
      {[] { return 2; }, 2, ""},
      {[]() -> int { throw std::runtime_error("the library gave up"); }, 1, "tool: the library gave up\n"},
      {[]() -> int { throw std::bad_alloc(); }, 1, "tool: out of memory\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tools::RunCommand("tool", c.run), c.status);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.says);
  }
}

}  // namespace

// The art tools run anywhere: outside a project they write what they are asked to and nothing
// else; inside one (its data/assets beside data/art) an import is recorded in its manifest.
TEST_F(CommandLineTest, ArtToolsWriteOnlyWhatTheyAreAskedToOutsideAProject) {
  const std::string art = std::string(INTRO_SOURCE_DIR) + "/data/art";
  // A 40 x 8 signature: a bar on a transparent ground.
  std::vector<uint32_t> pixels(40 * 8, 0x00000000u);
  // The bar covers columns 4 to 35 of rows 3 and 4, a pixel's index being row * 40 + column. Its
  // top byte 0xFF makes it opaque against the ground's 0x00.
  for (int x = 4; x < 36; ++x) pixels[3 * 40 + x] = pixels[4 * 40 + x] = 0xFFE0C040u;
  fs::create_directories(dir_ / "previews");
  ASSERT_TRUE(tools::WritePng((dir_ / "previews/signature.png").string(), 40, 8, pixels.data(), 40));

  const Outcome outside =
      RunTool("makeart", "import previews/signature.png --as signature --out sig.gif", dir_);
  EXPECT_EQ(outside.status, 0) << outside.err;
  EXPECT_TRUE(fs::exists(dir_ / "sig.gif"));
  // This has to be checked before the project folders are made below. It shows that an import
  // outside a project creates no data folder of its own.
  EXPECT_FALSE(fs::exists(dir_ / "data"));

  fs::create_directories(dir_ / "project/data/art");
  fs::create_directories(dir_ / "project/data/assets");
  // The working folder is the same as in the first import; what puts this one inside a project is
  // the output path, whose data/assets has data/art beside it.
  const Outcome inside =
      RunTool("makeart",
              "import previews/signature.png --as signature --out project/data/assets/signature.gif", dir_);
  EXPECT_EQ(inside.status, 0) << inside.err;
  EXPECT_NE(ReadText(dir_ / "project/data/art/manifest.txt").find("signature"), std::string::npos);

  // Two words make one logo; a character the design lacks is named with what is allowed.
  const Outcome words = RunTool("makeart", "--src '" + art + "' --out two --word 'sky racer'", dir_);
  EXPECT_EQ(words.status, 0) << words.err;
  // The hyphen is an error of content, not of usage, hence status 1. The message has to name both
  // the character and the permitted set.
  const Outcome dash = RunTool("makeart", "--src '" + art + "' --out dash --word SKY-RACER", dir_);
  EXPECT_EQ(dash.status, 1);
  EXPECT_NE(dash.err.find("cannot spell '-': logo.txt draws A-Z and 0-9, and a space stands between words"),
            std::string::npos)
      << dash.err;
}

// Where makeart was unpacked there is no data/art: it draws from the designs built into it, which
// are the project's, and a run that fails leaves no folder behind.
TEST_F(CommandLineTest, MakeartDrawsALogoWithoutTheSourceTree) {
  ASSERT_FALSE(fs::exists(dir_ / "data"));
  const Outcome plain = RunTool("makeart", "--out plain", dir_);
  EXPECT_EQ(plain.status, 0) << plain.err;
  for (const char* name :
       {"logo.gif", "balls.gif", "font8.gif", "font12.gif", "font16.gif", "signature.gif"}) {
    EXPECT_EQ(ReadText(dir_ / "plain" / name), ReadText(fs::path(INTRO_SOURCE_DIR) / "data/assets" / name))
        << name;
  }
  const Outcome word = RunTool("makeart", "--out art --word skybound --preview previews", dir_);
  EXPECT_EQ(word.status, 0) << word.err;
  EXPECT_TRUE(fs::exists(dir_ / "art/logo.gif"));
  EXPECT_NE(ReadText(dir_ / "art/logo.gif"), ReadText(dir_ / "plain/logo.gif"));
  EXPECT_TRUE(fs::exists(dir_ / "previews/show-mockup.png"));

  struct Case {
    const char* arguments;
    const char* says;
    const char* absent;  // what the failed run must not have left
  };
  const Case cases[] = {
      {"--out dash --word SKY-RACER", "cannot spell '-'", "dash"},
      {"--out deep/er/dash --word SKY-RACER", "cannot spell '-'", "deep"},
      {"--out blank --word '  '", "has no letter in it", "blank"},
      {"--out made --preview previews2 --word SKY_RACER", "cannot spell '_'", "previews2"},
      {"--out made --preview previews2 --word SKY_RACER", "cannot spell '_'", "made"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTool("makeart", c.arguments, dir_);
    EXPECT_EQ(o.status, 1) << c.arguments;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.arguments << ": " << o.err;
    EXPECT_FALSE(fs::exists(dir_ / c.absent)) << c.arguments << " left " << c.absent;
  }
  // A folder that was there before a failed run stays.
  fs::create_directories(dir_ / "kept");
  EXPECT_EQ(RunTool("makeart", "--out kept/new --word SKY-RACER", dir_).status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "kept"));
  EXPECT_FALSE(fs::exists(dir_ / "kept/new"));
}
