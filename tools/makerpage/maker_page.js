// maker_page.js -- the release maker's page: the release file in the editor with the kit's
// problems at their lines, the logo, signature and song chosen or dropped in, the live show
// restarted once the release has settled, the downloads, and whatever is dropped on the page
// taken apart; the release as it stands kept in the browser as it changes, and found again when
// the page opens. Whatever replaces the release can be undone in one step. Test-only URL
// parameter: step=manual composes the show only when makerTest.step(n) asks.
(() => {
  const params = new URLSearchParams(location.search);
  // After the last change: the problems this much later, the show a little later still.
  const CHECK_DELAY_MS = 250;
  const SHOW_DELAY_MS = 800;
  // After the last change: the release kept in the browser.
  const SAVE_DELAY_MS = 300;
  // Larger than any release's file: refused before it is read.
  const MAX_FILE_BYTES = 64 << 20;
  const SLOTS = {
    logo: [448, 88], signature: [40, 8], font8: [512, 8], font12: [512, 12], font16: [640, 16], balls: [256, 64],
  };
  const ASSET_KEYS = ['logo', 'signature', 'font8', 'font12', 'font16', 'balls', 'song'];
  // The file each asset has in a program's dump.
  const DUMP_NAMES = {
    logo: 'logo.gif', signature: 'signature.gif', font8: 'font8.gif', font12: 'font12.gif', font16: 'font16.gif',
    balls: 'balls.gif', song: 'song.fc14',
  };

  const $ = (id) => document.getElementById(id);
  const test = (window.makerTest = {
    ready: false, error: null, messages: [], checks: 0, checkedText: null, shownText: null, shows: 0,
    busy: 0, saves: 0, savedText: null,
  });

  // The files the release file names, by those names.
  let files = new Map();
  let filesVersion = 0;
  let named = {};        // key -> {name, line} as the kit read the text last
  let lastShown = null;  // the module and pack the show runs

  // --- Messages -------------------------------------------------------------------------------

  // A message; any undo offered before goes with the message that offered it.
  function say(text, kind = 'info') {
    const line = $('message');
    line.textContent = text;
    line.className = kind;
    $('undo').hidden = true;
    test.messages.push({ text, kind });
  }

  // Keeps the tests' count of work in flight.
  async function busy(work) {
    ++test.busy;
    try {
      return await work;
    } finally {
      --test.busy;
    }
  }

  // Runs `task` now, or once more after the run in progress: never two at once, and the last
  // state always gets its run.
  function serial(task) {
    let running = false, again = false;
    const run = async () => {
      if (running) {
        again = true;
        return;
      }
      running = true;
      try {
        await busy(task());
      } catch (error) {
        say(String(error.message || error), 'error');
      } finally {
        running = false;
        if (again) {
          again = false;
          run();
        }
      }
    };
    return run;
  }

  function debounced(delay, task) {
    let timer = 0;
    return () => {
      clearTimeout(timer);
      timer = setTimeout(task, delay);
    };
  }

  // --- The release file's text -----------------------------------------------------------------

  // The text with `key QUOTED` (a file's name as the kit's 'quote' writes it, the same as
  // `dump`) on the key's line, or on a new line in the order logo, signature,
  // song, ring among the release's lines of those (at the end when there is none); and that
  // line's number.
  function withAssetLine(text, key, quoted) {
    const eol = text.includes('\r\n') ? '\r\n' : '\n';
    const lines = text.split(eol);
    const lineOf = (k) => lines.findIndex((line) => new RegExp(`^\\s*${k}(\\s|$)`).test(line));
    const line = `${key} ${quoted}`;
    let at = lineOf(key);
    if (at >= 0) {
      lines[at] = line;
    } else {
      const order = [...ASSET_KEYS, 'ring'];
      const before = Math.max(...order.slice(0, order.indexOf(key)).map(lineOf));
      const after = order.slice(order.indexOf(key) + 1).map(lineOf).filter((n) => n >= 0);
      if (before >= 0) at = before + 1;
      else if (after.length) at = Math.min(...after);
      else at = lines[lines.length - 1] === '' ? lines.length - 1 : lines.length;
      lines.splice(at, 0, line);
    }
    return { text: lines.join(eol), line: at + 1 };
  }

  // --- The editor and the kit's answers --------------------------------------------------------

  const editor = MakerEditor.create({
    textarea: $('source'), gutter: $('gutter'), marks: $('marks'), list: $('problems'),
    onChange: () => changed(),
  });

  // The release changed (its text, its files, or both): checked, shown and kept again.
  function changed() {
    scheduleCheck();
    scheduleShow();
    if (started) scheduleSave();
  }

  const state = () => ({ text: editor.text, files: [...files], version: filesVersion });

  // The state the last check found errors in: the show skips the kit's work on it.
  let checkedWithErrors = null;

  const runCheck = serial(async () => {
    const now = state();
    const answer = await MakerKit.request('check', now);
    ++test.checks;
    if (now.text !== editor.text || now.version !== filesVersion) return;  // a later run follows
    named = answer.named;
    editor.setProblems(answer.problems);
    showAssets(answer.problems);
    const errors = answer.problems.filter((problem) => problem.error).length;
    checkedWithErrors = errors > 0 ? { text: now.text, version: now.version } : null;
    for (const button of document.querySelectorAll('.download')) {
      const fixable = button.dataset.target === 'release.zip';
      button.disabled = errors > 0 && !fixable;
      button.title = errors > 0 && !fixable ? `the release has ${errors} error${errors > 1 ? 's' : ''}: see the list` : '';
    }
    test.checkedText = now.text;
  });
  const scheduleCheck = debounced(CHECK_DELAY_MS, runCheck);

  const runShow = serial(async () => {
    const now = state();
    const known = checkedWithErrors && checkedWithErrors.text === now.text && checkedWithErrors.version === now.version;
    const answer = known ? { ok: false }
                         : await MakerKit.request('show', { ...now, program: await MakerKit.program('intro.html') });
    if (now.text !== editor.text || now.version !== filesVersion) return;
    if (!answer.ok) {
      $('show-state').textContent = lastShown
        ? 'The show plays the last release without errors.'
        : 'The show starts once the release has no errors.';
      return;
    }
    const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
    if (!lastShown || !same(lastShown.module, answer.module) || !same(lastShown.pack, answer.pack)) {
      lastShown = { module: answer.module, pack: answer.pack };
      await startShow(() => show.load(answer.module, answer.pack));
    }
    $('show-state').textContent = show.soundStarted
      ? 'The release as it stands. Click the show, then the cursor keys, RETURN and SPACE drive it.'
      : 'The release as it stands. Click the show for sound; then the cursor keys, RETURN and SPACE drive it.';
    test.shownText = now.text;
  });
  const scheduleShow = debounced(SHOW_DELAY_MS, runShow);

  // What the program would start as the fade ends, in one line (empty after ESC).
  function startLineNote(handOver) {
    if (!handOver) return '';
    const { choices, address, start } = handOver;
    const shown = (word) => JSON.stringify(word);
    if (!start.length) return `No start line: the show just ends (choices ${shown(choices)}).`;
    if (address) return `The page would go to ${address}; intro and intro.exe start nothing.`;
    return `It would start ${[...start, choices].map(shown).join(' ')} from the program's folder, ` +
           `KESTRAN_CHOICES=${choices}.`;
  }

  // --- Keeping the release, and undoing a replacement ----------------------------------------

  let started = false;  // the release the page opened with is in: from here on, changes are kept
  let keeping = true;   // false once the browser has refused to keep anything
  const runSave = serial(async () => {
    if (!keeping) return;
    const text = editor.text;
    try {
      await MakerStore.save(text, files);
      ++test.saves;
      test.savedText = text;
    } catch (error) {
      keeping = false;
      say(`This browser keeps nothing for the page (${error && error.message || error}): a reload loses the ` +
          'release, release.zip keeps it.', 'warning');
    }
  });
  const scheduleSave = debounced(SAVE_DELAY_MS, runSave);

  // The release before the last replacement, while the message offering its undo stands.
  let undoable = null;

  // A short account of the release as it stands: its lines and the files it was given.
  function describe(text, fileMap) {
    const lineCount = text.split('\n').filter((line) => /\S/.test(line) && !/^\s*#/.test(line)).length;
    const names = [...fileMap.keys()];
    return `${lineCount} line${lineCount === 1 ? '' : 's'}` + (names.length ? `; ${names.join(', ')}` : '');
  }

  // Puts `text` and `newFiles` in place of the release; `message` then says what came in, and
  // with `undo`, what went and that one step brings it back.
  function replaceRelease(text, newFiles, message, kind, undo) {
    const before = { text: editor.text, files };
    files = new Map(newFiles);
    ++filesVersion;
    editor.setText(text);
    changed();
    if (!undo) return say(message, kind);
    say(`${message} It replaced your release (${describe(before.text, before.files)}): Undo brings it back.`, kind);
    undoable = before;
    $('undo').hidden = false;
  }

  $('undo').addEventListener('click', () => {
    if (!undoable) return;
    const { text, files: before } = undoable;
    undoable = null;
    files = before;
    ++filesVersion;
    editor.setText(text);
    changed();
    say('The release is back as it was.', 'info');
  });

  // The release of the pristine intro.exe, with its own pictures and song (the kit finds all
  // three in an executable; in the web page's module it finds the logo only).
  async function ownRelease() {
    const answer = await busy(MakerKit.request('dump', { program: await MakerKit.program('intro.exe') }));
    if (!answer.ok) throw new Error('the page’s own intro.exe cannot be read: ' + answer.reason);
    return answer;
  }

  $('afresh').addEventListener('click', () => guarded(async () => {
    $('afresh').hidden = true;
    await loadProgram('intro.exe', await ownRelease(), { fresh: true });
  }));

  // --- The show -----------------------------------------------------------------------------

  const show = MakerShow.create({
    canvas: $('screen'),
    paced: params.get('step') !== 'manual',
    onEnded: (handOver) => {
      $('show-ended').hidden = false;
      $('show-start').textContent = startLineNote(handOver);
    },
  });
  test.step = (count) => show.step(count);
  test.composed = () => show.composed;
  // The canvas as R, G, B per pixel, base64.
  test.pixels = () => {
    const rgba = $('screen').getContext('2d').getImageData(0, 0, MakerShow.WIDTH, MakerShow.HEIGHT).data;
    let binary = '';
    for (let i = 0; i < rgba.length; i += 4) binary += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(binary);
  };
  test.files = () => new Map(files);

  async function startShow(load) {
    const message = await load();
    ++test.shows;
    $('show-ended').hidden = true;
    $('show-loading').hidden = true;
    if (message) say(message, 'error');
  }

  const showArea = $('show');
  showArea.addEventListener('pointerdown', () => {
    show.startSound();
    showArea.focus();
  });
  showArea.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    show.startSound();
    if (show.key(event, true)) event.preventDefault();
  });
  showArea.addEventListener('keyup', (event) => {
    if (show.key(event, false)) event.preventDefault();
  });
  showArea.addEventListener('blur', () => show.releaseKeys());
  window.addEventListener('pointerdown', () => show.startSound(), { once: true });
  $('show-again').addEventListener('click', (event) => {
    event.stopPropagation();
    startShow(() => show.restart()).then(() => showArea.focus());
  });
  $('sound').addEventListener('change', (event) => show.setMuted(!event.target.checked));

  // --- Assets -------------------------------------------------------------------------------

  const previews = new Map();  // key -> the object URL its preview shows

  // Each slot: the file the release names, its picture, and what the kit says at its line.
  function showAssets(problems) {
    for (const row of document.querySelectorAll('.asset')) {
      const key = row.dataset.key;
      const entry = named[key];
      const bytes = entry && files.get(entry.name);
      row.querySelector('.asset-name').textContent = entry ? entry.name : 'the program’s own';
      const preview = row.querySelector('.preview');
      if (preview) {
        if (previews.has(key)) URL.revokeObjectURL(previews.get(key));
        previews.delete(key);
        if (bytes) {
          previews.set(key, URL.createObjectURL(new Blob([bytes])));
          preview.src = previews.get(key);
        } else {
          preview.removeAttribute('src');
        }
      }
      const own = entry ? problems.filter((problem) => problem.line === entry.line) : [];
      const worst = own.find((p) => p.error) || own.find((p) => !p.note) || own[0];
      const message = row.querySelector('.asset-message');
      message.textContent = worst ? worst.message : '';
      message.className = 'asset-message' + (worst ? ' ' + MakerEditor.kindOf(worst) : '');
    }
  }

  // A file for a slot: tried with the release first, and taken only when the kit finds no error
  // at its line; otherwise one message and nothing changes. One at a time, each on the text the
  // one before left.
  let assetQueue = Promise.resolve();
  function useAsset(key, name, bytes) {
    const run = assetQueue.then(() => tryAsset(key, name, bytes));
    assetQueue = run.catch(() => {});
    return run;
  }

  async function tryAsset(key, name, bytes) {
    const { quoted } = await busy(MakerKit.request('quote', { text: name }));
    const candidate = withAssetLine(editor.text, key, quoted);
    const tried = new Map(files).set(name, bytes);
    say(`Checking ${name}…`);
    const answer = await busy(MakerKit.request('check', { text: candidate.text, files: [...tried] }));
    const errors = answer.problems.filter((problem) => problem.error && problem.line === candidate.line);
    const replaced = named[key] ? named[key].name : null;
    if (errors.length) {
      say(errors[0].message, 'error');
      const slotMessage = document.querySelector(`.asset[data-key="${key}"] .asset-message`);
      slotMessage.textContent = `${errors[0].message} (the release keeps what it had)`;
      slotMessage.className = 'asset-message error';
      return false;
    }
    // The file goes into the release as it is now: what was typed (or given) during the check
    // stays.
    const before = { text: editor.text, files };
    files = new Map(files).set(name, bytes);
    ++filesVersion;
    editor.setText(withAssetLine(editor.text, key, quoted).text, { edit: true });
    changed();
    const note = answer.problems.find((problem) => problem.line === candidate.line && !problem.error);
    say(`The ${key} is now ${name}` + (note ? `: ${note.message}.` : '.') +
        (replaced ? ` It was ${replaced}: Undo brings it back.` : ' Undo takes it out again.'), 'info');
    undoable = before;
    $('undo').hidden = false;
    return true;
  }

  async function readFile(file) {
    if (file.size > MAX_FILE_BYTES) throw new Error(`${file.name} is ${Math.round(file.size / 1048576)} MB: far larger than anything a release holds`);
    return new Uint8Array(await file.arrayBuffer());
  }

  for (const row of document.querySelectorAll('.asset')) {
    const input = row.querySelector('.asset-input');
    row.querySelector('.asset-choose').addEventListener('click', () => input.click());
    input.addEventListener('change', async () => {
      const file = input.files[0];
      input.value = '';
      if (file) await guarded(async () => useAsset(row.dataset.key, file.name, await readFile(file)));
    });
    row.addEventListener('dragenter', () => row.classList.add('drop'));
    row.addEventListener('dragleave', (event) => {
      if (!row.contains(event.relatedTarget)) row.classList.remove('drop');
    });
  }

  // --- Taking things apart --------------------------------------------------------------------

  // The size of a PNG or GIF from its header, or null when the bytes are neither.
  function pictureSize(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
    if (bytes.length >= 24 && png.every((byte, i) => bytes[i] === byte)) {
      return [view.getUint32(16), view.getUint32(20)];
    }
    const gif = String.fromCharCode(...bytes.subarray(0, 6));
    if (bytes.length >= 10 && (gif === 'GIF87a' || gif === 'GIF89a')) return [view.getUint16(6, true), view.getUint16(8, true)];
    return null;
  }

  // A JPEG by its first bytes: a picture the release cannot take, named as one.
  const isJpeg = (bytes) => bytes.length > 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;

  // Text a release file could be: no NUL in its start (UTF-16 has them: the kit names it).
  function looksLikeText(bytes) {
    const start = bytes.subarray(0, 4096);
    const utf16 = (start[0] === 0xff && start[1] === 0xfe) || (start[0] === 0xfe && start[1] === 0xff);
    return utf16 || !start.includes(0);
  }

  // A release file's text; one the kit reads in another encoding comes back with its complaint.
  async function releaseText(name, bytes) {
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes).replace(/^\uFEFF/, '');
    } catch {
      const answer = await MakerKit.request('check', { text: bytes, files: [] });
      const complaint = answer.problems.find((problem) => problem.error);
      throw new Error(`${name}: ${complaint ? complaint.message : 'not UTF-8 text'}`);
    }
  }

  // The release's files stay in its folder: a name with '..', a leading '/', a '\\' or a drive
  // letter is taken as its last part, with a note in `notes`.
  const LEAVES_FOLDER = 'a name that would leave the release’s folder';
  function safeEntries(entries, notes) {
    const taken = [];
    for (const entry of entries) {
      const safe = MakerZip.safeName(entry.name);
      if (safe === entry.name) {
        taken.push(entry);
      } else if (!safe || taken.some((other) => other.name === safe) || entries.some((other) => other.name === safe)) {
        notes.push(`${entry.name} is left out (${LEAVES_FOLDER}).`);
      } else {
        notes.push(`${entry.name} is taken as ${safe} (${LEAVES_FOLDER}).`);
        taken.push({ name: safe, bytes: entry.bytes });
      }
    }
    return taken;
  }

  // `text` with the files its logo, signature and song lines name reduced as safeEntries does;
  // `named` is the kit's reading of it.
  async function safeText(text, named, notes) {
    for (const key of ASSET_KEYS) {
      const entry = named[key];
      const safe = entry && MakerZip.safeName(entry.name);
      if (!entry || safe === entry.name) continue;
      if (safe) {
        const { quoted } = await MakerKit.request('quote', { text: safe });
        text = withAssetLine(text, key, quoted).text;
        notes.push(`The ${key} ${entry.name} is named ${safe} (${LEAVES_FOLDER}).`);
      } else {
        notes.push(`The ${key} ${entry.name} is no file in the release’s folder.`);
      }
    }
    return text;
  }

  // A release file's text (with its files) in place of the release; a text in which the kit
  // reads no release line at all is refused, and the release stays as it was.
  async function loadRelease(text, newFiles, from, notes = [], { undo = true } = {}) {
    const answer = await MakerKit.request('check', { text, files: [] });
    if (!answer.releaseLines) {
      throw new Error(`${from} is no release: not one line of it is a release’s (title, option, credit, ` +
                      'scroller…). The release is unchanged.');
    }
    text = await safeText(text, answer.named || {}, notes);
    replaceRelease(text, newFiles, [`Loaded the release of ${from}.`, ...notes].join(' '),
                   notes.length ? 'warning' : 'info', undo);
  }

  // A zip: the release file (release.txt, or the one text file at the shallowest level), and
  // every other file by its name relative to the release file's folder.
  async function loadZip(name, bytes) {
    const notes = [];
    const entries = safeEntries(await MakerZip.read(bytes), notes);
    const texts = entries.filter((entry) => /\.txt$/i.test(entry.name));
    const depth = (entry) => entry.name.split('/').length;
    texts.sort((a, b) => depth(a) - depth(b) || (b.name.endsWith('release.txt') ? 1 : 0) - (a.name.endsWith('release.txt') ? 1 : 0));
    if (!texts.length) throw new Error(`${name} holds no release file (a .txt)`);
    const release = texts[0];
    const folder = release.name.slice(0, release.name.lastIndexOf('/') + 1);
    const others = entries.filter((entry) => entry !== release && entry.name.startsWith(folder))
      .map((entry) => [entry.name.slice(folder.length), entry.bytes]);
    await loadRelease(await releaseText(release.name, release.bytes), others, name, notes);
  }

  // A program of ours taken apart; `fresh`: the page's own, to start afresh from.
  async function loadProgram(name, answer, { fresh = false, undo = true } = {}) {
    const dumped = ASSET_KEYS.map((key) => [DUMP_NAMES[key], answer[key]]).filter(([, bytes]) => bytes && bytes.length > 0);
    const notes = fresh ? [] : answer.notes;
    replaceRelease(answer.text, dumped,
                   [fresh ? 'A fresh start from the programs’ own release.' : `Loaded the release of ${name}.`,
                    ...notes].join(' '), 'info', undo);
  }

  // Whatever was dropped on the page (or opened): a zip, one of our programs, a release file
  // with or without its pictures and song, or a lone picture or song for its slot.
  async function takeApart(list, slot) {
    const dropped = [];
    for (const file of list) dropped.push({ name: file.name, bytes: await readFile(file) });
    if (slot) {
      if (dropped.length !== 1) throw new Error(`one file at a time for the ${slot}`);
      return useAsset(slot, dropped[0].name, dropped[0].bytes);
    }
    const zip = dropped.find((file) => MakerZip.isZip(file.bytes));
    if (zip) return loadZip(zip.name, zip.bytes);
    // One of our programs (the web page, intro.html, is text too): taken apart by the kit.
    for (const file of dropped.filter((f) => !pictureSize(f.bytes) && !isJpeg(f.bytes))) {
      const answer = await MakerKit.request('dump', { program: file.bytes });
      if (!answer.ok) continue;
      if (dropped.length > 1) throw new Error(`${file.name} is one of our programs: drop it on its own`);
      return loadProgram(file.name, answer);
    }
    const texts = dropped.filter((file) => !pictureSize(file.bytes) && !isJpeg(file.bytes) && looksLikeText(file.bytes));
    if (texts.length > 1) throw new Error('more than one release file: drop one, with its pictures and song');
    if (texts.length === 1) {
      const notes = [];
      const others = safeEntries(dropped.filter((file) => file !== texts[0]), notes).map((file) => [file.name, file.bytes]);
      return loadRelease(await releaseText(texts[0].name, texts[0].bytes), [...files, ...others], texts[0].name, notes);
    }
    if (dropped.length !== 1) throw new Error('several files without a release file: drop them with it, or one at a time');
    const { name, bytes } = dropped[0];
    if (isJpeg(bytes)) throw new Error(`${name} is a JPEG picture: the logo and the signature are PNG or GIF`);
    const size = pictureSize(bytes);
    if (size) {
      const key = Object.keys(SLOTS).find((k) => SLOTS[k][0] === size[0] && SLOTS[k][1] === size[1]);
      if (!key) {
        const sizes = Object.entries(SLOTS).map(([k, [w, h]]) => `the ${k} ${w} × ${h}`).join(', ');
        throw new Error(`${name} is ${size[0]} × ${size[1]}: ${sizes} ` +
                        '(drop it on one of them to hear what the kit says)');
      }
      return useAsset(key, name, bytes);
    }
    if ((await MakerKit.request('songSize', { program: bytes })).ok) return useAsset('song', name, bytes);
    throw new Error(`${name} is not a release file, a PNG or GIF picture, a song or one of our programs; ` +
                    'the release is unchanged');
  }

  // Runs a user's action: any failure is one message, and the page goes on.
  async function guarded(action) {
    try {
      await busy(action());
    } catch (error) {
      say(String(error.message || error), 'error');
    }
  }

  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) document.body.classList.remove('dragging');
  });
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const row = event.target.closest && event.target.closest('.asset');
    for (const asset of document.querySelectorAll('.asset')) asset.classList.remove('drop');
    const list = [...event.dataTransfer.files];
    if (list.length) guarded(() => takeApart(list, row ? row.dataset.key : null));
  });
  $('open-button').addEventListener('click', () => $('open-input').click());
  $('open-input').addEventListener('change', () => {
    const list = [...$('open-input').files];
    $('open-input').value = '';
    if (list.length) guarded(() => takeApart(list, null));
  });

  // --- Downloads ----------------------------------------------------------------------------

  function save(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // The release file and the files it names, as the zip holds them: only names that stay in the
  // folder the zip is unpacked in, the release file naming them so.
  async function releaseZip() {
    const notes = [];
    const text = await safeText(editor.text, named, notes);
    const entries = [];
    for (const key of ASSET_KEYS) {
      const name = named[key] && MakerZip.safeName(named[key].name);
      if (name && name !== 'release.txt' && files.has(name) && !entries.some((e) => e.name === name)) {
        entries.push({ name, bytes: files.get(name) });
      }
    }
    const names = ['release.txt', ...entries.map((entry) => entry.name)];
    say([`release.zip: ${names.join(', ')}.`, ...notes].join(' '), notes.length ? 'warning' : 'info');
    return MakerZip.write([{ name: 'release.txt', bytes: new TextEncoder().encode(text) }, ...entries]);
  }

  for (const button of document.querySelectorAll('.download')) {
    button.addEventListener('click', () => guarded(async () => {
      const target = button.dataset.target;
      if (target === 'release.zip') return save(await releaseZip(), target);
      say(`Making ${target}…`);
      const bytes = await window.releaseKit.build(target, editor.text, files);
      save(new Blob([bytes], { type: 'application/octet-stream' }), target);
      say(`${target}: ${bytes.length.toLocaleString('en')} bytes, with the release in it.`, 'info');
    }));
  }

  // A font's or the balls' templates (the program's own picture, its grid, its guide) in a zip.
  for (const button of document.querySelectorAll('.asset-template')) {
    button.addEventListener('click', () => guarded(async () => {
      const key = button.closest('.asset').dataset.key;
      const pictures = await window.releaseKit.template(key);
      save(await MakerZip.write(pictures), `${key}-template.zip`);
      say(`${key}-template.zip: ${pictures.map((p) => p.name).join(', ')}. Draw over ${key}.png, ` +
          'with the grid as a layer above it.', 'info');
    }));
  }

  $('fonts-button').addEventListener('click', () => $('fonts').showModal());

  // --- Start ----------------------------------------------------------------------------------

  // When a release was kept: "today at 14:05", "on 3 January at 14:05".
  function when(time) {
    const date = new Date(time), now = new Date();
    const clock = date.toLocaleTimeString('en-GB', { hour: '2-digit', minute: '2-digit' });
    if (date.toDateString() === now.toDateString()) return `today at ${clock}`;
    return `on ${date.toLocaleDateString('en-GB', { day: 'numeric', month: 'long' })} at ${clock}`;
  }

  async function main() {
    // The release kept from last time, or the pristine intro.exe's to start from.
    let kept = null;
    try {
      kept = await MakerStore.load();
    } catch {
      keeping = false;
    }
    if (kept) {
      files = new Map(kept.files);
      ++filesVersion;
      editor.setText(kept.text);
      say(`Your release, as you left it ${when(kept.saved)}.`, 'info');
      $('afresh').hidden = false;
    } else {
      await loadProgram('intro.exe', await ownRelease(), { fresh: true, undo: false });
      say('');
    }
    started = true;
    await runCheck();
    await runShow();
    test.ready = true;
  }

  main().catch((error) => {
    test.error = String(error.message || error);
    say(test.error, 'error');
    console.error(error);
  });
})();
