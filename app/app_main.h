// app_main.h -- the entry function shared by every platform's main.
#pragma once

// Creates the application on the platform services already set up and runs it:
// 0 after a normal run, -1 when the window, the device or the scene could not be made.
int IntroEntry(void* instance);
