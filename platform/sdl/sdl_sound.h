// sdl_sound.h -- the sound output through SDL2 audio: a 44 100 Hz 16-bit stereo device whose
// callback plays our looping buffer and advances its play position.
#pragma once

#include "platform/sound_output.h"

namespace sdl {

// The sound system for PlatformServices::sound. Opening fails quietly when there is no audio
// device (the show then runs silent).
dx::SoundSystem* SdlSoundSystem();

}  // namespace sdl
