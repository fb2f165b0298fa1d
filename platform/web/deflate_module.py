#!/usr/bin/env python3
# deflate_module.py -- the module as the page carries it: one raw deflate stream (no header, no
# checksum) in which the text block is a stored block, its 2616 bytes verbatim, so that the
# release kit finds and rewrites them in the element's decoded bytes without inflating anything.
#   python3 deflate_module.py intro.wasm intro.wasm.deflate
# The stream: the bytes before the block at level 9, ended by a full flush (byte-aligned), then
# one stored block (not final) holding the block, then the bytes after it from a fresh level-9
# compressor, final. The same module gives the same bytes.
import sys
import zlib

BLOCK_SIZE = 2616
SEPARATOR = b"X" * 128
SEPARATOR_OFFSETS = (0x008, 0x0D8, 0x568, 0x720, 0x9B0)


def find_blocks(module):
    """Every offset at which the five separators sit at their places within a block."""
    found = []
    start = module.find(SEPARATOR)
    while start >= 0:
        at = start - SEPARATOR_OFFSETS[0]
        if at >= 0 and at + BLOCK_SIZE <= len(module) and all(
                module[at + offset:at + offset + len(SEPARATOR)] == SEPARATOR for offset in SEPARATOR_OFFSETS):
            found.append(at)
        start = module.find(SEPARATOR, start + 1)
    return found


def raw_compressor():
    return zlib.compressobj(9, zlib.DEFLATED, -15)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: deflate_module.py MODULE OUT")
    with open(sys.argv[1], "rb") as source:
        module = source.read()
    found = find_blocks(module)
    if len(found) != 1:
        sys.exit(f"{sys.argv[1]}: {len(found)} text blocks in the module; expected exactly one")
    at = found[0]
    before = raw_compressor()
    head = before.compress(module[:at]) + before.flush(zlib.Z_FULL_FLUSH)
    stored = bytes([0x00]) + BLOCK_SIZE.to_bytes(2, "little") + (BLOCK_SIZE ^ 0xFFFF).to_bytes(2, "little")
    after = raw_compressor()
    tail = after.compress(module[at + BLOCK_SIZE:]) + after.flush(zlib.Z_FINISH)
    stream = head + stored + module[at:at + BLOCK_SIZE] + tail
    if zlib.decompress(stream, -15) != module:
        sys.exit(f"{sys.argv[1]}: the stream does not inflate to the module")
    with open(sys.argv[2], "wb") as out:
        out.write(stream)


if __name__ == "__main__":
    main()
