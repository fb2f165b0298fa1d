// intro_page.js -- the page's side of the show. The module held in the page runs in a worker of
// its own, which composes exactly 60 frames a second whatever the display's refresh and draws each
// finished frame into the canvas it was handed; the page's thread only hands keys in (and taps and
// clicks, as the keys they stand for) and plays the music the worker renders through Web Audio
// after the first gesture, through an audio worklet that asks the worker for it directly. What
// it shares with the maker's page (the instance, the pacing, the worklet) is show_driver.js,
// put before this script in the page and at the head of the worker's.
// The page built for the tests (INTRO_TEST_PAGE, set when the page is made) reads URL parameters:
// frames=N composes N frames unpaced and stops there; step=manual composes only when
// introTest.step(n) asks; record=S keeps the first S seconds (at most MAX_RECORD_SECONDS) of
// music handed to Web Audio in introTest.audio. The shipped page reads none: a link to it always
// plays the show. A test may set window.introWorkerPrelude to script the worker runs first (a
// simulated display clock, say).
/* global INTRO_TEST_PAGE */
'use strict';
(() => {
  const { WIDTH, HEIGHT, SAMPLE_RATE, KEYS } = ShowDriver;
  // Mouse controls hide after this long without the mouse moving; on a touch screen they stay.
  const CONTROLS_IDLE_MS = 3000;

  // The show's thread. Runs from this function's text in a worker made from a Blob, so the page
  // stays one file that opens from file:// as well as from a server. Everything the module does
  // happens here: composing, drawing, the keys' timing and the music's samples.
  function showThread() {
    const { WIDTH, HEIGHT } = ShowDriver;
    // How often a paced show tells the page how far it is (in composed frames).
    const STATE_EVERY = 30;
    // Virtual-key numbers, as the show reads them on the desktop, and their names in a key script.
    const VK = { ESC: 0x1b, UP: 0x26, DOWN: 0x28, RETURN: 0x0d, SPACE: 0x20 };
    const KEY_NAMES = { 0x1b: 'ESC', 0x26: 'UP', 0x28: 'DOWN', 0x0d: 'RETURN', 0x20: 'SPACE' };

    let module = null;   // the compiled module, instantiated afresh for every start
    let pack = null;     // the maker's release pack the page carries, or null
    let context = null;  // the canvas's 2D context
    let show = null;     // the running instance's exports
    let memory = null;
    let image = null;    // the instance's frame pixels, made once per start
    let running = false;
    const pace = ShowDriver.pacer();
    let composed = 0;
    let ended = false;
    let postedAt = 0;
    let pacing = false;  // composing on the display's clock (not for a test's unpaced modes)
    let looping = false; // a display frame is asked for
    let paused = false;  // the page is hidden: nothing is composed until it is shown again
    let audioPort = null; // the page's audio worklet asks for music here
    let record = null;    // test page: the music handed out, kept until full
    let recorded = 0;

    const post = (message, transfer) => self.postMessage(message, transfer || []);
    const state = (extra) => {
      postedAt = composed;
      post({ state: { composed, ended, ...extra } });
    };


    // --- Keys: from the keyboard, and on the pointer's behalf ----------------------------------

    // Every key the show is handed, as introtool's key script (KEY@FROM-TO, passes counted from
    // 1): a pointer's keys exactly; a keyboard key as held from the first pass after it went down
    // to the last pass before it came up.
    let keyLog = [];
    const keyboardHeld = new Map();   // event code -> its entry in keyLog

    const keyScript = () => keyLog
      .map((entry) => ({ ...entry, to: entry.to === null ? Math.max(entry.from, composed) : entry.to }))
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

    // A key went down or up on the page: seen from the next pass on.
    function onKey({ key, code, down }) {
      if (!running) return;
      show.intro_key(key, down ? 1 : 0);
      if (down && !keyboardHeld.has(code)) {
        const entry = { name: KEY_NAMES[key], from: composed + 1, to: null };
        keyLog.push(entry);
        keyboardHeld.set(code, entry);
      } else if (!down && keyboardHeld.has(code)) {
        const entry = keyboardHeld.get(code);
        entry.to = Math.max(entry.from, composed);
        keyboardHeld.delete(code);
      }
    }

    // The page lost the keyboard: every key it held is let go.
    function onBlur() {
      if (!running) return;
      show.intro_release_keys();
      for (const entry of keyboardHeld.values()) entry.to = Math.max(entry.from, composed);
      keyboardHeld.clear();
    }

    // A tap at picture point (x, y) (none: outside the picture), or a key the page's buttons stand for.
    function onTap({ x, y, key }) {
      if (!running) return;
      const row = key === undefined && x !== undefined ? show.intro_menu_row_at(x, y) : -1;
      taps.push(row >= 0 ? { row } : { key: key === undefined ? VK.SPACE : key });
    }

    // --- The show ------------------------------------------------------------------------------

    // A damaged release pack is not used: its reason goes to the page, as does the title.
    async function start() {
      let message, title;
      ({ exports: show, memory, image, message, title } = await ShowDriver.instantiate(module, pack));
      if (message) post({ note: message });
      post({ title });
      running = true;
      pace.reset();
      composed = 0;
      ended = false;
      resetKeys();
      clearMusic();
      draw();
      state();
    }

    function compose() {
      if (!running) return false;
      const pass = ++composed;
      beforePass(pass);
      if (!show.intro_step()) finish();
      afterPass();
      return running;
    }

    function draw() {
      if (show) context.putImageData(image, 0, 0);
    }

    // ESC or the end of the exit fade: the music stops with the show. Through the pages, the
    // viewer's choices and the start line go to the page.
    function finish() {
      running = false;
      ended = true;
      clearMusic();
      const handOver = ShowDriver.handOver(show, memory);
      if (handOver) post({ handOver });
      state();
    }

    // Paced: frames composed as they fall due on the display's clock.
    function onDisplayFrame(now) {
      looping = false;
      if (!running || paused) return;
      const due = pace.due(now, composed);
      let drew = false;
      for (let i = 0; i < due && compose(); ++i) drew = true;
      if (drew && running) draw();
      if (running && composed - postedAt >= STATE_EVERY) state();
      if (running) loop();
    }

    function loop() {
      if (looping) return;
      looping = true;
      requestAnimationFrame(onDisplayFrame);
    }

    async function paced() {
      await start();
      pacing = true;
      loop();
    }

    // The page was hidden or shown again; its music is suspended and resumed with it.
    function onVisibility(hidden) {
      paused = hidden;
      if (hidden) return;
      // Back from hidden: the show goes on from where it stopped, the hidden time skipped.
      pace.resync();
      if (pacing && running) loop();
    }

    // The picture as drawn, R, G, B per pixel from the top, as base64.
    function pixels() {
      const rgba = context.getImageData(0, 0, WIDTH, HEIGHT).data;
      let text = '';
      for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      return btoa(text);
    }

    // The next stretch of music, copied out of the show's looping buffer (none once it has ended).
    function pull(frames) {
      if (!running) return null;
      const samples = new Int16Array(memory.buffer, show.intro_audio_pull(frames), frames * 2).slice();
      if (INTRO_TEST_PAGE && record && recorded < record.length) {
        const take = Math.min(record.length - recorded, samples.length);
        record.set(samples.subarray(0, take), recorded);
        recorded += take;
        if (recorded === record.length) post({ audio: record });
      }
      return samples;
    }

    // The worklet drops what it holds: a new start, or the end, has nothing to do with it.
    function clearMusic() {
      if (audioPort) audioPort.postMessage({ clear: true });
    }

    function onAudioPort(port) {
      audioPort = port;
      audioPort.onmessage = ({ data }) => {
        const samples = pull(data.frames);
        audioPort.postMessage({ samples }, samples ? [samples.buffer] : []);
      };
    }

    async function begin({ mode, frames, recordSeconds }) {
      if (INTRO_TEST_PAGE && recordSeconds > 0) record = new Int16Array(Math.round(recordSeconds * 44100) * 2);
      if (mode === 'frames') {
        // Unpaced, for tests: the canvas then holds frame N and the show stays there.
        await start();
        while (running && composed < frames) {
          for (let i = 0; i < 50 && composed < frames && compose(); ++i) { /* compose() is the step */ }
          await new Promise((resolve) => setTimeout(resolve, 0));
        }
        draw();
      } else if (mode === 'manual') {
        await start();
      } else {
        await paced();
      }
      state({ done: true });
    }

    // Requests that answer: the reply carries the request's id and the show's state.
    const answers = {
      step: ({ count }) => {
        for (let i = 0; i < count && compose(); ++i) { /* compose() is the step */ }
        draw();
        return running;
      },
      pixels,
      script: keyScript,
      sync: () => composed,
    };

    const fail = (error) => post({ error: String((error && error.message) || error) });
    self.onmessage = ({ data }) => {
      try {
        if (data.type === 'begin') {
          ({ module, pack } = data);
          context = data.canvas.getContext('2d', { alpha: false });
          begin(data).catch(fail);
        } else if (data.type === 'again') {
          paced().catch(fail);
        } else if (data.type === 'key') {
          onKey(data);
        } else if (data.type === 'tap') {
          onTap(data);
        } else if (data.type === 'blur') {
          onBlur();
        } else if (data.type === 'audio') {
          onAudioPort(data.port);
        } else if (data.type === 'visibility') {
          onVisibility(data.hidden);
        } else {
          const value = answers[data.type](data);
          post({ id: data.id, value, state: { composed, ended } });
        }
      } catch (error) {
        fail(error);
      }
    };
  }

  // Only the page built for the tests reads its address's parameters.
  const params = new URLSearchParams(INTRO_TEST_PAGE ? location.search : '');
  const MAX_RECORD_SECONDS = 60;
  const canvas = document.getElementById('screen');
  const soundNote = document.getElementById('sound-note');
  const endScreen = document.getElementById('end');
  const controls = document.getElementById('controls');
  const touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;

  const test = (window.introTest = { composed: 0, ended: false, done: false, audio: null, error: null });

  let worker = null;
  let audio = null;
  const waiting = new Map(); // request id -> its promise's resolve
  let lastRequest = 0;

  function base64Bytes(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The module rides in the page as raw deflate (its text block stored verbatim inside, where the
  // release kit patches it): the browser's own inflater gives back the module's bytes.
  async function inflated(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // Asks the show's thread something; the promise holds its answer.
  function ask(type, fields) {
    const id = ++lastRequest;
    worker.postMessage({ type, id, ...fields });
    return new Promise((resolve) => waiting.set(id, resolve));
  }
  test.step = (count) => ask('step', { count });
  // The audio clock's time, for a test to tell how much music has been played since audioFrom.
  if (INTRO_TEST_PAGE) test.audioTime = () => (audio ? audio.currentTime : null);
  test.pixels = () => ask('pixels');
  test.sync = () => ask('sync');
  window.introKeyScript = () => ask('script');

  // What the show's thread says: how far it is and whether it ended, a release's note, an
  // answer, music, or that it failed.
  function onShowMessage({ data }) {
    if (data.state) {
      const wasEnded = test.ended;
      Object.assign(test, data.state);
      canvas.style.display = test.ended ? 'none' : '';
      endScreen.style.display = test.ended ? 'block' : 'none';
      if (test.ended && !wasEnded) document.getElementById('again').focus();
    }
    if (data.note && !document.getElementById('release-note')) {
      console.warn('intro: ' + data.note);
      const note = document.createElement('div');
      note.id = 'release-note';
      note.className = 'note';
      note.style.top = '12px';
      note.textContent = data.note;
      document.body.appendChild(note);
    }
    if (data.handOver) handOver(data.handOver);
    if (INTRO_TEST_PAGE && data.audio) test.audio = data.audio;
    // The release's own title names the tab.
    if (data.title !== undefined) document.title = data.title.trim() || 'intro';
    if (data.id) {
      waiting.get(data.id)(data.value);
      waiting.delete(data.id);
    }
    if (data.error) report(new Error(data.error));
  }

  // The show ended through its pages: the host hears the choices (an event on this window, a
  // message to the parent frame), and a start line's http: or https: address is followed with
  // them in its query. Nothing else is ever followed, whatever a hand-made pack holds.
  function handOver({ choices, address, start }) {
    const detail = { choices, start };
    test.handOver = { choices, address, start };
    window.dispatchEvent(new CustomEvent('intro-choices', { detail }));
    if (window.parent !== window) window.parent.postMessage({ type: 'intro-choices', ...detail }, '*');
    let target = null;
    try {
      target = address ? new URL(address) : null;
    } catch {
      target = null;  // not an address: nothing to follow
    }
    if (target && (target.protocol === 'http:' || target.protocol === 'https:')) window.location.assign(target.href);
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
    // The page's words grow with the picture (15 px for one picture's height of 480), the sound
    // prompt under the picture where there is room for it, else over its foot.
    const font = Math.max(15, Math.round(height / 32));
    for (const note of [soundNote, endScreen]) note.style.fontSize = font + 'px';
    const below = (innerHeight + height) / 2;
    const room = innerHeight - below >= font * 3.2;
    soundNote.style.top = room ? below + font * 0.8 + 'px' : '';
    soundNote.style.bottom = room ? '' : font * 0.8 + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  // Browsers start sound only after a gesture: the first tap, click or key opens the audio
  // output, which then asks the show's thread for the music as its clock runs, a stretch ahead of
  // what it plays. A touch counts as a gesture only once the finger lifts, so that asks again; the
  // prompt goes once the output runs.
  function startSound() {
    const resume = () => Promise.resolve(audio.resume()).catch(() => {});
    if (audio) {
      if (audio.state !== 'running' && !document.hidden) resume();
      return;
    }
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass || !worker) return;
    audio = new AudioContextClass({ sampleRate: SAMPLE_RATE });
    if (!audio.audioWorklet) return;
    const hidePrompt = () => {
      if (audio.state === 'running') soundNote.style.display = 'none';
    };
    audio.addEventListener('statechange', hidePrompt);
    // Resumed within the gesture; the worklet joins once its script is in.
    resume();
    ShowDriver.openMusic(audio, { testPage: INTRO_TEST_PAGE }).then(({ node, port }) => {
      worker.postMessage({ type: 'audio', port }, [port]);
      if (INTRO_TEST_PAGE) {
        test.audioFrom = audio.currentTime;
        test.musicWaiting = 0;  // the most music that waited in the worklet
        node.port.onmessage = ({ data }) => { test.musicWaiting = Math.max(test.musicWaiting, data.waiting); };
      }
      hidePrompt();
    }).catch(report);
  }

  // A hidden page neither composes nor plays: the show and its music stop together and go on
  // together from where they were when the page is shown again.
  function onVisibilityChange() {
    const hidden = document.hidden;
    if (worker) worker.postMessage({ type: 'visibility', hidden });
    if (!audio) return;
    Promise.resolve(hidden ? audio.suspend() : audio.resume()).catch(() => {});
  }

  function onKey(event, down) {
    // Ctrl, Cmd or Alt with a key is the browser's (find, reload, a new tab): the show lets it be.
    // Letting go of a key is always the show's, so that no key stays held.
    if (down && (event.ctrlKey || event.metaKey || event.altKey)) return;
    if (down && (event.key === 'f' || event.key === 'F') && !event.repeat) {
      toggleFullScreen();
      return;
    }
    if (down) startSound();
    const key = KEYS[event.code];
    if (key === undefined || !worker || test.ended) return;
    event.preventDefault();
    worker.postMessage({ type: 'key', key, code: event.code, down });
  }

  // A tap or a left click on the picture or the black around it: the picture point under it, for
  // the show's thread to find an option row there. The page's own buttons and the sound prompt
  // are not taps on the show.
  function onPointerDown(event) {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    if (event.target.closest('button, #sound-note, #end')) return;
    event.preventDefault();
    startSound();
    if (!worker) return;
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * WIDTH) / box.width);
    const y = Math.floor(((event.clientY - box.top) * HEIGHT) / box.height);
    const inside = x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT;
    worker.postMessage(inside ? { type: 'tap', x, y } : { type: 'tap' });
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
    if (worker) worker.postMessage({ type: 'blur' });
  });
  document.addEventListener('pointerdown', onPointerDown);
  document.addEventListener('pointerup', startSound);
  document.addEventListener('pointermove', (event) => { if (event.pointerType === 'mouse') showControls(); });
  // A double tap never zooms, a long press never selects or calls up a menu.
  document.addEventListener('dblclick', (event) => event.preventDefault());
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('resize', resize);
  document.addEventListener('visibilitychange', onVisibilityChange);
  document.addEventListener('fullscreenchange', resize);
  soundNote.addEventListener('click', startSound);
  document.getElementById('quit').addEventListener('click', () => {
    startSound();
    if (worker) worker.postMessage({ type: 'tap', key: 0x1b });
  });
  const fullScreenButton = document.getElementById('full-screen');
  if (!document.fullscreenEnabled) fullScreenButton.style.display = 'none';
  fullScreenButton.addEventListener('click', toggleFullScreen);
  document.getElementById('again').addEventListener('click', () => {
    if (worker) worker.postMessage({ type: 'again' });
  });
  soundNote.textContent = touchScreen ? 'tap here for sound' : 'click or press a key for sound';
  if (touchScreen) showControls();

  function report(error) {
    test.error = String(error && error.message || error);
    console.error(error);
    // The module needs WebAssembly SIMD; a browser without it refuses the module: say so, not black.
    soundNote.textContent = error instanceof WebAssembly.CompileError
      ? 'this browser cannot run the show (it needs WebAssembly SIMD)' : 'the show could not start';
    soundNote.style.display = '';
  }

  // The page compiles the module (so a browser that refuses it is told why) and hands it, the
  // release pack and the canvas to the show's thread.
  async function main() {
    resize();
    const module = await WebAssembly.compile(await inflated(base64Bytes(document.getElementById('intro-wasm').textContent)));
    const release = document.getElementById('intro-release');
    const pack = release ? base64Bytes(release.textContent.trim()) : null;
    const source = new Blob([window.introWorkerPrelude || '', `const ShowDriver = (${introShowDriver})();\n`,
                             `(${showThread})()`], { type: 'text/javascript' });
    worker = new Worker(URL.createObjectURL(source));
    worker.onmessage = onShowMessage;
    worker.onerror = (event) => report(new Error(event.message));
    const offscreen = canvas.transferControlToOffscreen();
    const mode = params.has('frames') ? 'frames' : params.get('step') === 'manual' ? 'manual' : 'paced';
    const recordSeconds = Math.min(MAX_RECORD_SECONDS, Number(params.get('record')) || 0);
    worker.postMessage({ type: 'begin', module, pack, canvas: offscreen, mode, frames: Number(params.get('frames')),
                         recordSeconds }, [offscreen]);
    if (document.hidden) onVisibilityChange();
  }

  main().catch(report);
})();
