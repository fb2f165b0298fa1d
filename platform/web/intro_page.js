// intro_page.js -- the page's side of the show: instantiates the module held in the page,
// composes exactly 60 frames a second whatever the display's refresh, draws each finished frame
// into the canvas, hands keys in (and taps and clicks, as the keys they stand for), and plays
// the music through Web Audio after the first gesture.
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
  // Virtual-key numbers, as the show reads them on the desktop, and their names in a key script.
  const VK = { ESC: 0x1b, UP: 0x26, DOWN: 0x28, RETURN: 0x0d, SPACE: 0x20 };
  const KEY_NAMES = { 0x1b: 'ESC', 0x26: 'UP', 0x28: 'DOWN', 0x0d: 'RETURN', 0x20: 'SPACE' };
  const KEYS = { ArrowUp: VK.UP, ArrowDown: VK.DOWN, Enter: VK.RETURN, NumpadEnter: VK.RETURN, Space: VK.SPACE,
                 Escape: VK.ESC };
  // Mouse controls hide after this long without the mouse moving; on a touch screen they stay.
  const CONTROLS_IDLE_MS = 3000;

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const soundNote = document.getElementById('sound-note');
  const endScreen = document.getElementById('end');
  const controls = document.getElementById('controls');
  const touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;

  const test = (window.introTest = { composed: 0, ended: false, done: false, audio: null, error: null });

  let module = null;   // the compiled module, instantiated afresh for every start
  let show = null;     // the running instance's exports
  let memory = null;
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

  // --- The frame's way to the screen --------------------------------------------------------

  // The module converts each frame to canvas pixels, which one ImageData over the instance's
  // memory, made once per start, hands to the canvas. (Measured against a WebGL texture upload
  // of the device's own words: where WebGL is emulated in software, as in a browser without a GPU,
  // that costs the main thread as much and the whole browser twice as much.)
  const context = canvas.getContext('2d', { alpha: false });
  let image = null;

  // The picture as drawn, R, G, B per pixel from the top, as base64.
  test.pixels = () => {
    const rgba = context.getImageData(0, 0, WIDTH, HEIGHT).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  };

  // --- Keys: from the keyboard, and on the pointer's behalf ------------------------------------

  // Every key the show is handed, as introtool's key script (KEY@FROM-TO, passes counted from
  // 1): a pointer's keys exactly; a keyboard key as held from the first pass after it went down
  // to the last pass before it came up.
  let keyLog = [];
  const keyboardHeld = new Map();   // event code -> its entry in keyLog

  window.introKeyScript = () => keyLog
    .map((entry) => ({ ...entry, to: entry.to === null ? Math.max(entry.from, test.composed) : entry.to }))
    .sort((a, b) => a.from - b.from)
    .map((entry) => `${entry.name}@${entry.from}${entry.to > entry.from ? '-' + entry.to : ''}`)
    .join(',');

  // A tap on an option row moves the highlight there and selects it; anywhere else it is SPACE.
  // One key per pass, every second pass: the menu acts on a navigation key when it goes down and
  // only again after a pass with none held, and SPACE only once it has been let go.
  let taps = [];        // what the pointer asked for, oldest first: { row } or { key }
  let pointerKeys = []; // keys due, one pass each: { key, pass }
  let nextFreePass = 1;
  let heldForPointer = null;

  // Where the highlight is now decides the moves: the taps are planned as their turn comes.
  function planTap(tap, pass) {
    let keys = [];
    if (tap.row !== undefined) {
      const current = show.intro_menu_highlighted_row();
      if (current >= 0) {
        const moves = Math.abs(tap.row - current);
        for (let i = 0; i < moves; ++i) keys.push(tap.row > current ? VK.DOWN : VK.UP);
        keys.push(VK.RETURN);
      }
    } else {
      keys = [tap.key];
    }
    keys.forEach((key, i) => pointerKeys.push({ key, pass: pass + 2 * i }));
    nextFreePass = pass + 2 * keys.length;
  }

  function beforePass(pass) {
    while (pointerKeys.length === 0 && taps.length > 0 && pass >= nextFreePass) planTap(taps.shift(), pass);
    if (pointerKeys.length > 0 && pointerKeys[0].pass === pass) {
      heldForPointer = pointerKeys.shift().key;
      show.intro_hold_key(heldForPointer, 1);
      keyLog.push({ name: KEY_NAMES[heldForPointer], from: pass, to: pass });
    }
  }

  function afterPass() {
    if (heldForPointer === null) return;
    if (running) show.intro_hold_key(heldForPointer, 0);
    heldForPointer = null;
  }

  function resetKeys() {
    keyLog = [];
    keyboardHeld.clear();
    taps = [];
    pointerKeys = [];
    nextFreePass = 1;
    heldForPointer = null;
  }

  // --- The show ----------------------------------------------------------------------------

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
    resetKeys();
    endScreen.style.display = 'none';
    canvas.style.display = '';
    draw();
  }

  function compose() {
    if (!running) return false;
    const pass = ++test.composed;
    beforePass(pass);
    if (!show.intro_step()) finish();
    afterPass();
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

  // --- The page around the picture ---------------------------------------------------------

  // Whole-factor and sharp wherever a 640x480 picture fits in the window; in a smaller window
  // (a phone) scaled down to fit, smoothed. Centred on black either way.
  function resize() {
    const fit = Math.min(innerWidth / WIDTH, innerHeight / HEIGHT);
    let width, height;
    if (fit < 1) {
      width = WIDTH * fit;
      height = HEIGHT * fit;
    } else {
      const ratio = window.devicePixelRatio || 1;
      const factor = Math.max(1, Math.floor(Math.min(innerWidth * ratio / WIDTH, innerHeight * ratio / HEIGHT)));
      width = (WIDTH * factor) / ratio;
      height = (HEIGHT * factor) / ratio;
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.classList.toggle('smooth', fit < 1);
    // The sound prompt under the picture where there is room for it, else over its foot.
    const below = (innerHeight + height) / 2;
    soundNote.style.top = innerHeight - below >= 48 ? below + 12 + 'px' : '';
    soundNote.style.bottom = innerHeight - below >= 48 ? '' : '12px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  // Browsers start sound only after a gesture: the first tap, click or key opens the audio
  // output, which then pulls the music from the show's looping buffer as its clock runs. A touch
  // counts as a gesture only once the finger lifts, so that asks again; the prompt goes once the
  // output runs.
  function startSound() {
    const resume = () => Promise.resolve(audio.resume()).catch(() => {});
    if (audio) {
      if (audio.state !== 'running') resume();
      return;
    }
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    audio = new AudioContextClass({ sampleRate: SAMPLE_RATE });
    const hidePrompt = () => {
      if (audio.state === 'running') soundNote.style.display = 'none';
    };
    audio.addEventListener('statechange', hidePrompt);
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
    resume();
    hidePrompt();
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
    if (down && !keyboardHeld.has(event.code)) {
      const entry = { name: KEY_NAMES[key], from: test.composed + 1, to: null };
      keyLog.push(entry);
      keyboardHeld.set(event.code, entry);
    } else if (!down && keyboardHeld.has(event.code)) {
      const entry = keyboardHeld.get(event.code);
      entry.to = Math.max(entry.from, test.composed);
      keyboardHeld.delete(event.code);
    }
  }

  // A tap or a left click on the picture or the black around it: an option row under it, or
  // SPACE. The page's own buttons and the sound prompt are not taps on the show.
  function onPointerDown(event) {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    if (event.target.closest('button, #sound-note, #end')) return;
    event.preventDefault();
    startSound();
    if (!running) return;
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * WIDTH) / box.width);
    const y = Math.floor(((event.clientY - box.top) * HEIGHT) / box.height);
    const inside = x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT;
    const row = inside ? show.intro_menu_row_at(x, y) : -1;
    taps.push(row >= 0 ? { row } : { key: VK.SPACE });
  }

  let controlsTimer = 0;
  function showControls() {
    controls.classList.add('shown');
    clearTimeout(controlsTimer);
    if (!touchScreen) controlsTimer = setTimeout(() => controls.classList.remove('shown'), CONTROLS_IDLE_MS);
  }

  window.addEventListener('keydown', (event) => onKey(event, true));
  window.addEventListener('keyup', (event) => onKey(event, false));
  window.addEventListener('blur', () => {
    if (!running) return;
    show.intro_release_keys();
    for (const entry of keyboardHeld.values()) entry.to = Math.max(entry.from, test.composed);
    keyboardHeld.clear();
  });
  document.addEventListener('pointerdown', onPointerDown);
  document.addEventListener('pointerup', startSound);
  document.addEventListener('pointermove', (event) => { if (event.pointerType === 'mouse') showControls(); });
  // A double tap never zooms, a long press never selects or calls up a menu.
  document.addEventListener('dblclick', (event) => event.preventDefault());
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('resize', resize);
  document.addEventListener('fullscreenchange', resize);
  soundNote.addEventListener('click', startSound);
  document.getElementById('quit').addEventListener('click', () => {
    startSound();
    if (running) taps.push({ key: VK.ESC });
  });
  const fullScreenButton = document.getElementById('full-screen');
  if (!document.fullscreenEnabled) fullScreenButton.style.display = 'none';
  fullScreenButton.addEventListener('click', toggleFullScreen);
  document.getElementById('again').addEventListener('click', () => {
    restart().catch(report);
  });
  soundNote.textContent = touchScreen ? 'tap here for sound' : 'click or press a key for sound';
  if (touchScreen) showControls();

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
