// fc14_voice.cpp -- per-tick sound shaping of one voice: the frequency and volume programs,
// vibrato, portamento and pitch bend, ending in the period and volume sent to the mixer.
#include "music/fc14_player.h"
#include "music/mixer.h"

namespace music {

const uint16_t PeriodTable[128] = {
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  906,   // 0
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480,  453,   // 12
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240,  226,   // 24
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,   // 36
    113,  113,  113,  113,  113,  113,  113,  113,  113,  113,  113,  113,   // 48
    3424, 3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812,  // 60
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  906,   // 72
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480,  453,   // 84
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240,  226,   // 96
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,   // 108
    113,  113,  113,  113,  113,  113,  113,  113,                           // 120
};

namespace {

constexpr uint16_t kLowestPeriod = 113;
constexpr uint16_t kHighestPeriod = 3424;

// One voice's modulation steps on one player, sent to one mixer.
struct Modulation {
  Fc14Player& player;
  VoiceMixer& mixer;

  uint8_t FrequencyByte(const PlayerVoice& voice, uint32_t ahead) {
    return BlockStoreByte(player.stores.frequencySequences,
                          voice.frequencyProgram * kBlockSize + voice.frequencyPosition + ahead, kCmdEnd);
  }

  uint8_t VolumeByte(const PlayerVoice& voice, uint32_t ahead) {
    return BlockStoreByte(player.stores.volumeSequences,
                          uint32_t{voice.volumeProgram} + voice.volumePosition + ahead, kCmdEnd);
  }

  const int8_t* SampleAt(uint32_t offset) {
    // An offset past the store leaves the pointer at its end, where the mixer plays nothing.
    return player.stores.samples + (offset < kSampleStoreSize ? offset : kSampleStoreSize);
  }

  // --- Frequency program.

  void StartSound(PlayerVoice& voice, uint8_t operand) {
    const SoundRecord& sound = player.stores.sounds[operand & 63];
    mixer.SetSampleStart(SampleAt(sound.start));
    mixer.SetSampleLength(sound.length);
    mixer.TriggerVoice(1);
    mixer.SetSampleStart(SampleAt(sound.start + sound.loopStart));
    mixer.SetSampleLength(sound.loopLength);
    // The envelope restarts on this very tick unless a sustain or slide is running.
    voice.volumePosition = 0;
    voice.volumeStepCounter = 1;
  }

  void ChangeSound(uint8_t operand) {
    const SoundRecord& sound = player.stores.sounds[operand & 63];
    mixer.SetSampleStart(SampleAt(sound.start));
    mixer.SetSampleLength(sound.length);
  }

  void RunFrequencyProgram(PlayerVoice& voice) {
    // commandsAllowed: whether E0 and E1 count as commands; a byte reached through E0 reads them as
    // transpose values.
    bool commandsAllowed = true;
    for (int decoded = 0; decoded < kDecodeLimit; ++decoded) {
      if (commandsAllowed && voice.frequencySustain != 0) {
        voice.frequencySustain -= 1;
        return;
      }
      const uint8_t command = FrequencyByte(voice, 0);
      if (commandsAllowed && command == kCmdEnd) return;
      if (commandsAllowed && command == kCmdLoop) {
        voice.frequencyPosition = FrequencyByte(voice, 1) & 63;
        commandsAllowed = false;
        continue;
      }
      commandsAllowed = true;
      switch (command) {
        case kCmdSetSound:
          StartSound(voice, FrequencyByte(voice, 1));
          voice.frequencyPosition += 2;
          break;
        case kCmdChangeSound:
          ChangeSound(FrequencyByte(voice, 1));
          voice.frequencyPosition += 2;
          break;
        case kCmdSilence:
          mixer.TriggerVoice(0);
          voice.frequencyPosition += 3;
          break;
        case kCmdJump:
          voice.frequencyProgram = FrequencyByte(voice, 1);
          voice.frequencyPosition = 0;
          continue;  // decoding starts again on the new block, E0 and E1 included
        case kCmdBendOrSlide:
          voice.bendSpeed = static_cast<int8_t>(FrequencyByte(voice, 1));
          voice.bendTime = FrequencyByte(voice, 2);
          voice.frequencyPosition += 3;
          break;
        case kCmdSustain:
          voice.frequencySustain = FrequencyByte(voice, 1);
          voice.frequencyPosition += 2;
          continue;  // the sustain test again, then E0 and E1 are commands once more
        case kCmdVibrato:
          voice.vibratoSpeed = FrequencyByte(voice, 1);
          voice.vibratoDepth = FrequencyByte(voice, 2);
          voice.frequencyPosition += 3;
          break;
        default:
          break;  // the byte is itself the transpose
      }
      voice.frequencyTranspose = FrequencyByte(voice, 0);
      voice.frequencyPosition += 1;
      return;
    }
    // Decode limit reached: the rest of this tick is as if the end command had been read.
  }

