// show_driver.js -- what both pages that run the show's module do alike: the show's page
// (intro.html, in its worker) and the maker's page (maker.html, beside the editor). It makes a
// running instance of the module with a release pack handed in, paces the frames on the
// display's clock, and plays the music through an audio worklet fed by whoever holds the
// instance. introShowDriver's text is also what the show's page puts in its worker, so it
// stands alone: it names nothing outside itself.
/* exported introShowDriver, ShowDriver */
function introShowDriver() {
  const WIDTH = 640, HEIGHT = 480;
  const FRAME_MS = 1000 / 60;
  // A tab that fell behind composes at most this many frames per display frame; beyond that
  // the missed time is dropped rather than rushed through.
  const MAX_FRAMES_PER_DISPLAY_FRAME = 4;
  const SAMPLE_RATE = 44100;
  // The show's keys by event code, as the virtual-key numbers the show reads on the desktop.
  const KEYS = { ArrowUp: 0x26, ArrowDown: 0x28, Enter: 0x0d, NumpadEnter: 0x0d, Space: 0x20, Escape: 0x1b };

  // The NUL-terminated text at `address` in `memory`, at most `size` bytes.
  function text(memory, address, size) {
    const bytes = new Uint8Array(memory.buffer, address, size);
    return new TextDecoder().decode(bytes.subarray(0, Math.max(0, bytes.indexOf(0))));
  }

  // What an instance that ended through the show's pages hands on: the choices, the address
  // the page goes to ('' for none) and the start line's words; null after ESC or while it runs.
  function handOver(exports, memory) {
    if (!exports.intro_hand_over) return null;
    const at = exports.intro_hand_over();
    const said = text(memory, at, memory.buffer.byteLength - at);
    if (!said) return null;
    const [choices, address, ...start] = said.split('\n');
    return { choices, address, start };
  }

  // A new running instance of `module` with the release pack `pack` (bytes, maybe empty or
  // null): its exports and memory, the frame's pixels, the module's complaint about the pack
  // ('' when it took it) and the release's title. The C library asks for the clock and for an
  // exit; anything else the module imports is a no-op.
  async function instantiate(module, pack) {
    let memory = null;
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
    const exports = (await WebAssembly.instantiate(module, table)).exports;
    memory = exports.memory;
    exports._initialize();
    if (pack && pack.length && exports.intro_release_buffer) {
      new Uint8Array(memory.buffer, exports.intro_release_buffer(pack.length), pack.length).set(pack);
    }
    if (exports.intro_start() !== 0) throw new Error('the show could not start');
    const image = new ImageData(new Uint8ClampedArray(memory.buffer, exports.intro_frame_pixels(), WIDTH * HEIGHT * 4),
                                WIDTH, HEIGHT);
    const message = exports.intro_release_message ? text(memory, exports.intro_release_message(), 1024) : '';
    const title = exports.intro_title ? text(memory, exports.intro_title(), 128).trim() : '';
    return { exports, memory, image, message, title };
  }

  // Frame n is due n/60 s after the first, on the display's clock, so a 120 or 144 Hz display
  // composes on every second or so frame and a 30 Hz one twice on each.
  function pacer() {
    let origin = null;  // display time of the first composed frame
    let resync = false;
    return {
      reset() {
        origin = null;
        resync = false;
      },
      // Back from a pause: the next display frame composes the next frame, no catching up.
      resync() {
        resync = true;
      },
      // How many frames are due at display time `now` with `composed` composed.
      due(now, composed) {
        if (origin === null) origin = now;
        if (resync) origin = now - composed * FRAME_MS;
        resync = false;
        // The microsecond of slack keeps a display whose refresh divides the frame time exactly
        // (30, 60, 120 Hz) from losing a frame to rounding.
        let due = Math.floor(((now - origin) * 60 + 0.001) / 1000) + 1 - composed;
        if (due > MAX_FRAMES_PER_DISPLAY_FRAME) {
          due = MAX_FRAMES_PER_DISPLAY_FRAME;
          origin = now - (composed + due - 1) * FRAME_MS;
        }
        return due;
      },
    };
  }

  // The music's thread: an audio worklet that plays the stretches it is sent and asks for the
  // next as it plays, so that at most two stretches wait (one playing, one ahead): a late reply
  // costs a gap of silence, never lasting latency. Runs from this function's text.
  function audioThread(testPage) {
    /* global AudioWorkletProcessor, registerProcessor */
    const STRETCH = 2048;  // frames a request asks for
    const AHEAD = 2;       // stretches held or asked for, at most
    class ShowMusic extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];    // stretches, the first playing from this.at
        this.at = 0;
        this.asked = 0;     // requests not answered yet
        this.played = 0;    // frames played (or silent) since the last request
        this.show = null;
        this.port.onmessage = ({ data }) => {
          this.show = data.show;
          this.show.onmessage = ({ data: reply }) => this.onReply(reply);
          this.ask();
        };
      }

      ask() {
        while (this.show && this.queue.length + this.asked < AHEAD) {
          ++this.asked;
          this.show.postMessage({ frames: STRETCH });
        }
      }

      onReply({ samples, clear }) {
        if (clear) {
          this.queue = [];
          this.at = 0;
          return;
        }
        --this.asked;
        if (samples) this.queue.push(samples);
      }

      process(inputs, outputs) {
        const [left, right] = outputs[0];
        for (let i = 0; i < left.length; ++i) {
          const samples = this.queue[0];
          if (samples) {
            left[i] = samples[2 * this.at] / 32768;
            right[i] = samples[2 * this.at + 1] / 32768;
            if (++this.at * 2 === samples.length) {
              this.queue.shift();
              this.at = 0;
              this.ask();
            }
          } else {
            left[i] = 0;
            right[i] = 0;
          }
        }
        // One request a stretch of time, played or silent (a show that has ended answers none).
        this.played += left.length;
        if (this.played >= STRETCH) {
          this.played = 0;
          this.ask();
          // A test page is told how much music waits here.
          if (testPage) {
            this.port.postMessage({ waiting: this.queue.reduce((sum, samples) => sum + samples.length / 2, -this.at) });
          }
        }
        return true;
      }
    }
    registerProcessor('intro-music', ShowMusic);
  }

  // Plays music on `audio` (an AudioContext) through the worklet. Resolves to the worklet's node
  // and the port it asks on: { frames } wants the next `frames` stereo frames, answered with
  // { samples } (16-bit, left and right interleaved; null when there is no music now); { clear }
  // sent on it drops what waits.
  async function openMusic(audio, { testPage = false } = {}) {
    // A data: address, as a page opened from file:// may not load a worklet from a Blob.
    const source = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(`(${audioThread})(${testPage})`);
    await audio.audioWorklet.addModule(source);
    const node = new AudioWorkletNode(audio, 'intro-music', { numberOfInputs: 0, outputChannelCount: [2] });
    const channel = new MessageChannel();
    node.port.postMessage({ show: channel.port2 }, [channel.port2]);
    node.connect(audio.destination);
    return { node, port: channel.port1 };
  }

  return { WIDTH, HEIGHT, SAMPLE_RATE, KEYS, text, handOver, instantiate, pacer, openMusic };
}
const ShowDriver = introShowDriver();
