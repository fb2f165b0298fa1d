// error_names.cpp -- the table behind ErrorName: the codes Direct3D 8, DirectSound and COM
// document for the calls the show makes.
#include "platform/error_names.h"

#include <cstdint>

namespace dx {
namespace {

// Turns a failure code into its symbolic name by scanning a small constant table from the top. A
// code that is not listed gives null, so a caller needs its own text for that case. The names are
// string literals, which stay valid for the whole run and must not be freed.
struct NamedError {
  uint32_t code;
  const char* name;
};

constexpr NamedError kNames[] = {
    {0x80004001u, "E_NOTIMPL"},
    {0x80004002u, "E_NOINTERFACE"},
    {0x80004005u, "E_FAIL"},
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866u, "D3DERR_NOTFOUND"},
    {0x88760867u, "D3DERR_MOREDATA"},
    {0x88760868u, "D3DERR_DEVICELOST"},
    {0x88760869u, "D3DERR_DEVICENOTRESET"},
    {0x8876086Au, "D3DERR_NOTAVAILABLE"},
    {0x8876086Bu, "D3DERR_INVALIDDEVICE"},
    {0x8876086Cu, "D3DERR_INVALIDCALL"},
    {0x8876086Du, "D3DERR_DRIVERINVALIDCALL"},
    {0x8878000Au, "DSERR_ALLOCATED"},
    {0x88780078u, "DSERR_NODRIVER"},
    {0x88780096u, "DSERR_BUFFERLOST"},
};

}  // namespace

const char* ErrorName(HResult result) {
  for (const NamedError& entry : kNames) {
    // HResult is signed and the table unsigned: the cast turns -2147467259 back into 0x80004005,
    // which matches E_FAIL.
    if (entry.code == static_cast<uint32_t>(result)) return entry.name;
  }
  return nullptr;
}

}  // namespace dx