  // --- Volume program.

  // Acts on every second call; a downward speed (bit 7) cuts the volume to 0 on its first step.
  void Slide(PlayerVoice& voice) {
    voice.slideToggle ^= 0xFF;
    if (voice.slideToggle == 0) return;
    voice.slideTime -= 1;
    voice.volume = static_cast<uint8_t>(voice.volume + voice.slideSpeed);
    if (voice.slideSpeed & 0x80) {
      voice.slideTime = 0;
      voice.volume = 0;
    }
  }

  void RunVolumeProgram(PlayerVoice& voice) {
    if (voice.volumeSustain != 0) {
      voice.volumeSustain -= 1;
      return;
    }
    if (voice.slideTime != 0) {
      Slide(voice);
      return;
    }
    voice.volumeStepCounter -= 1;  // from 0 it wraps: a speed of 0 acts as 256
    if (voice.volumeStepCounter != 0) return;
    voice.volumeStepCounter = voice.volumeStepSpeed;

    for (int decoded = 0; decoded < kDecodeLimit; ++decoded) {
      const uint8_t command = VolumeByte(voice, 0);
      switch (command) {
        case kCmdEnd:
          return;
        case kCmdBendOrSlide:
          voice.slideSpeed = VolumeByte(voice, 1);
          voice.slideTime = VolumeByte(voice, 2);
          voice.volumePosition += 3;
          Slide(voice);
          return;
        case kCmdSustain:
          voice.volumeSustain = VolumeByte(voice, 1);
          voice.volumePosition += 2;
          return;
        case kCmdLoop:
          // The operand counts from the block's first byte, the position from the program's.
          voice.volumePosition = static_cast<uint8_t>((VolumeByte(voice, 1) & 63) - kVolumeProgramStart);
          continue;
        default:
          voice.volume = command;
          voice.volumePosition += 1;
          return;
      }
    }
  }

  // --- Period.

  int32_t Vibrato(PlayerVoice& voice, uint32_t index) {
    if (voice.vibratoDelay != 0) {
      voice.vibratoDelay -= 1;
      return 0;
    }
    const uint8_t depth = voice.vibratoDepth & 0x7F;
    const uint8_t span = static_cast<uint8_t>(2 * depth);
    if (!voice.vibratoRising) {
      if (voice.vibratoValue >= voice.vibratoSpeed) {
        voice.vibratoValue -= voice.vibratoSpeed;
      } else {
        voice.vibratoValue = 0;
        voice.vibratoRising = 1;
      }
    } else {
      voice.vibratoValue += voice.vibratoSpeed;
      if (voice.vibratoValue >= span) {
        voice.vibratoValue = span;
        voice.vibratoRising = 0;
      }
    }
    int32_t offset = static_cast<int8_t>(static_cast<uint8_t>(voice.vibratoValue - depth));
    // Wider in the lower octaves, so the vibrato is the same interval everywhere.
    for (uint32_t octave = index / 12; octave < 4; ++octave) offset *= 2;
    return offset;
  }

  void Portamento(PlayerVoice& voice) {
    voice.portamentoToggle ^= 0xFF;
    const uint8_t parameter = voice.portamento;
    if (voice.portamentoToggle != 0xFF || parameter == 0) return;
    const int32_t change = parameter <= 31 ? -parameter : (parameter & 31);
    voice.pitchOffset = static_cast<int16_t>(voice.pitchOffset + change);
  }

  void PitchBend(PlayerVoice& voice) {
    voice.bendToggle ^= 1;
    if (voice.bendToggle != 1 || voice.bendTime == 0) return;
    voice.bendTime -= 1;
    voice.pitchOffset = static_cast<int16_t>(voice.pitchOffset - voice.bendSpeed);
  }
};

}  // namespace

void Fc14Player::UpdateVoice(PlayerVoice& voice, VoiceMixer& mixer) {
  Modulation modulation{*this, mixer};
  mixer.SelectVoice(voice.voiceIndex);
  modulation.RunFrequencyProgram(voice);
  modulation.RunVolumeProgram(voice);

  const uint8_t transpose = voice.frequencyTranspose;
  const uint32_t index =
      (transpose & 0x80) ? transpose & 0x7F : (transpose + voice.note + voice.noteTranspose) & 0x7F;
  int32_t period = PeriodTable[index];
  period += modulation.Vibrato(voice, index);
  modulation.Portamento(voice);
  modulation.PitchBend(voice);

  // In 16 bits: a sum below zero wraps to a large period and so clamps to the lowest pitch.
  uint16_t final = static_cast<uint16_t>(period + voice.pitchOffset);
  if (final < kLowestPeriod) final = kLowestPeriod;
  if (final > kHighestPeriod) final = kHighestPeriod;
  mixer.SetPeriod(final);
  mixer.SetVolume(voice.volume);
}

}  // namespace music
