#!/usr/bin/env python3
# make_seeds.py -- writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/:
# small pictures at the edges of the decoder's layout, and text blocks at the edges of the
# menu, the pages and the scroller; release packs after a program, and makers' pictures (PNG of
# each colour type, GIF89a). The show's own pictures are copied in beside them.
# Usage: python3 fuzz/make_seeds.py   (from anywhere; rewrites the files it owns)
import base64
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


# --- pictures ---------------------------------------------------------------------------------

def lzw_codes(indices, min_size, clear_every=None):
    """The codes (value, width) of a plain GIF LZW encoding of `indices`."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    codes = []
    width = min_size + 1
    table = {}
    next_code = end + 1

    def reset():
        nonlocal table, next_code, width
        table = {(i,): i for i in range(1 << min_size)}
        next_code = end + 1
        width = min_size + 1

    reset()
    codes.append((clear, width))
    current = ()
    emitted = 0
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        codes.append((table[current], width))
        emitted += 1
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        current = (index,)
        if clear_every and emitted % clear_every == 0:
            codes.append((clear, width))
            reset()
    if current:
        codes.append((table[current], width))
    codes.append((end, width))
    return codes


def pack(codes):
    bits, count, out = 0, 0, bytearray()
    for value, width in codes:
        bits |= value << count
        count += width
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 255)
    return bytes(out)


def blocks(data, size=255):
    out = bytearray()
    for i in range(0, len(data), size):
        chunk = data[i:i + size]
        out += bytes([len(chunk)]) + chunk
    return bytes(out) + b"\0"


def gif(width, height, stream, min_size, background=0, aspect=0, image=None, signature=b"GIF87a"):
    palette = b"".join(bytes((i * 7 % 256, i * 13 % 256, 255 - i)) for i in range(256))
    iw, ih = image or (width, height)
    header = signature + struct.pack("<HHBBB", width, height, 0xF7, background, aspect)
    descriptor = b"," + struct.pack("<HHHHB", 0, 0, iw, ih, 0)
    return header + palette + descriptor + bytes([min_size]) + stream + b";"


def pictures():
    out = {}
    ramp = [i % 4 for i in range(16)]
    out["min_2x2_code2"] = gif(2, 2, blocks(pack(lzw_codes([0, 1, 2, 3], 2))), 2)
    out["one_pixel"] = gif(1, 1, blocks(pack(lzw_codes([3], 2))), 2)
    # Colour indices above 255 under code size 9 (only the low eight bits count).
    wide = [300 + i for i in range(64)]
    out["code9_indices_over_255"] = gif(8, 8, blocks(pack(lzw_codes(wide, 9))), 9)
    # A varied stream that fills the string table to 4095 without a clear code.
    noise, x = [], 12345
    for _ in range(128 * 128):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        noise.append((x >> 16) % 200)
    out["table_full_128x128"] = gif(128, 128, blocks(pack(lzw_codes(noise, 8))), 8, background=3)
    out["clear_codes_midstream"] = gif(16, 16, blocks(pack(lzw_codes(ramp * 16, 2, clear_every=5))), 2)
    # More pixels than the screen holds: the extra ones are dropped.
    out["more_pixels_than_screen"] = gif(4, 4, blocks(pack(lzw_codes(ramp * 4, 2))), 2, image=(16, 4))
    # Cut inside a sub-block, and a zero-length block before the end code.
    whole = blocks(pack(lzw_codes(ramp * 4, 2)))
    out["cut_in_sub_block"] = gif(4, 4, whole[:len(whole) // 2], 2)[:-1]
    out["empty_block_before_end"] = gif(4, 4, blocks(pack(lzw_codes(ramp * 4, 2)[:-3])), 2)
    # A code above the one being defined.
    out["code_beyond_table"] = gif(4, 4, blocks(pack([(4, 3), (1, 3), (7, 3), (7, 3), (5, 3)])), 2)
    # Minimum code sizes just outside 2..9, and every alpha mode byte with a row padding byte.
    out["code_size_1"] = gif(2, 2, blocks(b"\x44\x01"), 1)
    out["code_size_10"] = gif(2, 2, blocks(b"\x00\x04\x00\x04"), 10)
    for mode in range(8):
        out["alpha_mode_%d" % mode] = gif(8, 2, blocks(pack(lzw_codes(ramp, 2))), 2, background=mode, aspect=mode)
    out["gif89a_signature"] = gif(2, 2, blocks(pack(lzw_codes([0, 1, 2, 3], 2))), 2, signature=b"GIF89a")
    out["header_only"] = b"GIF87a" + struct.pack("<HHBBB", 4, 4, 0xF7, 0, 0)
    return out


# --- text blocks ------------------------------------------------------------------------------

SIZE = 2616
SEPARATORS = (0x008, 0x0D8, 0x568, 0x720, 0x9B0)


def block(count=5, colour=0x00F0E030, title=b">>  GRAVELTRAK SHOWDOWNS +5  <<", names=None, credits=None,
          scroller=b"HELLO WORLD FROM KESTRAN... IF U WANNA TO CONTACT US CHECK NET...    r", pad_names=True,
          pad_scroller=True):
    b = bytearray(SIZE)
    b[0:4] = struct.pack("<I", colour)
    b[4:8] = struct.pack("<I", count & 0xFFFFFFFF)
    for offset in SEPARATORS:
        b[offset:offset + 128] = b"X" * 128
    b[0x090:0x090 + len(title)] = title
    if names is None:
        names = [b"UNLIMITED AMMO", b"NO SPRITE COLLISION"] + [b"OPTION%02d" % k for k in range(2, 32)]
    for k, name in enumerate(names):
        if pad_names:
            name = name.ljust(32, b" ")
        b[0x160 + 32 * k:0x160 + 32 * k + len(name)] = name
    if credits is None:
        credits = [b"          >> INTRO CREDITS <<           ", b" INTRO CODING ............ TALVERN/MIRQ ",
                   b" 2D FONT .................... OMBR/MIRQ ", b" LOGO ..................... K.R.U./MIRQ ",
                   b" FC REPLAYER ............. TALVERN/MIRQ ", b" MUZAK ........................... MIRQ ",
                   b"              PRESS SPACE               "]
    for k, line in enumerate(credits):
        b[0x5EC + 44 * k:0x5EC + 44 * k + len(line)] = line
    if pad_scroller:
        scroller = scroller.ljust(512, b" ")
    b[0x7A8:0x7A8 + len(scroller)] = scroller
    return bytes(b)


def text_blocks():
    out = {}
    out["stored_block"] = block()
    full = [bytes([0x41 + (k + i) % 26 for i in range(32)]) for k in range(32)]
    out["31_options_names_unpadded"] = block(count=31, names=full, pad_names=False)
    out["count_high_bits"] = block(count=0x800000FF)
    out["count_all_ones"] = block(count=0xFFFFFFFF)
    out["no_options"] = block(count=0)
    out["names_all_spaces"] = block(count=31, names=[b" " * 32] * 32, pad_names=False)
    # No NUL anywhere, and a scroller text with neither NUL nor 'r' up to the block's end.
    no_nul = bytearray(b"\xff" * SIZE)
    no_nul[4:8] = struct.pack("<I", 31)
    out["no_nul_anywhere"] = bytes(no_nul)
    texts = block(count=31, names=full, pad_names=False, title=b"T" * 72, credits=[b"C" * 44] * 7,
                  scroller=b"S" * 512)
    tail = bytearray(texts)
    tail[0x9B0:] = b"Z" * (SIZE - 0x9B0)
    out["texts_fill_their_fields"] = bytes(tail)
    out["scroller_ends_at_block_end"] = bytes(tail) + struct.pack("<H", SIZE - 0x7A8 - 3)
    # Key bytes after the block: all the way down, select, up, next page twice.
    keys = bytes([2] * 34 + [3, 1, 1, 3] + [4] + [0] * 8 + [4] + [5 | 1 << 3, 5 | 2 << 3, 5 | 7 << 3])
    out["keys_through_all_rows"] = block(count=31, names=full, pad_names=False) + b"\0\0" + keys
    out["short_input"] = b"\x00\x00\x00\x00\x1f\x00\x00\x00"
    return out


# --- release packs and the maker's pictures ---------------------------------------------------

def release_pack(entries, program=b"\x90" * 64, version=1, count=None):
    """A program's bytes followed by a release pack of (tag, bytes) entries and its trailer."""
    body = b"".join(tag + struct.pack("<I", len(data)) + data for tag, data in entries)
    count = len(entries) if count is None else count
    trailer = struct.pack("<IIII", version, count, len(body), zlib.crc32(body)) + b"KRELPACK"
    return program + body + trailer


