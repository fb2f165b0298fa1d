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
