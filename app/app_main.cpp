// app_main.cpp -- the global objects and the entry function.
#include "app/app_main.h"

#include "app/intro_app.h"

// The one application object. Its destructor releases the picture textures at exit.
IntroApp introApp;

int IntroEntry(void* instance) {
  if (introApp.Create(instance) < 0) return -1;
  introApp.Run();
  return 0;
}

int IntroStart(void* instance) {
  if (introApp.Create(instance) < 0) return -1;
  introApp.BeginRun();
  return 0;
}

bool IntroStep() {
  if (introApp.RunPass()) return true;
  introApp.Teardown();
  return false;
}
