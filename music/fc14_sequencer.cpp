// fc14_sequencer.cpp -- the replayer's time base: ticks to rows, rows to patterns, patterns to
// song positions, and the note and instrument a row starts.
#include "music/fc14_player.h"
#include "music/mixer.h"

namespace music {

namespace {

// Signed 8-bit comparison, as the instrument and sequence numbers are compared with their counts.
bool BelowSigned(uint8_t value, uint8_t count) {
  return static_cast<int8_t>(value) < static_cast<int8_t>(count);
}

// The sequencer's steps on one player.
struct Sequencer {
  Fc14Player& player;

  const SequenceEntry& CurrentEntry() {
    const uint32_t position = player.song.songPosition;
    return player.stores.sequence[position < kSequenceCapacity ? position : 0];
  }

  uint8_t PatternByte(uint32_t offset) { return BlockStoreByte(player.stores.patterns, offset, 0); }

  // Steps the song by one entry, wrapping to the first; a non-zero speed byte takes effect at once.
  void StepSong() {
    Fc14Song& song = player.song;
    song.songPosition += 1;
    if (song.songPosition >= song.entryCount) song.songPosition = 0;
    const uint8_t speed = CurrentEntry().speed;
    if (speed != 0) {
      song.speed = speed;
      song.tickCounter = speed;
    }
  }

  void EndPattern(PlayerVoice& voice) {
    Fc14Song& song = player.song;
    voice.patternPosition = 0;
    // Only the first voice to end its pattern on a row tick steps the song; the others follow it.
    song.patternEndCounter = static_cast<uint8_t>(song.patternEndCounter + 1);
    if (song.patternEndCounter > 3) {
      song.patternEndCounter = 0;
      StepSong();
    }
    const SequenceEntry::Track& track = CurrentEntry().tracks[voice.voiceIndex & 3];
    voice.pattern = track.pattern;
    voice.noteTranspose = track.noteTranspose;
    voice.soundTranspose = track.soundTranspose;
  }

  void StartInstrument(PlayerVoice& voice, uint8_t instrument) {
    const Fc14Song& song = player.song;
    voice.volumePosition = 0;
    voice.volumeSustain = 0;
    voice.frequencyPosition = 0;
    voice.frequencySustain = 0;
    voice.vibratoRising = 0;
    if (!BelowSigned(instrument, song.volumeSequenceCount)) {
      // Silent until the next note.
      voice.volumeStepSpeed = 0;
      voice.volumeStepCounter = 0;
      voice.vibratoSpeed = 0;
      voice.vibratoDepth = 0;
      voice.vibratoDelay = 0;
      voice.volumeProgram = kEndVolumeProgram;
      voice.frequencyProgram = kEndBlock;
      return;
    }
    const uint8_t* header = &player.stores.volumeSequences[instrument * kBlockSize];
    voice.volumeStepSpeed = header[0];
    voice.volumeStepCounter = header[0];
    uint8_t frequencySequence = header[1];
    if (!BelowSigned(frequencySequence, song.frequencySequenceCount)) {
      frequencySequence = static_cast<uint8_t>(song.frequencySequenceCount - 1);
    }
    voice.vibratoSpeed = header[2];
    voice.vibratoDepth = header[3];
    voice.vibratoValue = header[3];
    voice.vibratoDelay = header[4];
    voice.volumeProgram = static_cast<uint16_t>(instrument * kBlockSize + kVolumeProgramStart);
    voice.frequencyProgram = frequencySequence;
  }
};

}  // namespace

void Fc14Player::Tick(VoiceMixer& mixer) {
  if (!initialised.load(std::memory_order_acquire) || !playing.load(std::memory_order_acquire)) {
    return;
  }
  song.tickCounter = static_cast<uint8_t>(song.tickCounter - 1);
  if (song.tickCounter == 0) {
    song.tickCounter = song.speed;
    song.patternEndCounter = 4;
    for (PlayerVoice& voice : voices) ReadRow(voice, mixer);
  }
  for (PlayerVoice& voice : voices) UpdateVoice(voice, mixer);
}

void Fc14Player::ReadRow(PlayerVoice& voice, VoiceMixer& mixer) {
  Sequencer sequencer{*this};
  mixer.SelectVoice(voice.voiceIndex);

  if (voice.patternPosition >= kPatternEnd ||
      sequencer.PatternByte(voice.pattern * kBlockSize + voice.patternPosition) == kPatternEndMarker) {
    sequencer.EndPattern(voice);
  }

  const uint32_t row = voice.pattern * kBlockSize + voice.patternPosition;
  const uint8_t note = sequencer.PatternByte(row);
  const uint8_t info = sequencer.PatternByte(row + 1);

  bool portamentoChange = false;
  if (note != 0) {
    voice.pitchOffset = 0;
    voice.portamento = 0;
    portamentoChange = true;
  } else if (info & 0xC0) {
    voice.portamento = 0;
    portamentoChange = true;
  }
  // The parameter is the following row's info byte (for the last row, the next block's second byte).
  if (portamentoChange && (info & 0x80)) voice.portamento = sequencer.PatternByte(row + 3);

  if (note & 0x7F) {
    voice.note = note & 0x7F;
    mixer.TriggerVoice(0);  // silent until the frequency program starts a sound
    sequencer.StartInstrument(voice, static_cast<uint8_t>((info & 0x3F) + voice.soundTranspose));
  }

  voice.patternPosition += 2;
}

}  // namespace music
