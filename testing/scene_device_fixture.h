// scene_device_fixture.h -- a software render device behind the device trace, handed to the
// layer under test with a set of sine tables, so scene tests can read both the calls a layer
// makes and its pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "core/projection.h"
#include "core/screen.h"
#include "core/sine_tables.h"
#include "gfx/draw_context.h"
#include "gfx/image_texture.h"
#include "platform/soft/soft_device.h"
#include "tools/common/trace_device.h"

// One vertex of a traced DrawPrimitiveUP, whichever record it came from.
struct TracedVertex {
  float x = 0, y = 0, z = 0, rhw = 0;
  uint32_t diffuse = 0;
  float u = 0, v = 0;
};

class SceneDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace_ = std::tmpfile();
    ASSERT_NE(trace_, nullptr);
    system_ = tools::CreateTracingRenderSystem(soft::CreateSoftwareRenderSystem(nullptr), trace_,
                                               [] { return int64_t{1}; });
    dx::PresentParameters parameters = {};
    parameters.BackBufferWidth = core::kScreenWidth;
    parameters.BackBufferHeight = core::kScreenHeight;
    parameters.BackBufferFormat = dx::D3DFMT_A8R8G8B8;
    ASSERT_GE(system_->CreateDevice(0, dx::D3DDEVTYPE_HAL, nullptr, dx::D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &parameters, &device_),
              0);
    // The show's projection: screen pixels, y downwards.
    const core::Matrix projection =
        core::OrthoOffCenterMatrix(0.0f, static_cast<float>(core::kScreenWidth),
                                   static_cast<float>(core::kScreenHeight), 0.0f, 0.0f, 1.0f);
    device_->SetTransform(dx::D3DTS_PROJECTION, &projection);
    device_->Clear(0, nullptr, dx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    TakeTrace();
  }

  void TearDown() override {
    for (gfx::ImageTexture& picture : pictures_) picture.ReleaseTexture();
    if (device_ != nullptr) {
      device_->EndScene();
      device_->Release();
    }
    if (system_ != nullptr) system_->Release();
    if (trace_ != nullptr) std::fclose(trace_);
  }

  // The trace lines written since the last call, without the frame markers.
  std::vector<std::string> TakeTrace() {
    std::fflush(trace_);
    std::fseek(trace_, traceRead_, SEEK_SET);
    std::vector<std::string> lines;
    std::string line;
    for (int c = std::fgetc(trace_); c != EOF; c = std::fgetc(trace_)) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      if (line.compare(0, 6, "frame ") != 0) lines.push_back(line);
      line.clear();
    }
    traceRead_ = std::ftell(trace_);
    return lines;
  }

  // The vertices of every DrawPrimitiveUP among `lines`, one quad of four per draw.
  static std::vector<std::vector<TracedVertex>> Quads(const std::vector<std::string>& lines) {
    std::vector<std::vector<TracedVertex>> quads;
    for (const std::string& line : lines) {
      std::istringstream in(line);
      std::string name;
      int type = 0, count = 0, stride = 0;
      in >> name >> type >> count >> stride;
      if (name != "DrawPrimitiveUP") continue;
      std::vector<TracedVertex> quad(4);
      for (TracedVertex& vertex : quad) {
        std::string colour;
        in >> vertex.x >> vertex.y >> vertex.z;
        if (stride == 20) in >> vertex.rhw;
        in >> colour;
        vertex.diffuse = static_cast<uint32_t>(std::stoul(colour, nullptr, 16));
        if (stride == 24) in >> vertex.u >> vertex.v;
      }
      quads.push_back(quad);
    }
    return quads;
  }

  // A picture of the given size filled with one ARGB colour, made on the device.
  const gfx::ImageTexture& SolidPicture(int width, int height, uint32_t argb) {
    pictures_.emplace_back();
    gfx::ImageTexture& picture = pictures_.back();
    picture.width = width;
    picture.height = height;
    device_->CreateTexture(width, height, 1, 0, dx::D3DFMT_A8R8G8B8, dx::D3DPOOL_MANAGED, &picture.texture);
    dx::LockedRect locked = {};
    picture.texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < width; ++x) row[x] = argb;
    }
    picture.texture->UnlockRect(0);
    TakeTrace();
    return picture;
  }

  uint32_t Pixel(int x, int y) const {
    return soft::SoftwareBackBuffer(tools::UnwrapTracingDevice(device_))[y * core::kScreenWidth + x];
  }

  // Pixels of row y from x0 to x1 - 1 that are not `colour`.
  int CountRowPixelsNot(int y, int x0, int x1, uint32_t colour) const {
    int count = 0;
    for (int x = x0; x < x1; ++x) count += Pixel(x, y) != colour;
    return count;
  }

  // What a layer draws with: the traced device and the tables.
  gfx::DrawContext Context() const { return gfx::DrawContext{*device_, tables_}; }

  dx::RenderDevice* device_ = nullptr;
  const core::SineTables tables_;

 private:
  std::FILE* trace_ = nullptr;
  long traceRead_ = 0;
  dx::RenderSystem* system_ = nullptr;
  std::deque<gfx::ImageTexture> pictures_;  // stable addresses for the references handed out
};
