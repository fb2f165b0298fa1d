// dsound_system.h -- the sound-output seam on Windows: adapters over the real DirectSound
// device and its buffers.
#pragma once

#include "platform/sound_output.h"

namespace win32 {

// The sound system for PlatformServices::sound. DirectSoundCreate on the default device. Without
// a sound device the creation fails and the show runs silent.
dx::SoundSystem* DirectSoundSystem();

}  // namespace win32
