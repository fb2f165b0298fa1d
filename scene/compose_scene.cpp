// compose_scene.cpp -- the scene composition: the layers of the show back to front.
#include "app/intro_app.h"

dx::HResult IntroApp::ComposeScene() { return 0; }
