// dx_types.h -- the platform's constant names and values, in our own definitions.
// The portable core speaks the platform's vocabulary (render states, vertex formats,
// messages, keys) without including any platform header. Everything lives in
// namespace dx so it never clashes with the real headers in the Windows backend.
#pragma once

#include <cstdint>

#include "core/plain_types.h"

namespace dx {

using HResult = int32_t;

// Supplies the numeric constants and two plain records that let code speak to Direct3D 8 and Win32
// without their headers. The values must equal the platform's own, because they stand for the same
// arguments, states and messages.
constexpr HResult S_OK = 0;
// The cast makes the code a negative number, -2147467259, as failure codes are in a signed
// HRESULT.
constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);

// --- Direct3D 8 ----------------------------------------------------------
constexpr uint32_t D3D_SDK_VERSION = 120;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;
constexpr uint32_t D3DDEVTYPE_HAL = 1;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;

constexpr uint32_t D3DFMT_A8R8G8B8 = 21;
constexpr uint32_t D3DFMT_D16 = 80;
// Direct3D keeps a system-memory copy of managed resources, so they survive a device reset without
// being recreated.
constexpr uint32_t D3DPOOL_MANAGED = 1;
constexpr uint32_t D3DMULTISAMPLE_NONE = 0;
// The back buffer's contents are undefined after a present, so each frame has to be drawn in full.
constexpr uint32_t D3DSWAPEFFECT_DISCARD = 1;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;

constexpr uint32_t D3DCLEAR_TARGET = 1;
constexpr uint32_t D3DTS_PROJECTION = 3;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;

constexpr uint32_t D3DFVF_XYZ = 0x002;
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
// A vertex is three position floats, a 32-bit colour and two texture coordinates, in that order:
// 12 + 4 + 8 = 24 bytes.
constexpr uint32_t kSpriteVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
// XYZRHW positions are already in screen space and skip transformation and lighting; a vertex
// takes 16 + 4 = 20 bytes.
constexpr uint32_t kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;             // 0x44

// Render states.
constexpr uint32_t D3DRS_ZENABLE = 7;
constexpr uint32_t D3DRS_FILLMODE = 8;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_FOGENABLE = 28;
constexpr uint32_t D3DRS_FOGTABLEMODE = 35;
constexpr uint32_t D3DRS_LIGHTING = 137;

constexpr uint32_t D3DFILL_SOLID = 3;
constexpr uint32_t D3DFOG_NONE = 0;
constexpr uint32_t D3DCULL_NONE = 1;
// The cull modes name the winding that is thrown away, not the one that is kept.
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;

// Texture stage states.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_ADDRESSU = 13;
constexpr uint32_t D3DTSS_ADDRESSV = 14;
constexpr uint32_t D3DTSS_MAGFILTER = 16;
constexpr uint32_t D3DTSS_MINFILTER = 17;

// As a stage's colour operation this ends the cascade, turning off that stage and the ones after
// it.
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTEXF_POINT = 1;
constexpr uint32_t D3DTEXF_LINEAR = 2;

// --- Win32 windowing and input ---------------------------------------------
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so mask it with 0xFFF0 before
// comparing.
constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t SC_MONITORPOWER = 0xF170;

constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_UP = 0x26;
constexpr int VK_DOWN = 0x28;

// --- Records ----------------------------------------------------------------
// D3DPRESENT_PARAMETERS of Direct3D 8: thirteen 32-bit fields.
struct PresentParameters {
  uint32_t BackBufferWidth;
  uint32_t BackBufferHeight;
  uint32_t BackBufferFormat;
  uint32_t BackBufferCount;
  uint32_t MultiSampleType;
  uint32_t SwapEffect;
  // A pointer takes four bytes in a 32-bit build, which makes the record 13 x 4 = 52 bytes.
  void* hDeviceWindow;
  uint32_t Windowed;
  uint32_t EnableAutoDepthStencil;
  uint32_t AutoDepthStencilFormat;
  uint32_t Flags;
  uint32_t FullScreen_RefreshRateInHz;
  uint32_t FullScreen_PresentationInterval;
};

// Step between rows by Pitch, not by width times pixel size, since a row may carry padding.
struct LockedRect {
  int32_t Pitch;  // bytes from one row to the next
  void* pBits;
};

}  // namespace dx
