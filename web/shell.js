// The page's side of the browser build: one tab per game (Web Locks), the save folder in
// IndexedDB (IDBFS, read before the game starts and written after every committed save and
// when the page is hidden), sound woken by the first touch, the URL's query as the command
// line, and the service worker that lets the game play offline.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const query = new URLSearchParams(location.search);
  const say = (text) => { statusLine.textContent = text; };

  // What the page knows, for the player's eyes and for the browser test.
  const state = window.firecrew = { started: false, refused: false, ended: false, exitStatus: null,
                                    saveLoaded: false, syncs: 0, syncErrors: 0, shot: null };

  // The web form of the command line: ?autoplay=1&chaos=1&seed=7&ads=flaky&shot=12&playlog=1
  // ... Only these keys are read; the save folder and the content are the page's own.
  function gameArguments() {
    if (query.get('export') === '1') return ['--data-dir', '/save', '--export-save', '/export.json'];
    if (importFile) return ['--data-dir', '/save', '--import-save', '/import.json'];
    const args = ['--data-dir', '/save', '--content', '/content'];
    if (query.get('playlog') === '1') args.push('--play-log', '/play.jsonl');
    for (const flag of ['autoplay', 'chaos', 'headless', 'verbose']) {
      if (query.get(flag) === '1') args.push('--' + flag);
    }
    for (const key of ['seed', 'ads', 'seconds']) {
      const value = query.get(key);
      if (value !== null) args.push('--' + key, value);
    }
    const shot = query.get('shot');
    if (shot !== null) args.push('--screenshot', '/shot.png', '--at', shot);
    return args;
  }

  // Sound: browsers start every AudioContext suspended until a gesture, and a touch is not
  // one emscripten's own resume listens to. Every context the game makes (whichever mixer
  // plays) is resumed inside the first touch, click or key press.
  const audioContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (!Base) continue;
    window[name] = class extends Base {
      constructor(...args) { super(...args); audioContexts.push(this); }
    };
  }
  function wakeSound() {
    for (const context of audioContexts) {
      if (context.state !== 'running') context.resume().catch(() => {});
    }
  }
  for (const type of ['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown']) {
    document.addEventListener(type, wakeSound, { capture: true, passive: true });
  }

  // The save folder: IDBFS holds it in memory and copies it to IndexedDB on FS.syncfs(false).
  // A write asked for while one runs is done once more after it.
  let syncing = false;
  let syncAgain = false;
  let syncTimer = 0;
  const idleWaiters = [];
  function writeSave() {
    if (syncTimer) { clearTimeout(syncTimer); syncTimer = 0; }
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      state.syncs++;
      if (!error && !syncAgain) forgetPending();
      if (error) {
        state.syncErrors++;
        console.error('firecrew: the save could not be written to the browser\'s storage: ' + error);
      }
      if (syncAgain) { syncAgain = false; writeSave(); return; }
      while (idleWaiters.length) idleWaiters.shift()();
    });
  }
  // Resolves once every save asked for so far is in IndexedDB.
  state.saved = () => new Promise((resolve) => {
    if (!syncing && !syncTimer) resolve(); else idleWaiters.push(resolve);
  });

  // What the game wrote to the page's memory: the play log (?playlog=1), an export (?export=1).
  state.readText = (file) => { try { return FS.readFile(file, { encoding: 'utf8' }); } catch (e) { return null; } };
  state.playLog = () => (state.readText('/play.jsonl') || '').split('\n').filter(Boolean).map((line) => JSON.parse(line));

  // IndexedDB writes are asynchronous, and a page being closed or reloaded runs nothing after
  // its pagehide: the record's files are also put in localStorage (which writes at once) when
  // the page is hidden, and taken back at the next start if IndexedDB never got them.
  const PENDING = 'firecrew-pending-save';
  const RECORD_FILES = ['prefs.db', 'prefs.db-journal'];
  function keepPending() {
    try {
      const files = {};
      for (const name of RECORD_FILES) {
        try {
          const bytes = FS.readFile('/save/' + name);
          let text = '';
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          files[name] = btoa(text);
        } catch (e) { /* not there */ }
      }
      localStorage.setItem(PENDING, JSON.stringify(files));
    } catch (e) {
      console.warn('firecrew: the save could not be kept for the next start: ' + e);
    }
  }
  function forgetPending() {
    try { localStorage.removeItem(PENDING); } catch (e) { /* no storage */ }
  }
  // Before the game opens its store: a pending record is newer than the one IndexedDB gave.
  function restorePending() {
    let files = null;
    try { files = JSON.parse(localStorage.getItem(PENDING) || 'null'); } catch (e) { files = null; }
    if (!files) return false;
    for (const name of RECORD_FILES) {
      const path = '/save/' + name;
      if (name in files) {
        const text = atob(files[name]);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
        FS.writeFile(path, bytes);
        FS.chmod(path, 0o600);  // the store keeps its files private
      } else {
        try { FS.unlink(path); } catch (e) { /* not there either */ }
      }
    }
    return true;
  }

  function whenHidden() {
    if (!state.running) return;
    if (!state.ended) {
      // A hidden page gets no more animation frames: the game is told now and runs one frame,
      // so it pauses (and saves, as on a phone going to the background; a page being closed
      // ends the game, which saves too) before the folder is written out.
      Module._firecrew_page_hidden(1);
      try {
        Module._firecrew_run_frame();
      } catch (e) {
        if (e !== 'unwind' && !(e instanceof ExitStatus)) throw e;
      }
    }
    keepPending();
    writeSave();
  }
  function whenShown() {
    if (state.running && !state.ended) Module._firecrew_page_hidden(0);
  }

  // ?import=1: the player picks a save file (the JSON the desktop's --export-save writes and
  // ?export=1 downloads); the game checks it and makes it the record, backing up the old one.
  let importFile = null;
  function chooseImport(start) {
    const picked = takePickedImport();
    if (picked) {
      importFile = picked;
      start();
      return;
    }
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.json,application/json';
    input.style.cssText = 'position:fixed;left:50%;top:60%;transform:translateX(-50%);font-size:18px;color:#f3efe6';
    say('Choose a firecrew save file to import');
    input.addEventListener('change', async () => {
      if (!input.files.length) return;
      importFile = new Uint8Array(await input.files[0].arrayBuffer());
      input.remove();
      start();
    });
    document.body.appendChild(input);
  }
  // The settings' Export save and Import save buttons. The game asks in the frame that
  // handles the press, still inside the player's gesture, which a file picker needs. Both go
  // the way of ?export=1 and ?import=1: this page saves as it goes (pagehide), and the next
  // one exports, or checks the picked file and imports it, and offers the way back.
  const PICKED_IMPORT = 'firecrew-picked-import';
  function transferAddress(kind) {
    return './?' + (query.get('nosw') === '1' ? 'nosw=1&' : '') + kind + '=1';
  }
  function saveTransfer(kind) {
    if (kind === 'export') {
      location.assign(transferAddress('export'));
      return;
    }
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.json,application/json';
    input.addEventListener('change', async () => {
      if (!input.files.length) return;
      const bytes = new Uint8Array(await input.files[0].arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      try {
        sessionStorage.setItem(PICKED_IMPORT, btoa(text));
      } catch (e) {
        say('That file is too big to be a firecrew save; nothing was imported.');
        return;
      }
      location.assign(transferAddress('import'));
    });
    input.click();
  }
  // The file picked in the settings before this page was loaded to import it.
  function takePickedImport() {
    let text = null;
    try {
      text = sessionStorage.getItem(PICKED_IMPORT);
      sessionStorage.removeItem(PICKED_IMPORT);
    } catch (e) { /* no storage */ }
    if (text === null) return null;
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function downloadExport(text) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    link.download = 'firecrew-save.json';
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  function startGame() {
    if (query.get('import') === '1' && !importFile) {
      chooseImport(startGame);
      return;
    }
    state.started = true;
    window.Module = {
      canvas,
      arguments: gameArguments(),
      print: (line) => console.log(line),
      printErr: (line) => { state.lastError = line; console.warn(line); },
      preRun: [() => {
        FS.mkdir('/save');
        FS.mount(IDBFS, {}, '/save');
        addRunDependency('firecrew-save');
        FS.syncfs(true, (error) => {
          if (error) {
            // Private windows may refuse IndexedDB: the game plays, but says it cannot keep progress.
            console.warn('firecrew: the browser keeps no storage for this page; progress will not be kept (' + error + ')');
          } else {
            state.saveLoaded = true;
          }
          if (restorePending()) {
            state.restoredPending = true;
            writeSave();
          }
          if (importFile) FS.writeFile('/import.json', importFile);
          removeRunDependency('firecrew-save');
        });
        if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      }],
      postRun: [() => {
        if (state.ended) return;  // a run that ended in main (headless, export) has said so
        say('');
        state.running = true;
        document.addEventListener('visibilitychange', () => {
          if (document.visibilityState === 'hidden') whenHidden(); else whenShown();
        });
        window.addEventListener('pagehide', whenHidden);
        window.addEventListener('pageshow', whenShown);
      }],
      firecrewSaveTransfer: saveTransfer,
      firecrewFirstFrame: () => { state.firstFrameMs = performance.now(); },
      firecrewPersist: () => {
        if (!syncTimer) syncTimer = setTimeout(writeSave, 0);  // one write for a frame's saves
      },
      firecrewEnded: () => {
        state.ended = true;
        try {
          const png = FS.readFile('/shot.png');
          let text = '';
          for (let i = 0; i < png.length; i += 0x8000) text += String.fromCharCode.apply(null, png.subarray(i, i + 0x8000));
          state.shot = btoa(text);
        } catch (e) { /* no screenshot asked for */ }
        keepPending();
        writeSave();
      },
      // main returned (a headless run, an export) or the game called exit().
      quit: (status, toThrow) => {
        state.exitStatus = status;
        state.exported = state.readText('/export.json');
        Module.firecrewEnded();
        const back = ' <a href="./" style="color:#ffc43d;pointer-events:auto">Back to the game</a>';
        if (status === 0 && state.exported !== null) {
          if (query.get('download') !== '0') downloadExport(state.exported);
          statusLine.innerHTML = 'Your save was downloaded as firecrew-save.json.' + back;
        } else if (status === 0 && importFile) {
          state.saved().then(() => { statusLine.innerHTML = 'The save was imported.' + back; });
        } else {
          say(status === 0 ? 'firecrew has ended.' : 'firecrew stopped: ' + (state.lastError || 'status ' + status));
          if (importFile) statusLine.innerHTML += back;
        }
        throw toThrow;
      },
      onAbort: (what) => {
        console.error('firecrew: the game stopped: ' + what);
        say('firecrew stopped. Reload the page to play on.');
      },
      setStatus: (text) => { if (text) say(text.replace(/\(.*\)/, '').trim() || 'Loading firecrew…'); },
    };
    const script = document.createElement('script');
    script.src = 'firecrew.js';
    script.onerror = () => { console.error('firecrew: firecrew.js did not load'); say('firecrew did not load.'); };
    document.body.appendChild(script);
  }

  function refuse() {
    state.refused = true;
    say('firecrew is open in another tab. Play on there, or close it and reload this page.');
    console.info('firecrew: the game is open in another tab; this tab touches nothing');
  }

  // One tab per game, like one running copy per data folder on the desktop. A reload's old
  // page may still hold the lock for a moment, so a busy lock is asked for once more.
  function takeLock(triesLeft) {
    navigator.locks.request('firecrew-game', { ifAvailable: true }, (lock) => {
      if (!lock) {
        if (triesLeft > 0) setTimeout(() => takeLock(triesLeft - 1), 400); else refuse();
        return undefined;
      }
      startGame();
      return new Promise(() => {});  // held for as long as the page lives
    });
  }
  if (navigator.locks) takeLock(1); else startGame();

  // Offline play after the first visit (not for the tests' one-off pages).
  if ('serviceWorker' in navigator && query.get('nosw') !== '1') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('firecrew: no offline play: ' + e));
  }
})();
