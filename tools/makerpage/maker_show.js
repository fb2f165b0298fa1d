// maker_show.js -- the live show beside the editor: the show's own WebAssembly module, as the
// patched intro.html carries it, run in this page with the release's pack handed in, composed
// 60 frames a second, driven by the cursor keys, RETURN, SPACE and ESC while it has the focus,
// and heard through Web Audio after the first click. Each new release starts a new instance.
// The instance, the pacing and the music's worklet are the show's page's own (show_driver.js,
// put before the maker's scripts); the tab takes the release's title.
/* exported MakerShow */
const MakerShow = (() => {
  const { WIDTH, HEIGHT, SAMPLE_RATE, KEYS } = ShowDriver;
  const PAGE_TITLE = document.title;

  // canvas: where the frames go; onEnded(handOver): the show ended (ESC or its exit fade);
  // handOver, after the fade, is what the program would hand on: {choices, address, start};
  // paced: false composes only when step() asks (the page's tests).
  function create({ canvas, onEnded, paced = true }) {
    const context = canvas.getContext('2d', { alpha: false });
    const pace = ShowDriver.pacer();
    let module = null, pack = null;
    let exports = null, memory = null, image = null;
    let running = false, composed = 0;
    let generation = 0;  // of the running instance: a display loop of an earlier one stops
    let audio = null, music = null, muted = false;

    // The worklet holds nothing of an earlier instance's music, nor of a show that has ended.
    const clearMusic = () => {
      if (music) music.postMessage({ clear: true });
    };

    // Through the pages: the choices, the address the page would go to, the start line's words
    // (app/page_hand_over.h); null after ESC.
    async function start() {
      const next = await ShowDriver.instantiate(module, pack);
      ({ exports, memory, image } = next);
      if (next.message) console.warn('maker: ' + next.message);
      document.title = next.title ? `${next.title} · ${PAGE_TITLE}` : PAGE_TITLE;
      running = true;
      composed = 0;
      pace.reset();
      clearMusic();
      context.putImageData(image, 0, 0);
      const own = ++generation;
      if (paced) requestAnimationFrame((now) => onDisplayFrame(now, own));
      return next.message;
    }

    function compose() {
      if (!running) return false;
      ++composed;
      if (!exports.intro_step()) {
        running = false;
        clearMusic();
        onEnded(ShowDriver.handOver(exports, memory));
      }
      return running;
    }

    function onDisplayFrame(now, own) {
      if (!running || own !== generation) return;
      const due = pace.due(now, composed);
      let drew = false;
      for (let i = 0; i < due && compose(); ++i) drew = true;
      if (drew && running) context.putImageData(image, 0, 0);
      if (running) requestAnimationFrame((next) => onDisplayFrame(next, own));
    }

    // The worklet's requests, answered from whichever show runs (silence while muted).
    function onMusicRequest({ data }) {
      if (!running) {
        music.postMessage({ samples: null });
        return;
      }
      const samples = new Int16Array(memory.buffer, exports.intro_audio_pull(data.frames), data.frames * 2).slice();
      if (muted) samples.fill(0);
      music.postMessage({ samples }, [samples.buffer]);
    }

    // Browsers start sound only after a gesture; the output then pulls whichever show runs.
    function startSound() {
      if (audio) return;
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      audio = new AudioContextClass({ sampleRate: SAMPLE_RATE });
      audio.resume();
      if (!audio.audioWorklet) return;
      ShowDriver.openMusic(audio).then(({ port }) => {
        music = port;
        music.onmessage = onMusicRequest;
      }).catch((error) => console.warn('maker: no sound: ' + error.message));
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
