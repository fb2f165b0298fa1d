// kit_worker.js -- the release kit's WebAssembly module in a worker of its own, so that checking
// a song (which plays it through) or reducing a picture never stalls the editor or the show.
// Messages in: {kit: gzip bytes of the module} once, then {id, op, text, files, program};
// out: {ready} or {failed: message}, then {id, ok, value} or {id, error} for each request.
'use strict';
let kit = null;

function bytesOf(buffer) { return new Uint8Array(buffer); }

async function gunzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// What the C library asks of the host: nothing but an exit (never taken) and a clock; what it
// writes to standard error goes to the console.
function imports(module) {
  const wasi = {
    proc_exit: (code) => { throw new Error('the kit exited with ' + code); },
    fd_write: (fd, iovs, count, written) => {
      const view = new DataView(kit.memory.buffer);
      let text = '', total = 0;
      for (let i = 0; i < count; ++i) {
        const at = view.getUint32(iovs + 8 * i, true), length = view.getUint32(iovs + 8 * i + 4, true);
        text += new TextDecoder().decode(bytesOf(kit.memory.buffer).subarray(at, at + length));
        total += length;
      }
      view.setUint32(written, total, true);
      if (text.trim()) console.warn('kit: ' + text.trim());
      return 0;
    },
  };
  const table = {};
  for (const entry of WebAssembly.Module.imports(module)) {
    table[entry.module] = table[entry.module] || {};
    if (entry.kind !== 'function') continue;
    table[entry.module][entry.name] = (entry.module === 'wasi_snapshot_preview1' && wasi[entry.name]) || (() => 0);
  }
  return table;
}

// Copies `bytes` into the kit's memory; the caller frees the address.
function put(bytes) {
  const at = kit.kit_alloc(bytes.length);
  bytesOf(kit.memory.buffer).set(bytes, at);
  return at;
}

function outputs() {
  const all = [];
  for (let i = 0; i < kit.kit_output_count(); ++i) {
    const at = kit.kit_output_data(i);
    all.push(bytesOf(kit.memory.buffer).slice(at, at + kit.kit_output_size(i)));
  }
  return all;
}

const decoder = new TextDecoder();
const text = (bytes) => decoder.decode(bytes);

// Runs one of the kit's operations on (text, program): inputs copied in, outputs copied out.
function call(name, request) {
  kit.kit_files_clear();
  const encoder = new TextEncoder();
  for (const [fileName, bytes] of request.files || []) {
    const nameBytes = encoder.encode(fileName);
    const nameAt = put(nameBytes), bytesAt = put(bytes);
    kit.kit_file_add(nameAt, nameBytes.length, bytesAt, bytes.length);
    kit.kit_free(nameAt);
    kit.kit_free(bytesAt);
  }
  const args = [];
  const freed = [];
  if (request.text !== undefined) {
    // The editor's text, or a dropped file's bytes as they are (the kit names a wrong encoding).
    const bytes = typeof request.text === 'string' ? encoder.encode(request.text) : request.text;
    args.push(put(bytes), bytes.length);
    freed.push(args[0]);
  }
  if (request.program) {
    args.push(put(request.program), request.program.length);
    freed.push(args[args.length - 2]);
  }
  const ok = kit[name](...args) === 1;
  for (const at of freed) kit.kit_free(at);
  return { ok, outputs: outputs() };
}

// Each operation's answer, as the page wants it.
const OPERATIONS = {
  check(request) {
    const { ok, outputs: out } = call('kit_check', request);
    return { ok, problems: JSON.parse(text(out[0])), named: JSON.parse(text(out[1])), releaseLines: Number(text(out[2])) };
  },
  build(request) {
    const { ok, outputs: out } = call('kit_build', request);
    const problems = JSON.parse(text(out[0]));
    return ok ? { ok, problems, program: out[1] } : { ok, problems, reason: out[1] ? text(out[1]) : '' };
  },
  show(request) {
    const { ok, outputs: out } = call('kit_show', request);
    const problems = JSON.parse(text(out[0]));
    return ok ? { ok, problems, module: out[1], pack: out[2] } : { ok, problems, reason: out[1] ? text(out[1]) : '' };
  },
  dump(request) {
    const { ok, outputs: out } = call('kit_dump', { program: request.program });
    if (!ok) return { ok, reason: text(out[0]) };
    const parsed = JSON.parse(text(out[0]));
    // The files in the order of the kit's dump: the six pictures, then the song.
    const keys = ['logo', 'signature', 'font8', 'font12', 'font16', 'balls', 'song'];
    const answer = { ok, text: parsed.text, notes: parsed.notes };
    keys.forEach((key, i) => { answer[key] = out[i + 1]; });
    return answer;
  },
  template(request) {
    const { ok, outputs: out } = call('kit_template', { text: request.text });
    if (!ok) return { ok, reason: text(out[0]) };
    const images = JSON.parse(text(out[0]));
    images.forEach((image, i) => { image.rgba = out[i + 1]; });
    return { ok, images };
  },
  quote(request) {
    const { outputs: out } = call('kit_quote', { text: request.text });
    return { ok: true, quoted: text(out[0]) };
  },
  songSize(request) {
    const at = put(request.program);
    const size = kit.kit_song_size(at, request.program.length);
    kit.kit_free(at);
    return { ok: size > 0, size };
  },
};

onmessage = async (event) => {
  const request = event.data;
  if (request.kit) {
    try {
      const module = await WebAssembly.compile(await gunzip(request.kit));
      const instance = await WebAssembly.instantiate(module, imports(module));
      kit = instance.exports;
      kit._initialize();
      postMessage({ ready: true });
    } catch (error) {
      postMessage({ failed: String(error && error.message || error) });
    }
    return;
  }
  try {
    postMessage({ id: request.id, value: OPERATIONS[request.op](request) });
  } catch (error) {
    // A trap in the module leaves it in no known state: a fresh instance takes the next request.
    postMessage({ id: request.id, error: String(error && error.message || error), broken: true });
  }
};
