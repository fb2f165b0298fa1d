// music_command.cpp -- introtool music: renders the embedded module (or a module file) offline
// to a 44 100 Hz 16-bit stereo WAV, set up as the show's start-up does.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "music/module_check.h"
#include "music/music_context.h"
#include "tools/common/file_io.h"
#include "tools/common/wav_writer.h"
#include "tools/introtool/commands.h"
#include "tools/introtool/release_source.h"

namespace tools {

namespace {

// The WAV header counts data bytes in 32 bits.
constexpr uint64_t kMostTicks = (0xFFFFFFFFull - 36) / (music::kTickSamples * 2);

constexpr char kPrefix[] = "introtool music";

// A whole number, or with --seconds a decimal number of seconds, as ticks.
bool ParseTicks(const char* text, bool seconds, uint64_t* ticks) {
  // Stopping at one past the limit also keeps the next step, times ten plus a digit, far inside 64
  // bits, so a number of any length cannot wrap round to a small one.
  uint64_t whole = 0;
  const char* p = text;
  if (!*p) return false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    // Past the limit the value only needs to stay past it.
    if (whole > kMostTicks) whole = kMostTicks + 1;
  }
  if (!seconds) {
    *ticks = whole;
    // Ticks allow digits only: 500 passes, while 2.5 stops at the point and is refused.
    return *p == '\0';
  }
  // With 2.5 this ends as fraction 5 and scale 10, which gives 2 * 50 + 5 * 50 / 10 = 125 ticks.
  // The division rounds down, so 0.01 becomes 0 ticks.
  uint64_t fraction = 0;
  uint64_t scale = 1;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      // Six decimals are kept. Later digits are still stepped over, so they are accepted but do
      // not change the result.
      if (scale < 1000000) {
        fraction = fraction * 10 + static_cast<uint64_t>(*p - '0');
        scale *= 10;
      }
    }
  }
  // Anything left over, such as a sign or an exponent, refuses the text. A whole part already past
  // the limit is passed on unmultiplied, which is enough for the caller's check to see it.
  if (*p != '\0' || p == text) return false;
  *ticks =
      whole > kMostTicks ? whole : whole * music::kTicksPerSecond + fraction * music::kTicksPerSecond / scale;
  return true;
}

// The two lengths stay as typed, so that RunMusic can tell a missing one from a given one and
// quote it in its messages.
struct MusicOptions {
  std::string modulePath;
  std::string releaseFile;
  std::string outPath;
  std::string ticks;
  std::string seconds;
};

