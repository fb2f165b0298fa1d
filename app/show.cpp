// show.cpp -- the show object: the picture decoder and the application, made and torn down
// together, driven in passes.
#include "app/show.h"

#include "app/intro_app.h"
#include "gfx/gif/gif_decoder.h"

namespace app {

Show::Show(const dx::PlatformServices& services, const ShowContent& content)
    : services_(services),
      // The decoder is made before the application and goes after it: the application loads
      // its pictures through it.
      decoder_(std::make_unique<gfx::GifDecoder>()),
      app_(std::make_unique<IntroApp>(*decoder_, content)) {}

Show::~Show() {
  // A show dropped while it runs is torn down as if it had ended: textures, device and sound go
  // in their usual order.
  if (running_) app_->Teardown();
  app_.reset();
  decoder_.reset();
}

int Show::Start(void* instance) {
  if (app_->Create(services_, instance) < 0) return -1;
  app_->BeginRun();
  running_ = true;
  return 0;
}

bool Show::Step() {
  if (!running_) return false;
  if (app_->RunPass()) return true;
  running_ = false;
  app_->Teardown();
  return false;
}

int Show::Run(void* instance) {
  if (Start(instance) < 0) return -1;
  while (Step()) {
  }
  return 0;
}

void Show::SetMusicPolledByHost() { app_->music.stream().SetPolledByHost(); }

void Show::PollMusic() { app_->music.stream().Poll(); }

bool Show::EndedThroughPages() const { return app_->exitFade.quitPosted && !app_->QuitByUser; }

std::string Show::Choices() const {
  const menu::OptionMenu& menu = app_->pages.optionMenu;
  std::string choices;
  for (int i = 0; i < menu.optionCount; ++i) choices += menu.optionFlags[i] ? 'Y' : 'N';
  return choices;
}

int Show::OptionRowAt(int x, int y) const { return app_->pages.OptionRowAt(x, y); }

int Show::HighlightedOptionRow() const {
  const menu::OptionMenu& menu = app_->pages.optionMenu;
  return menu.page == 0 ? menu.HighlightedRow() : -1;
}

}  // namespace app
