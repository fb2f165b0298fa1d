// exit_fade.h -- the end of the intro: once the exit has been requested the whole picture
// darkens to black over 128 frames while the scene keeps running, then the quit is posted.
#pragma once

#include <cstdint>

// Alpha of the black overlay: 0, 2, ..., 254 on the fade's 128 frames, then 256.
extern int32_t fadeLevel;

// Blends every pixel of the screen with black, alpha/255 being black's weight (low 8 bits).
void DrawFadeOverlay(int alpha);

// One frame of the fade: the overlay at fadeLevel, or, once the level has passed 254, the quit
// request (PostQuitMessage(0)) and no overlay.
void ExitFadeStep();

// The last step of the scene composition: the menu keys, then SPACE, or in SPACE's place the
// exit-fade step once the exit has been requested (so the fade starts the frame after).
void PollKeysOrExitFade();
