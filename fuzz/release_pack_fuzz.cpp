// release_pack_fuzz.cpp -- any bytes as the tail of a program file: the release pack's reader
// and the checks that decide whether the show uses it (each picture decoded at its slot's size,
// the song through the player's loader checks). What it accepts is written back the same. The
// same bytes as a whole Windows program: where its content ends before a signature.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/release_content.h"
#include "core/crc32.h"
#include "core/pe_signature.h"
#include "data/release_pack.h"

namespace {

// Half the inputs get the checksum their entries need, so that mutations reach the entries,
// the pictures and the song instead of stopping at the checksum.
void Reseal(std::vector<uint8_t>* bytes) {
  if (bytes->size() < core::kReleaseTrailerSize || ((*bytes)[0] & 1) == 0) return;
  uint8_t* trailer = bytes->data() + bytes->size() - core::kReleaseTrailerSize;
  const uint32_t length = core::ReadU32Le(trailer + 8);
  if (length > bytes->size() - core::kReleaseTrailerSize) return;
  const uint32_t crc = core::Crc32(0, trailer - length, length);
  for (int i = 0; i < 4; ++i) trailer[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so the sanitizers see a read one byte past the end.
  std::vector<uint8_t> bytes(data, data + size);
  Reseal(&bytes);
  app::ShowContent content;
  std::string why;
  const app::ReleaseState state = app::UseReleasePack(bytes.data(), bytes.size(), &content, &why);
  if (state == app::ReleaseState::kDamaged && (why.empty() || why.find('\n') != std::string::npos))
    std::abort();

  // As the program reads its own file (its first KiBs, a few bytes before the table) and as the
  // kit reads the whole of it: the content never ends past the file or before the headers.
  for (const size_t headSize : {std::min(bytes.size(), core::kPeHeadBytes), bytes.size()}) {
    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + static_cast<long>(headSize));
    core::PeSignature signature;
    if (!core::FindPeSignature(head.data(), head.size(), bytes.size(), &signature)) continue;
    if (signature.tableAt + signature.tableSize != bytes.size() ||
        signature.entryAt + 8 > signature.tableAt || signature.checksumAt + 4 > signature.tableAt)
      std::abort();
    const size_t count =
        std::min<size_t>(static_cast<size_t>(signature.tableAt), core::kPeTableAlignment - 1);
    const std::vector<uint8_t> before(bytes.begin() + static_cast<long>(signature.tableAt - count),
                                      bytes.begin() + static_cast<long>(signature.tableAt));
    const uint64_t end = core::SignedContentEnd(signature, before.data(), before.size());
    if (end > signature.tableAt || signature.tableAt - end >= core::kPeTableAlignment) std::abort();
    core::PeChecksum(bytes.data(), static_cast<size_t>(end), signature.checksumAt);
  }

  data::ReleasePack pack;
  if (data::ReadReleasePack(bytes.data(), bytes.size(), &pack, &why) != data::PackState::kFound) return 0;
  // A pack that reads whole is exactly what the writer makes of its entries.
  const std::vector<uint8_t> written = data::WriteReleasePack(pack);
  const size_t packSize = data::ReleasePackSize(bytes.data(), bytes.size());
  if (packSize != written.size() && !(pack.empty() && written.empty())) std::abort();
  if (!pack.empty() && !std::equal(written.begin(), written.end(), bytes.end() - static_cast<long>(packSize)))
    std::abort();
  return 0;
}
