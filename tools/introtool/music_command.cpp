// music_command.cpp -- introtool music: renders the embedded module (or a module file) offline
// to a 44 100 Hz 16-bit stereo WAV, set up as the show's start-up does.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/embedded_assets.h"
#include "music/fc14_player.h"
#include "music/mixer.h"
#include "music/module_check.h"
#include "tools/introtool/commands.h"
#include "tools/common/wav_writer.h"

namespace tools {

namespace {

constexpr uint32_t kTicksPerSecond = 50;
constexpr int32_t kMasterVolume = 128;
constexpr size_t kLargestModuleFile = 16u << 20;
// The WAV header counts data bytes in 32 bits.
constexpr uint64_t kMostTicks = (0xFFFFFFFFull - 36) / (kTickSamples * 2);

// One line on stderr; the command's failure status.
int Fail(const char* format, ...) {
  std::fprintf(stderr, "introtool music: ");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  return 1;
}

// A whole number, or with --seconds a decimal number of seconds, as ticks.
bool ParseTicks(const char* text, bool seconds, uint64_t* ticks) {
  uint64_t whole = 0;
  const char* p = text;
  if (!*p) return false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    if (whole > kMostTicks) return false;
  }
  if (!seconds) {
    *ticks = whole;
    return *p == '\0';
  }
  uint64_t fraction = 0;
  uint64_t scale = 1;
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      if (scale < 1000000) {
        fraction = fraction * 10 + static_cast<uint64_t>(*p - '0');
        scale *= 10;
      }
    }
  }
  if (*p != '\0' || p == text) return false;
  *ticks = whole * kTicksPerSecond + fraction * kTicksPerSecond / scale;
  return true;
}

bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  uint8_t chunk[65536];
  size_t got;
  bool ok = true;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (bytes->size() + got > kLargestModuleFile) {
      ok = false;
      break;
    }
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  ok = ok && !std::ferror(file);
  std::fclose(file);
  return ok;
}

// As at start-up: the player cleared, the mixer reset with the player as its tick, the module
// loaded, and playing from the first tick on.
void StartPlayer(const uint8_t* module, size_t size) {
  PlayerClear();
  MixerReset();
  MixerSetMasterVolume(kMasterVolume);
  MixerSetTickCallback(PlayerTick);
  fc14Player.initialised.store(1);
  MusicLoad(module, size);
  fc14Player.playing.store(1);
}

}  // namespace

int RunMusicCommand(int argc, char** argv) {
  const char* modulePath = nullptr;
  const char* outPath = nullptr;
  const char* count = nullptr;
  bool countIsSeconds = false;
  for (int i = 0; i < argc; ++i) {
    const char* option = argv[i];
    const bool known = !std::strcmp(option, "--module") || !std::strcmp(option, "--out") ||
                       !std::strcmp(option, "--ticks") || !std::strcmp(option, "--seconds");
    if (!known) return Fail("unknown argument '%s'", option);
    if (i + 1 >= argc) return Fail("%s needs a value", option);
    const char* value = argv[++i];
    if (!std::strcmp(option, "--module")) {
      modulePath = value;
    } else if (!std::strcmp(option, "--out")) {
      outPath = value;
    } else {
      if (count) return Fail("give one of --ticks and --seconds, once");
      count = value;
      countIsSeconds = !std::strcmp(option, "--seconds");
    }
  }
  if (!count) return Fail("--ticks N or --seconds S is required");
  if (!outPath) return Fail("--out FILE.wav is required");
  uint64_t ticks = 0;
  if (!ParseTicks(count, countIsSeconds, &ticks) || ticks > kMostTicks) {
    return Fail("'%s' is not a length that fits one WAV file", count);
  }

  std::vector<uint8_t> file;
  const uint8_t* module = kAsset_song_fc14;
  size_t moduleSize = kAsset_song_fc14_size;
  if (modulePath) {
    if (!ReadFile(modulePath, &file)) return Fail("cannot read module file '%s'", modulePath);
    module = file.data();
    moduleSize = file.size();
  } else if (moduleSize == 0) {
    return Fail("this build carries no embedded module (data/assets/song.fc14); use --module FILE");
  }
  const ModuleVerdict verdict = CheckModule(module, moduleSize);
  if (!verdict.accepted) return Fail("%s: %s", modulePath ? modulePath : "embedded module", verdict.reason);

  WavWriter wav;
  const uint32_t frames = static_cast<uint32_t>(ticks * kTickFrames);
  if (!wav.Open(outPath, frames, 2, kOutputRate)) return Fail("cannot create '%s'", outPath);

  StartPlayer(module, moduleSize);
  static int16_t samples[kTickSamples];
  MixerSetOutput(samples);
  for (uint64_t tick = 0; tick < ticks; ++tick) {
    MixTick();
    ConvertTick();
    if (!wav.Append(samples, kTickSamples)) break;
  }
  PlayerClear();
  if (!wav.Close()) return Fail("writing '%s' failed", outPath);
  return 0;
}

}  // namespace tools
