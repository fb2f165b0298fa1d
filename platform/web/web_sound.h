// web_sound.h -- the sound output inside a web page: the show's looping buffer lives here, and
// the page's Web Audio node takes its samples from it (PullSound) as the audio clock runs, which
// is what moves the play position the stream polls.
#pragma once

#include <cstdint>

#include "platform/sound_output.h"

namespace web {

// The most frames one PullSound hands over.
constexpr int kMaxPullFrames = 8192;

// The sound system for dx::Platform().sound: one 44 100 Hz 16-bit stereo looping buffer.
dx::SoundSystem* WebSoundSystem();

// Copies the next `frames` stereo frames (at most kMaxPullFrames) from the play position into
// a scratch area, left and right interleaved, and moves the position on, wrapping around. While
// the buffer is not playing (before Play, after Stop, or without a buffer) the frames are silence
// and nothing moves. Returns the scratch area.
const int16_t* PullSound(int frames);
// True while the looping buffer is playing: the stream then wants its poll after a pull.
bool SoundPlaying();

}  // namespace web
