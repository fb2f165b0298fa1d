// maker_zip.js -- the release as a zip and back: a writer of stored (uncompressed) entries with
// their CRC-32, and a reader of the entries a zip tool writes (stored or deflated), which never
// reads outside the file and gives up on archives too large to be a release; and the names that
// keep a zip's files inside the folder it is unpacked in.
/* exported MakerZip */
const MakerZip = (() => {
  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let crc = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  // The local time as the zip format keeps it (two 16-bit words, two-second steps).
  function dosTime(date) {
    const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
    const day = ((Math.max(1980, date.getFullYear()) - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
    return [time, day];
  }

  // A name that stays in the folder the zip is unpacked in: '/'-separated parts, none of them
  // '..'. Any other (a '..' part, a leading '/', a '\\' or a drive letter) is reduced to its last
  // part; null when even that is no file's name ('', '.', '..').
  function safeName(name) {
    const unsafe = name.startsWith('/') || name.includes('\\') || /^[A-Za-z]:/.test(name) ||
      name.split('/').includes('..');
    if (!unsafe) return name;
    const last = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1).replace(/^[A-Za-z]:/, '');
    return last === '' || last === '.' || last === '..' ? null : last;
  }

  // entries: [{name, bytes}] in the order wanted. Names are UTF-8 (general-purpose bit 11), and
  // only names that stay in the zip's folder are written.
  function write(entries, date = new Date()) {
    const [time, day] = dosTime(date);
    const encoder = new TextEncoder();
    const parts = [], central = [];
    let offset = 0;
    for (const entry of entries) {
      if (!entry.name || safeName(entry.name) !== entry.name) {
        throw new Error(`${entry.name}: a name that would leave the zip's folder`);
      }
      const name = encoder.encode(entry.name);
      const crc = crc32(entry.bytes);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 20, true);      // version needed: 2.0
      local.setUint16(6, 0x0800, true);  // UTF-8 names
      local.setUint16(8, 0, true);       // stored
      local.setUint16(10, time, true);
      local.setUint16(12, day, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, entry.bytes.length, true);
      local.setUint32(22, entry.bytes.length, true);
      local.setUint16(26, name.length, true);
      local.setUint16(28, 0, true);
      const record = new DataView(new ArrayBuffer(46));
      record.setUint32(0, 0x02014b50, true);
      record.setUint16(4, 20, true);     // made by: MS-DOS attributes, 2.0
      record.setUint16(6, 20, true);
      record.setUint16(8, 0x0800, true);
      record.setUint16(10, 0, true);
      record.setUint16(12, time, true);
      record.setUint16(14, day, true);
      record.setUint32(16, crc, true);
      record.setUint32(20, entry.bytes.length, true);
      record.setUint32(24, entry.bytes.length, true);
      record.setUint16(28, name.length, true);
      record.setUint32(42, offset, true);
      parts.push(new Uint8Array(local.buffer), name, entry.bytes);
      central.push(new Uint8Array(record.buffer), name);
      offset += 30 + name.length + entry.bytes.length;
    }
    const centralSize = central.reduce((sum, part) => sum + part.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, entries.length, true);
    end.setUint16(10, entries.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], { type: 'application/zip' });
  }

  // Most a release's zip may hold: entries, and bytes once unpacked.
  const MAX_ENTRIES = 64;
  const MAX_UNPACKED = 64 << 20;

  function isZip(bytes) {
    return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
  }

  async function inflate(bytes, size) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const out = new Uint8Array(size);
    let at = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (at + value.length > size) {
        reader.cancel();
        throw new Error('an entry unpacks to more than the zip says');
      }
      out.set(value, at);
      at += value.length;
    }
    if (at !== size) throw new Error('an entry unpacks to less than the zip says');
    return out;
  }

  // The files of a zip (folders left out) as [{name, bytes}]; throws an Error saying what is
  // wrong with a zip it cannot read.
  async function read(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 65535); --at) {
      if (view.getUint32(at, true) === 0x06054b50) {
        end = at;
        break;
      }
    }
    if (end < 0) throw new Error('the zip has no directory at its end (cut short?)');
    const count = view.getUint16(end + 10, true);
    if (count > MAX_ENTRIES) throw new Error(`the zip holds ${count} files; a release has a handful`);
    let at = view.getUint32(end + 16, true);
    const decoder = new TextDecoder();
    const files = [];
    let unpacked = 0;
    for (let i = 0; i < count; ++i) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) throw new Error('the zip directory is damaged');
      const method = view.getUint16(at + 10, true);
      const crc = view.getUint32(at + 16, true);
      const packedSize = view.getUint32(at + 20, true);
      const size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const next = at + 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      if (next > bytes.length) throw new Error('the zip directory is damaged');
      const name = decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at = next;
      if (name.endsWith('/')) continue;
      if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50) throw new Error(`the zip entry ${name} is damaged`);
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packedSize > bytes.length) throw new Error(`the zip entry ${name} is cut short`);
      unpacked += size;
      if (unpacked > MAX_UNPACKED) throw new Error('the zip unpacks to more than a release can hold');
      const packed = bytes.subarray(start, start + packedSize);
      let data;
      if (method === 0 && packedSize === size) data = packed.slice();
      else if (method === 8) data = await inflate(packed, size);
      else throw new Error(`the zip entry ${name} is packed in a way this page does not read (method ${method})`);
      if (crc32(data) !== crc) throw new Error(`the zip entry ${name} fails its checksum`);
      files.push({ name, bytes: data });
    }
    return files;
  }

  return { crc32, write, read, isZip, safeName };
})();
