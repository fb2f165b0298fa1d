// scene_layout.cpp -- the layout record with its initial values.
#include "scene/scene_layout.h"

SceneLayout sceneLayout = {114, 382, 98, 420, 88, 12, 382, 255};
