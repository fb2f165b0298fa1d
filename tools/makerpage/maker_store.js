// maker_store.js -- the release being made, kept in the browser (IndexedDB) so that a reload, a
// closed tab or the next day finds it as it was left: the release file's text and the files it
// was given, by their names. One record; a browser that refuses storage (a private window may)
// leaves the page working, only without the keeping.
/* exported MakerStore */
const MakerStore = (() => {
  const DATABASE = 'intro-release-maker';
  const STORE = 'release';
  const KEY = 'current';

  let opened = null;
  function database() {
    if (!opened) {
      opened = new Promise((resolve, reject) => {
        const request = indexedDB.open(DATABASE, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(STORE);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    }
    return opened;
  }

  async function transaction(mode, work) {
    const db = await database();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const request = work(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(request.result);
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  }

  return {
    // {text, files: [[name, Uint8Array]], saved: Date.now()} as last kept, or null; a file kept in
    // any other shape is left out.
    async load() {
      const record = await transaction('readonly', (store) => store.get(KEY));
      if (!record || typeof record.text !== 'string' || !Array.isArray(record.files)) return null;
      const files = record.files.filter((entry) => Array.isArray(entry) && typeof entry[0] === 'string' &&
                                        entry[1] instanceof Uint8Array);
      return { text: record.text, files, saved: Number(record.saved) || Date.now() };
    },
    save(text, files) {
      return transaction('readwrite', (store) => store.put({ text, files: [...files], saved: Date.now() }, KEY));
    },
    clear() {
      return transaction('readwrite', (store) => store.delete(KEY));
    },
  };
})();
