// maker_kit.js -- the page's side of the release kit: the kit's worker, the pristine programs the
// page carries (gzip, then base64, each in an element of its own), and window.releaseKit, the
// scripting face the page's own controls use too.
/* exported MakerKit */
const MakerKit = (() => {
  const TARGETS = ['intro.exe', 'intro', 'intro.html'];

  function base64Bytes(text) {
    const binary = atob(text.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function gunzip(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The packed bytes of an element of the page.
  function packed(id) {
    const element = document.getElementById(id);
    if (!element) throw new Error(`the page has no element ${id}`);
    return base64Bytes(element.textContent);
  }

  const programs = new Map();  // target -> Promise of its bytes
  function program(target) {
    if (!TARGETS.includes(target)) {
      return Promise.reject(new Error(`no program "${target}": the targets are ${TARGETS.join(', ')}`));
    }
    if (!programs.has(target)) programs.set(target, gunzip(packed('program-' + target)));
    return programs.get(target).then((bytes) => bytes.slice());
  }

  // --- The worker ----------------------------------------------------------------------------

  let worker = null;
  let ready = null;
  const pending = new Map();
  let nextId = 1;

  function startWorker() {
    const source = document.getElementById('kit-worker').textContent;
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    ready = new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        const answer = event.data;
        if (answer.ready) return resolve();
        if (answer.failed) return reject(new Error('the release kit could not start: ' + answer.failed));
        const request = pending.get(answer.id);
        pending.delete(answer.id);
        if (answer.broken) restartWorker();
        if (answer.error) request.reject(new Error('the release kit failed: ' + answer.error));
        else request.resolve(answer.value);
      };
    });
    const kit = packed('maker-kit');
    worker.postMessage({ kit }, [kit.buffer]);
  }

  // A kit that trapped is dropped with whatever it was doing; a fresh one takes what follows.
  function restartWorker() {
    worker.terminate();
    for (const request of pending.values()) request.reject(new Error('the release kit had to start again'));
    pending.clear();
    startWorker();
  }

  async function request(op, fields) {
    if (!worker) startWorker();
    await ready;
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      worker.postMessage({ id, op, ...fields });
    });
  }

  // `files` as a Map, an object or entries, with ArrayBuffers or views: [[name, Uint8Array]].
  function fileEntries(files) {
    if (!files) return [];
    const entries = files instanceof Map ? [...files] : Array.isArray(files) ? files : Object.entries(files);
    return entries.map(([name, bytes]) => {
      if (bytes instanceof ArrayBuffer) return [name, new Uint8Array(bytes)];
      if (ArrayBuffer.isView(bytes)) return [name, new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)];
      throw new TypeError(`the file "${name}" is not bytes (an ArrayBuffer or a typed array)`);
    });
  }

  // The errors of a failed build in one message, a line each.
  function buildFailure(answer) {
    const errors = answer.problems.filter((problem) => problem.error);
    const lines = errors.map((problem) => (problem.line ? `line ${problem.line}: ` : '') + problem.message);
    return new Error(lines.length ? lines.join('\n') : answer.reason);
  }

  // RGBA bytes, row after row, as an 8-bit RGBA PNG: every pixel kept as it is (a canvas would
  // premultiply the alpha and round the half-transparent ones).
  async function png(width, height, rgba) {
    const rows = new Uint8Array((width * 4 + 1) * height);
    for (let y = 0; y < height; ++y) rows.set(rgba.subarray(y * width * 4, (y + 1) * width * 4), y * (width * 4 + 1) + 1);
    const stream = new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'));
    const compressed = new Uint8Array(await new Response(stream).arrayBuffer());
    const chunk = (type, body) => {
      const bytes = new Uint8Array(12 + body.length);
      const view = new DataView(bytes.buffer);
      view.setUint32(0, body.length);
      bytes.set(new TextEncoder().encode(type), 4);
      bytes.set(body, 8);
      view.setUint32(8 + body.length, MakerZip.crc32(bytes.subarray(4, 8 + body.length)));
      return bytes;
    };
    const header = new Uint8Array(13);
    new DataView(header.buffer).setUint32(0, width);
    new DataView(header.buffer).setUint32(4, height);
    header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA, deflate, no filter method, not interlaced
    const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
    return new Uint8Array(await new Blob([signature, chunk('IHDR', header), chunk('IDAT', compressed),
                                          chunk('IEND', new Uint8Array(0))]).arrayBuffer());
  }

  const releaseKit = {
    // The release's problems, in line order: [{line, error, message}] (notes, such as a song's
    // length, come with error false and note true).
    async check(text, files) {
      const answer = await request('check', { text, files: fileEntries(files) });
      return answer.problems;
    },
    // The program `target` with the release in it, as introtool release patch writes it.
    async build(target, text, files) {
      const answer = await request('build', { text, files: fileEntries(files), program: await program(target) });
      if (!answer.ok) throw buildFailure(answer);
      return answer.program;
    },
    // introtool release template NAME's three pictures (font8, font12, font16 or balls):
    // [{name, bytes}] of NAME.png, NAME-grid.png and NAME-guide.png.
    async template(name) {
      const answer = await request('template', { text: name });
      if (!answer.ok) throw new Error(answer.reason);
      return Promise.all(answer.images.map(async (image) => ({
        name: image.name, bytes: await png(image.width, image.height, image.rgba) })));
    },
    programs() {
      return [...TARGETS];
    },
    program,
  };

  return {
    releaseKit,
    request,
    fileEntries,
    buildFailure,
    program,
    TARGETS,
  };
})();
window.releaseKit = MakerKit.releaseKit;