def signed_program(content, padding):
    """A PE32+ image of one section (raw data 0x200..0x400) with `content` after it, then
    `padding` zeros and a certificate table that its security entry names, as a signing tool
    leaves a program."""
    image = bytearray(0x400)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, 0x40)
    image[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<HH", image, 0x44 + 2, 1, 0)
    struct.pack_into("<H", image, 0x44 + 16, 240)
    struct.pack_into("<H", image, 0x58, 0x20B)
    struct.pack_into("<I", image, 0x58 + 108, 16)
    struct.pack_into("<II", image, 0x58 + 240 + 16, 0x200, 0x200)
    tail = content + b"\0" * padding
    struct.pack_into("<II", image, 0x58 + 112 + 32, len(image) + len(tail), 16)
    return bytes(image) + tail + b"0" * 16


def release_packs():
    def asset(path):
        with open(os.path.join(ROOT, path), "rb") as f:
            return f.read()
    logo, sign = asset("data/assets/logo.gif"), asset("data/assets/signature.gif")
    song, ring = asset("examples/skybound/song.fc14"), b"NIGHTGLASS - SKYBOUND RACER -  "
    out = {
        "whole": release_pack([(b"LOGO", logo), (b"SIGN", sign), (b"SONG", song), (b"RING", ring)]),
        "ring_only": release_pack([(b"RING", ring)]),
        "signature_and_song": release_pack([(b"SIGN", sign), (b"SONG", song)]),
        "out_of_order": release_pack([(b"RING", ring), (b"LOGO", logo)]),
        "wrong_count": release_pack([(b"RING", ring)], count=2),
        "other_version": release_pack([(b"RING", ring)], version=2),
        "trailer_only": release_pack([]),
        "logo_of_signature_size": release_pack([(b"LOGO", sign)]),
        "fonts_and_balls": release_pack([(b"RING", ring)] + [(tag, asset("data/assets/" + name + ".gif")) for tag, name in
                                        ((b"FNT8", "font8"), (b"FN12", "font12"), (b"FN16", "font16"),
                                         (b"BALL", "balls"))]),
        "font12_of_font8_size": release_pack([(b"FN12", asset("data/assets/font8.gif"))]),
        "balls_before_font": release_pack([(b"BALL", asset("data/assets/balls.gif")),
                                           (b"FNT8", asset("data/assets/font8.gif"))]),
    }
    out["signed_program"] = signed_program(release_pack([(b"RING", ring)], program=b""), 5)
    cut = bytearray(out["ring_only"])
    out["cut_short"] = bytes(cut[70:])
    claims = bytearray(release_pack([(b"SONG", song[:200])]))
    claims[64 + 4:64 + 8] = struct.pack("<I", 0xFFFFFFF0)
    out["entry_claims_too_much"] = bytes(claims)
    return out


def png(width, height, colour_type, rows, depth=8, palette=None, transparency=None):
    """A PNG of raw (unfiltered) rows."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        data += chunk(b"PLTE", palette)
    if transparency:
        data += chunk(b"tRNS", transparency)
    raw = b"".join(b"\x00" + row for row in rows)
    return data + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def maker_pictures():
    out = {}
    for name in ("logo.png", "signature.gif"):
        with open(os.path.join(ROOT, "examples", "skybound", name), "rb") as f:
            out["skybound_" + name.replace(".", "_")] = f.read()
    sign_rows = [bytes([0, 0, 0, 0] + [255, 200, 40, 255] * 39) for _ in range(8)]
    out["signature_rgba"] = png(40, 8, 6, sign_rows)
    out["signature_rgb_keyed"] = png(40, 8, 2, [bytes([0, 0, 0] + [90, 200, 255] * 39)] * 8)
    out["signature_gray_alpha_16bit"] = png(40, 8, 4, [bytes([0, 0, 0, 0] + [200, 0, 255, 255] * 39)] * 8, depth=16)
    palette = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0])
    out["signature_palette_trns"] = png(40, 8, 3, [bytes([0] + [1, 2] * 19 + [1])] * 8, palette=palette,
                                        transparency=b"\x00")
    out["signature_gray_2bit"] = png(40, 8, 0, [bytes([0x1B] * 10)] * 8, depth=2)
    out["logo_too_large_claim"] = png(60000, 60000, 6, [b""])
    out["logo_wrong_size"] = png(440, 88, 2, [bytes(440 * 3)] * 88)
    # Found by the fuzzer: a chunk of length 0 where the decoder has no buffer yet.
    out["zero_length_chunk"] = base64.b64decode(
        "iVBORw0KGgoAAAANSUhEUgAAACgAAAAIEAQAAAAAAAAAAAAAAElEQVR4nGNgAIITDP//D1bMMOrAUQeOOgDUgbTFAI7PYX7+8umYAAAAAElFTkSuQmCC")
    return out


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    gif_dir = os.path.join(CORPUS, "gif")
    write(gif_dir, pictures())
    for name in ("logo", "balls", "font8", "font12", "font16", "signature"):
        shutil.copyfile(os.path.join(ROOT, "data", "assets", name + ".gif"), os.path.join(gif_dir, name + ".gif"))
    write(os.path.join(CORPUS, "text_block"), text_blocks())
    write(os.path.join(CORPUS, "release_pack"), release_packs())
    write(os.path.join(CORPUS, "picture_import"), maker_pictures())


if __name__ == "__main__":
    main()