// Settles the length first, then picks and checks the module, and opens the WAV only after that,
// so a refused length or module leaves an existing output file untouched.
int RunMusic(const MusicOptions& options) {
  if (options.ticks.empty() && options.seconds.empty()) {
    return Usage(kPrefix, "give the length as --ticks N or --seconds S");
  }
  const bool inSeconds = !options.seconds.empty();
  const std::string& count = inSeconds ? options.seconds : options.ticks;
  uint64_t ticks = 0;
  if (!ParseTicks(count.c_str(), inSeconds, &ticks)) {
    return Usage(kPrefix, "%s '%s' is not %s", inSeconds ? "--seconds" : "--ticks", count.c_str(),
                 inSeconds ? "a number of seconds (such as 60 or 2.5)" : "a whole number of ticks");
  }
  if (ticks > kMostTicks) {
    return Usage(kPrefix, "%s %s is too long for one WAV file (at most %llu s)",
                 inSeconds ? "--seconds" : "--ticks", count.c_str(),
                 static_cast<unsigned long long>(kMostTicks / music::kTicksPerSecond));
  }
  if (ticks == 0) {
    return Usage(kPrefix, "%s %s is shorter than one tick (1/50 s): the WAV would be empty",
                 inSeconds ? "--seconds" : "--ticks", count.c_str());
  }

  // The module pointer below ends up in the embedded data, in source or in file. Both locals must
  // therefore stay in scope and unchanged until the render is done.
  std::vector<uint8_t> file;
  const uint8_t* module = data::kAsset_song_fc14;
  size_t moduleSize = data::kAsset_song_fc14_size;
  // The song of --release FILE, else of this program's own release, else the embedded one.
  ReleaseSource source;
  // With --module the release is not looked at, so a damaged pack in the program gives no message
  // then.
  if (options.modulePath.empty()) {
    if (!ChooseRelease(options.releaseFile, kPrefix, &source)) {
      return Fail(kPrefix, "cannot use '%s' as the release", options.releaseFile.c_str());
    }
    // A release without a song keeps the embedded module chosen above.
    if (!source.content.song.empty()) {
      module = source.content.song.data;
      moduleSize = source.content.song.size;
    }
  }
  if (!options.modulePath.empty()) {
    std::string error;
    if (!ReadBoundedFile(options.modulePath, FileKind::kSong, &file, &error))
      return Fail(kPrefix, "%s", error.c_str());
    module = file.data();
    moduleSize = file.size();
  } else if (moduleSize == 0) {
    return Fail(kPrefix, "this build carries no embedded module (data/assets/song.fc14); use --module FILE");
  }
  const music::ModuleVerdict verdict = music::CheckModule(module, moduleSize);
  if (!verdict.accepted) {
    return Fail(kPrefix, "%s: not a module the player can play: %s",
                options.modulePath.empty() ? "the embedded module" : options.modulePath.c_str(),
                verdict.reason);
  }

  WavWriter wav;
  // The limit on ticks keeps this product within 32 bits. For 60 s it is 3000 ticks, or 2,646,000
  // frames at 44 100 Hz.
  const uint32_t frames = static_cast<uint32_t>(ticks * music::kTickFrames);
  std::string error;
  if (!wav.Open(options.outPath, frames, 2, music::kOutputRate, &error))
    return Fail(kPrefix, "%s", error.c_str());

  const auto music = std::make_unique<music::MusicContext>();
  music->StartPlayer(module, moduleSize);
  int16_t samples[music::kTickSamples];
  // A failed Append ends the loop without a message of its own; the result of Close decides the
  // exit code.
  for (uint64_t tick = 0; tick < ticks; ++tick) {
    music->RenderTick(samples);
    if (!wav.Append(samples, music::kTickSamples)) break;
  }
  if (!wav.Close(&error)) return Fail(kPrefix, "%s", error.c_str());
  return kExitSuccess;
}

}  // namespace

Command AddMusicCommand(CLI::App& root) {
  // The parser writes into these fields after this function has returned. The returned lambda
  // holds a share of them, which keeps them alive until the command runs.
  auto options = std::make_shared<MusicOptions>();
  CLI::App* app =
      root.add_subcommand("music", "Renders the music offline to a WAV file (44 100 Hz, 16-bit, stereo).");
  CLI::Option* moduleOption =
      app->add_option("--module", options->modulePath, "Plays this module file instead of the program's song")
          ->type_name("FILE");
  CLI::Option* releaseOption =
      app->add_option("--release", options->releaseFile,
                      "Plays the song of this release file, as the show with it does (none named: the "
                      "program's own)")
          ->type_name("FILE")
          ->check(tools::ExistingFile());
  moduleOption->excludes(releaseOption);
  CLI::Option* ticks =
      app->add_option("--ticks", options->ticks, "Length in ticks of the player (50 a second)")
          ->type_name("N");
  CLI::Option* seconds =
      app->add_option("--seconds", options->seconds, "Length in seconds (decimals allowed)")->type_name("S");
  ticks->excludes(seconds);
  seconds->excludes(ticks);
  app->add_option("--out", options->outPath, "The WAV file to write")->required()->type_name("FILE.wav");
  app->footer(
      "Give exactly one of --ticks and --seconds. The first tick is the song's first row: the\n"
      "render starts with no lead-in silence, set up as the show's start-up does.\n"
      "\n"
      "Examples:\n"
      "  introtool music --seconds 60 --out song.wav\n"
      "  introtool music --module mysong.fc14 --ticks 500 --out first-ten-seconds.wav\n"
      "  introtool music --release release.txt --seconds 30 --out first.wav");
  return Command{app, [options] { return RunMusic(*options); }};
}

}  // namespace tools
