// maker_show.js -- the live show beside the editor: the show's own WebAssembly module, as the
// patched intro.html carries it, run in this page with the release's pack handed in, composed
// 60 frames a second, driven by the cursor keys, RETURN, SPACE and ESC while it has the focus,
// and heard through Web Audio after the first click. Each new release starts a new instance.
/* exported MakerShow */
const MakerShow = (() => {
  const WIDTH = 640, HEIGHT = 480;
  const FRAME_MS = 1000 / 60;
  const MAX_FRAMES_PER_DISPLAY_FRAME = 4;
  const SAMPLE_RATE = 44100;
  const PULL_FRAMES = 2048;
  const KEYS = { ArrowUp: 0x26, ArrowDown: 0x28, Enter: 0x0d, NumpadEnter: 0x0d, Space: 0x20, Escape: 0x1b };

  // canvas: where the frames go; onEnded(handOver): the show ended (ESC or its exit fade);
  // handOver, after the fade, is what the program would hand on: {choices, address, start};
  // paced: false composes only when step() asks (the page's tests).
  function create({ canvas, onEnded, paced = true }) {
    const context = canvas.getContext('2d', { alpha: false });
    let module = null, pack = null;
    let exports = null, memory = null, image = null;
    let running = false, origin = null, composed = 0;
    let generation = 0;  // of the running instance: a display loop of an earlier one stops
    let audio = null, muted = false;

    // The C library's clock and exit; anything else the module imports is a no-op.
    function imports() {
      const wasi = {
        proc_exit: (code) => { throw new Error('the show exited with ' + code); },
        clock_time_get: (id, precision, out) => {
          new DataView(memory.buffer).setBigUint64(out, BigInt(Math.round(performance.now() * 1e6)), true);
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

    // The line the module gives when it did not take the pack (empty when it did).
    function packMessage() {
      if (!exports.intro_release_message) return '';
      const bytes = new Uint8Array(memory.buffer, exports.intro_release_message(), 1024);
      return new TextDecoder().decode(bytes.subarray(0, Math.max(0, bytes.indexOf(0))));
    }

    // Through the pages: the choices, the address the page would go to, the start line's words
    // (app/page_hand_over.h); null after ESC.
    function handOver() {
      if (!exports.intro_hand_over) return null;
      const bytes = new Uint8Array(memory.buffer, exports.intro_hand_over(), 8192);
      const text = new TextDecoder().decode(bytes.subarray(0, Math.max(0, bytes.indexOf(0))));
      if (!text) return null;
      const [choices, address, ...start] = text.split('\n');
      return { choices, address, start };
    }

    async function start() {
      const instance = await WebAssembly.instantiate(module, imports());
      const next = instance.exports;
      memory = next.memory;
      next._initialize();
      if (pack && pack.length && next.intro_release_buffer) {
        new Uint8Array(memory.buffer, next.intro_release_buffer(pack.length), pack.length).set(pack);
      }
      if (next.intro_start() !== 0) throw new Error('the show could not start');
      exports = next;
      image = new ImageData(new Uint8ClampedArray(memory.buffer, exports.intro_frame_pixels(), WIDTH * HEIGHT * 4),
                            WIDTH, HEIGHT);
      const message = packMessage();
      if (message) console.warn('maker: ' + message);
      running = true;
      origin = null;
      composed = 0;
      context.putImageData(image, 0, 0);
      const own = ++generation;
      if (paced) requestAnimationFrame((now) => onDisplayFrame(now, own));
      return message;
    }

    function compose() {
      if (!running) return false;
      ++composed;
      if (!exports.intro_step()) {
        running = false;
        onEnded(handOver());
      }
      return running;
    }

    // Frame n is due n/60 s after the first, on the display's clock (as in the show's page).
    function onDisplayFrame(now, own) {
      if (!running || own !== generation) return;
      if (origin === null) origin = now;
      let due = Math.floor(((now - origin) * 60 + 0.001) / 1000) + 1 - composed;
      if (due > MAX_FRAMES_PER_DISPLAY_FRAME) {
        due = MAX_FRAMES_PER_DISPLAY_FRAME;
        origin = now - (composed + due - 1) * FRAME_MS;
      }
      let drew = false;
      for (let i = 0; i < due && compose(); ++i) drew = true;
      if (drew && running) context.putImageData(image, 0, 0);
      if (running) requestAnimationFrame((next) => onDisplayFrame(next, own));
    }

    // Browsers start sound only after a gesture; the output then pulls whichever show runs.
    function startSound() {
      if (audio) return;
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      audio = new AudioContextClass({ sampleRate: SAMPLE_RATE });
      const node = audio.createScriptProcessor(PULL_FRAMES, 0, 2);
      node.onaudioprocess = (event) => {
        const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
        if (!running) {
          left.fill(0);
          right.fill(0);
          return;
        }
        const frames = left.length;
        const samples = new Int16Array(memory.buffer, exports.intro_audio_pull(frames), frames * 2);
        const gain = muted ? 0 : 1 / 32768;
        for (let i = 0; i < frames; ++i) {
          left[i] = samples[2 * i] * gain;
          right[i] = samples[2 * i + 1] * gain;
        }
      };
      node.connect(audio.destination);
      audio.resume();
    }

    return {
      // A new release: the show's module (bytes) and its release pack (bytes, maybe empty).
      // Resolves to the module's complaint about the pack, or ''.
      async load(moduleBytes, packBytes) {
        const compiled = await WebAssembly.compile(moduleBytes);
        running = false;
        module = compiled;
        pack = packBytes;
        return start();
      },
      restart() {
        return module ? start() : Promise.resolve('');
      },
      // A key of the show's went down or up; false when the key is not one of its keys.
      key(event, down) {
        const key = KEYS[event.code];
        if (key === undefined) return false;
        if (running) exports.intro_key(key, down ? 1 : 0);
        return true;
      },
      releaseKeys() {
        if (running) exports.intro_release_keys();
      },
      startSound,
      setMuted(value) { muted = value; },
      get soundStarted() { return audio !== null; },
      get running() { return running; },
      get composed() { return composed; },
      // Unpaced: composes `count` frames and draws the last.
      step(count) {
        for (let i = 0; i < count && compose(); ++i) { /* compose() is the step */ }
        if (image) context.putImageData(image, 0, 0);
        return running;
      },
    };
  }

  return { create, WIDTH, HEIGHT };
})();
