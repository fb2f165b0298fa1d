// music_control.h -- the music's control interface, called on the main thread, and the
// mixer's side of the audio stream. After MusicStart the music plays by itself; MusicStop
// returns once the audio thread has ended (or after 2 s), at once when there is no stream.
#pragma once

#include <cstdint>

#include "platform/render_device.h"
#include "platform/sound_output.h"

// Clears the player, sets up the mixer and the stream on `sound` (null: no sound), sets the
// master volume.
void MusicInit(dx::SoundSystem* sound, dx::WindowHandle window, int32_t masterVolume);
// (MusicLoad, the module loader, is declared in music/fc14_player.h.)
// Pre-fills the stream, starts it, then marks the player as playing.
void MusicStart();
// Stops the stream and its thread, then clears the player.
void MusicStop();

void MixerInit(void (*tickCallback)(), dx::SoundSystem* sound, dx::WindowHandle window);
void MixerStart();
void MixerStop();
// The stream's fill callback: ten mixer ticks into the half-buffer image, then written out.
void RenderHalf();

// The half-buffer image RenderHalf fills: 10 ticks x 882 frames x (left, right).
constexpr int kHalfBufferSamples = 10 * 882 * 2;
extern int16_t halfBufferImage[kHalfBufferSamples];
