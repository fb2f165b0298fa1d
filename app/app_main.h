// app_main.h -- the entry function shared by every platform's main.
#pragma once

#include "platform/platform.h"

// Creates the application on the platform services the program has set up and runs it:
// 0 after a normal run, -1 when the window, the device or the scene could not be made.
int IntroEntry(const dx::PlatformServices& services, void* instance);

// The same run in steps, for hosts that cannot block (the web page). IntroStart creates the
// application (0, or -1 as above); each IntroStep is one pass of the run loop and returns
// false once the show has ended and been torn down.
int IntroStart(const dx::PlatformServices& services, void* instance);
bool IntroStep();
// Such a host has no audio thread: it says so before IntroStart, then polls the music's
// stream whenever its sound output has played on.
void IntroSetMusicPolledByHost();
void IntroPollMusic();
