// intro_page.js -- the page's side of the show: instantiates the module held in the page,
// composes exactly 60 frames a second whatever the display's refresh, draws each finished frame
// into the canvas, hands keys in, and plays the music through Web Audio after the first gesture.
// Test-only URL parameters: frames=N composes N frames unpaced and stops there; step=manual
// composes only when introTest.step(n) asks; record=S keeps the first S seconds of music handed
// to Web Audio in introTest.audio.
'use strict';
(() => {
  const WIDTH = 640, HEIGHT = 480;
  const FRAME_MS = 1000 / 60;
  // A tab that fell behind composes at most this many frames per display frame; beyond that
  // the missed time is dropped rather than rushed through.
  const MAX_FRAMES_PER_DISPLAY_FRAME = 4;
  const SAMPLE_RATE = 44100;
  const PULL_FRAMES = 2048;
  // Virtual-key numbers, as the show reads them on the desktop.
  const KEYS = { ArrowUp: 0x26, ArrowDown: 0x28, Enter: 0x0d, NumpadEnter: 0x0d, Space: 0x20, Escape: 0x1b };

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const soundNote = document.getElementById('sound-note');
  const endScreen = document.getElementById('end');

  const test = (window.introTest = { composed: 0, ended: false, done: false, audio: null, error: null });

  let module = null;   // the compiled module, instantiated afresh for every start
  let show = null;     // the running instance's exports
  let memory = null;
  let image = null;    // ImageData over the instance's frame pixels
  let running = false;
  let origin = null;   // display time of the first composed frame (paced mode)
  let audio = null;

  function decodeModule() {
    const text = document.getElementById('intro-wasm').textContent;
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The maker's release pack, when the page carries one (element intro-release, base64 like
  // the module's), or null.
  function releasePack() {
    const element = document.getElementById('intro-release');
    if (!element) return null;
    const binary = atob(element.textContent.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // Hands the release to a new instance before its show starts; a damaged pack is not used and
  // its reason goes to the console and onto the page.
  function handInRelease() {
    const pack = releasePack();
    if (pack) new Uint8Array(memory.buffer, show.intro_release_buffer(pack.length), pack.length).set(pack);
  }
  function reportRelease() {
    const at = show.intro_release_message();
    const bytes = new Uint8Array(memory.buffer, at, 1024);
    const line = new TextDecoder().decode(bytes.subarray(0, Math.max(0, bytes.indexOf(0))));
    if (!line || document.getElementById('release-note')) return;
    console.warn('intro: ' + line);
    const note = document.createElement('div');
    note.id = 'release-note';
    note.className = 'note';
    note.style.top = '12px';
    note.textContent = line;
    document.body.appendChild(note);
  }

  // The C library asks for the clock and for an exit; anything else it names is a no-op.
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
      if (entry.kind === 'function') {
        const own = entry.module === 'wasi_snapshot_preview1' ? wasi[entry.name] : undefined;
        table[entry.module][entry.name] = own || (() => 0);
      }
    }
    return table;
  }

  async function start() {
    const instance = await WebAssembly.instantiate(module, imports());
    show = instance.exports;
    memory = show.memory;
    show._initialize();
    handInRelease();
    if (show.intro_start() !== 0) throw new Error('the show could not start');
    reportRelease();
    image = new ImageData(new Uint8ClampedArray(memory.buffer, show.intro_frame_pixels(), WIDTH * HEIGHT * 4),
                          WIDTH, HEIGHT);
    running = true;
    origin = null;
    test.composed = 0;
    test.ended = false;
    endScreen.style.display = 'none';
    canvas.style.display = '';
    draw();
  }

  function compose() {
    if (!running) return false;
    ++test.composed;
    if (!show.intro_step()) finish();
    return running;
  }

  function draw() {
    if (show) context.putImageData(image, 0, 0);
  }

  // ESC or the end of the exit fade: the music stops with the show; a quiet page offers more.
  function finish() {
    running = false;
    test.ended = true;
    canvas.style.display = 'none';
    endScreen.style.display = 'block';
    document.getElementById('again').focus();
  }

  // Paced: the n-th frame is due 1/60 s after the (n-1)-th, measured on the display's clock, so
  // a 120 or 144 Hz display composes on every second or so frame and a 30 Hz one on each twice.
  function onDisplayFrame(now) {
    if (!running) return;
    if (origin === null) origin = now;
    // Frame n is due at origin + n/60 s; the microsecond of slack keeps a display whose refresh
    // divides the frame time exactly (30, 60, 120 Hz) from losing a frame to rounding.
    let due = Math.floor(((now - origin) * 60 + 0.001) / 1000) + 1 - test.composed;
    if (due > MAX_FRAMES_PER_DISPLAY_FRAME) {
      due = MAX_FRAMES_PER_DISPLAY_FRAME;
      origin = now - (test.composed + due - 1) * FRAME_MS;
    }
    let drew = false;
    for (let i = 0; i < due && compose(); ++i) drew = true;
    if (drew && running) draw();
    if (running) requestAnimationFrame(onDisplayFrame);
  }

  function resize() {
    const ratio = window.devicePixelRatio || 1;
    const factor = Math.max(1, Math.floor(Math.min(innerWidth * ratio / WIDTH, innerHeight * ratio / HEIGHT)));
    canvas.style.width = (WIDTH * factor) / ratio + 'px';
    canvas.style.height = (HEIGHT * factor) / ratio + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  // Browsers start sound only after a gesture: the first click or key opens the audio output,
  // which then pulls the music from the show's looping buffer as its clock runs.
  function startSound() {
    if (audio) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    audio = new AudioContextClass({ sampleRate: SAMPLE_RATE });
    const node = audio.createScriptProcessor(PULL_FRAMES, 0, 2);
    const recordSeconds = Number(params.get('record') || 0);
    const record = recordSeconds > 0 ? new Int16Array(Math.round(recordSeconds * SAMPLE_RATE) * 2) : null;
    let recorded = 0;
    node.onaudioprocess = (event) => {
      const output = event.outputBuffer;
      const left = output.getChannelData(0), right = output.getChannelData(1);
      if (!running) {
        left.fill(0);
        right.fill(0);
        return;
      }
      const frames = output.length;
      const samples = new Int16Array(memory.buffer, show.intro_audio_pull(frames), frames * 2);
      for (let i = 0; i < frames; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
      if (record && recorded < record.length) {
        const take = Math.min(record.length - recorded, samples.length);
        record.set(samples.subarray(0, take), recorded);
        recorded += take;
        if (recorded === record.length) test.audio = record;
      }
    };
    node.connect(audio.destination);
    audio.resume();
    soundNote.style.display = 'none';
  }

  function onKey(event, down) {
    if (down && (event.key === 'f' || event.key === 'F') && !event.repeat) {
      toggleFullScreen();
      return;
    }
    if (down) startSound();
    const key = KEYS[event.code];
    if (key === undefined || !running) return;
    event.preventDefault();
    show.intro_key(key, down ? 1 : 0);
  }

  window.addEventListener('keydown', (event) => onKey(event, true));
  window.addEventListener('keyup', (event) => onKey(event, false));
  window.addEventListener('blur', () => { if (running) show.intro_release_keys(); });
  window.addEventListener('pointerdown', startSound);
  window.addEventListener('resize', resize);
  document.addEventListener('fullscreenchange', resize);
  canvas.addEventListener('dblclick', toggleFullScreen);
  document.getElementById('again').addEventListener('click', () => {
    restart().catch(report);
  });

  function report(error) {
    test.error = String(error && error.message || error);
    console.error(error);
  }

  async function restart() {
    await start();
    if (params.get('step') !== 'manual' && !params.has('frames')) requestAnimationFrame(onDisplayFrame);
  }

  async function main() {
    resize();
    module = await WebAssembly.compile(decodeModule());
    if (params.has('frames')) {
      // Unpaced, for tests: the canvas then holds frame N and the show stays there.
      await start();
      const last = Number(params.get('frames'));
      while (running && test.composed < last) {
        for (let i = 0; i < 50 && test.composed < last && compose(); ++i) {}
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
      draw();
      test.done = true;
      return;
    }
    if (params.get('step') === 'manual') {
      test.step = (count) => {
        for (let i = 0; i < count && compose(); ++i) {}
        draw();
        return running;
      };
      await start();
      test.done = true;
      return;
    }
    await restart();
    test.done = true;
  }

  main().catch(report);
})();
