// The page's side of the web host (web_host.cpp): the canvas and its
// scale, the queue of key and mouse events the host takes, the waits the
// host suspends the program in, the folder of the user's files kept in
// IndexedDB, the file panel and the page's buttons. Runs before the
// program starts. (Debian's emscripten minifies this file with a pass that
// mangles destructuring in for-of loops and spreads: neither is used.)
'use strict';

const KVX_DIR = '/kvx';           // the programs' current folder, kept in IndexedDB
const KVX_SHIPPED = '/shipped';   // the files that come with the page
const KVX_SHIPPED_FILES = ['naples.kvx', 'kvxfont.pcx', 'conclude.txt'];
const KVX_MAX_FILE = 16 << 20;    // the largest file the page brings in
// The programs' settings (the editor's status panel, drawing view, its
// sample line ...: platform/pc_settings.h) live under XDG_CONFIG_HOME, which
// the page sets to this folder; its files are kept in IndexedDB beside the
// user's, each under its whole path.
const KVX_CONFIG_HOME = '/config';
const KVX_SETTINGS_DIR = KVX_CONFIG_HOME + '/kvx';
// The folder's files in IndexedDB, one record a file under "/kvx/NAME"
// (the layout of emscripten's IDBFS, so the files of earlier visits are
// found again).
const KVX_DB = '/kvx', KVX_STORE = 'FILE_DATA', KVX_DB_VERSION = 21;

// KeyboardEvent.code to the key's USB usage (the numbers of pc_keys.h).
const KVX_USAGES = (() => {
  const u = {};
  for (let i = 0; i < 26; ++i) u['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) u['Digit' + i] = 29 + i;
  u.Digit0 = 39;
  Object.assign(u, {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52,
    Backquote: 53, Comma: 54, Period: 55, Slash: 56, PrintScreen: 70, Insert: 73,
    Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
    ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadDivide: 84, NumpadMultiply: 85,
    NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99,
    ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, ControlRight: 228, ShiftRight: 229,
    AltRight: 230,
  });
  for (let i = 1; i <= 12; ++i) u['F' + i] = 57 + i;
  for (let i = 1; i <= 9; ++i) u['Numpad' + i] = 88 + i;
  return u;
})();
// With Ctrl, the keys the programs use (the editor's undo, redo, copy,
// paste, save to the font's file, glyph shifts, and the width editor's
// Ctrl+A and Ctrl+I); every other Ctrl key is the browser's.
const KVX_CTRL_KEYS = new Set(['KeyZ', 'KeyY', 'KeyC', 'KeyV', 'KeyX', 'KeyS', 'KeyA', 'KeyI', 'ArrowLeft',
                               'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'Insert', 'Delete']);
// With Alt, the keys the programs use (the editor's drawing view moves its
// window onto a large glyph with Alt+arrows); every other Alt key is the
// browser's.
const KVX_ALT_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']);
// The function keys the programs use (help, the editor's status panel,
// drawing view and baseline); F5 and the rest are the browser's.
const KVX_FUNCTION_KEYS = new Set(['F1', 'F2', 'F3', 'F4']);

// Event kinds, as web_host.cpp reads them.
const KVX_NOTHING = 0, KVX_KEY = 1, KVX_MOTION = 2, KVX_BUTTON = 3, KVX_RELEASED = 4,
      KVX_POSITION = 5;
const KVX_BUTTON_BITS = [1, 4, 2];  // the browser's left, middle, right

// Why a name cannot be a file of the folder, or '' when it can. The same
// rule as the editor's file prompts: printable ASCII (spaces and the
// browser's "(1)" included), as the programs type and store names; no
// folder part, not hidden, not too long.
function kvxNameProblem(name) {
  if (name === '') return 'a file needs a name';
  if (name.length > 255) return 'the name is longer than 255 characters';
  for (const ch of name) {
    const c = ch.codePointAt(0);
    if (c < 32 || c === 127) return 'the name holds a control character';
    if (c > 126) return '"' + ch + '" cannot be stored in a file name here (ASCII letters, digits, spaces and signs)';
    if (ch === '/' || ch === '\\') return 'the name holds a "' + ch + '"';
  }
  if (name.startsWith('.')) return 'the name starts with "."';
  if (name.trim() !== name) return 'the name starts or ends with a space';
  return '';
}

Module.kvx = (() => {
  const params = new URLSearchParams(location.search);
  const program = params.get('program') === 'demo' ? 'demo' : 'editor';
  const programName = program === 'demo' ? 'The demo' : 'The editor';
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const context = canvas.getContext('2d', {alpha: false, willReadFrequently: true});
  const statusLine = $('status');
  const message = $('message');
  const queue = [];
  let wake = null;          // resolves the host's wait
  let wanted = false;       // the program uses the mouse in mode 13h
  let captured = false;     // the pointer is locked to the picture for it
  let ended = null;         // the program's status once it ended
  let failed = '';          // why the program cannot run here
  let gone = false;         // the page is being left: the program was ended
  let pendingStart = '';    // the program to start once this one ended
  let closeTaken = false;   // the editor took that close request
  const kvx = {program, presents: 0, waits: 0, quiet: 0, still: false, syncs: 0,
               status: null, ready: false, shown: false, mouseMode: 'lock', memoryOnly: false};

  function say(text) { message.textContent = text; }

  // ---- Start, and what stops it -------------------------------------------

  function fail(text) {
    if (failed) return;
    failed = text;
    kvx.failed = text;
    $('failure').textContent = text;
    $('failure').hidden = false;
    canvas.hidden = true;
    for (const id of ['run-editor', 'run-demo', 'take-out']) $(id).disabled = true;
    showStatus();
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser runs no WebAssembly, so the programs cannot run here. A current ' +
         'Firefox, Chrome, Edge or Safari runs them (where WebAssembly is not turned off).');
  }
  Module.onAbort = (what) => {
    const text = String(what || '');
    if (/wasm|fetch|load/i.test(text)) {
      fail('The program (index.wasm) could not be downloaded from the server, so nothing ' +
           'runs. Reload the page to try again.');
    } else {
      fail(programName + ' stopped: ' + text);
    }
  };
  // The shipped files' package reports its failure as an error of its own.
  window.addEventListener('error', (e) => {
    if (kvx.ready) return;
    const text = String(e.message || '');
    if (/index\.data|NetworkError|data file/i.test(text)) {
      fail('The files that come with the page (index.data) could not be downloaded. ' +
           'Reload the page to try again.');
    }
  });

  // ---- The host's queue and waits -----------------------------------------

  function push(event) {
    if (ended !== null || gone) return;
    // Motion behind motion adds up, a position behind a position replaces
    // it: the queue stays short however fast the pointer moves while the
    // program is busy.
    const last = queue[queue.length - 1];
    if (event[0] === KVX_MOTION && last && last[0] === KVX_MOTION) {
      last[1] += event[1];
      last[2] += event[2];
      last[3] = event[3];
      last[4] = event[4];
    } else if (event[0] === KVX_POSITION && last && last[0] === KVX_POSITION) {
      last[1] = event[1];
      last[2] = event[2];
    } else {
      queue.push(event);
    }
    kvx.quiet = 0;
    if (wake) {
      const w = wake;
      wake = null;
      w(1);
    }
  }

  kvx.take = (out) => {
    const e = queue.shift();
    if (!e) return 0;
    for (let i = 0; i < 6; ++i) HEAPF64[out + i] = e[i] || 0;
    return 1;
  };

  // settled: the program has nothing more to show; kvx.quiet counts such
  // waits in a row since the last event. Once the page is being left the
  // program waits for good.
  kvx.wait = (ms, settled) => new Promise((resolve) => {
    if (gone) return;
    ++kvx.waits;
    kvx.quiet = settled && !queue.length ? kvx.quiet + 1 : 0;
    if (queue.length) return resolve(1);
    let timer = 0;
    // A settled wait with no limit: nothing happens until an event.
    kvx.still = settled && ms < 0;
    wake = (v) => { clearTimeout(timer); kvx.still = false; resolve(v); };
    if (ms >= 0) timer = setTimeout(() => { wake = null; resolve(0); }, ms);
  });

  kvx.frame = () => new Promise((resolve) => {
    let done = false;
    const finish = () => { if (!done) { done = true; resolve(); } };
    requestAnimationFrame(finish);
    setTimeout(finish, 100);
  });

  // Puts the rectangle (x, y, w, h) of the width x height RGBA picture at
  // `pointer` into the canvas; the rest of the canvas holds already.
  kvx.show = (pointer, width, height, x, y, w, h) => {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      x = 0;
      y = 0;
      w = width;
      h = height;
      fit();
    }
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    ++kvx.presents;
    if (!kvx.shown) {
      kvx.shown = true;
      showStatus();
      listFiles();
    }
  };

  // ---- Scale --------------------------------------------------------------

  // The largest whole scale of device pixels that fits: kx across, and down
  // ky = kx * 1.2 rounded (the CRT's 4:3) where that fits, else ky = kx.
  // Mode 13h's 320x200 and the text screens' 640x400 each at a whole scale
  // of their own, so no stroke comes out wider than another.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    const width = (full ? window.innerWidth : stage.clientWidth) * ratio;
    const height = (full ? window.innerHeight
                         : Math.max(200, window.innerHeight - stage.getBoundingClientRect().top - 12)) * ratio;
    const w = canvas.width, h = canvas.height;
    let kx = 1, ky = 1;
    for (let x = 1; w * x <= width; ++x) {
      const y = Math.floor((x * 12 + 5) / 10);
      if (h * y <= height) {
        kx = x;
        ky = y;
      } else if (h * x <= height) {
        kx = ky = x;
      } else {
        break;
      }
    }
    canvas.style.width = (w * kx / ratio) + 'px';
    canvas.style.height = (h * ky / ratio) + 'px';
    kvx.scale = [kx, ky];
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // ---- Status -------------------------------------------------------------

  // What the program says of itself (the editor: its file, unsaved
  // changes, its last message), after the page's own words.
  let programSays = '';
  kvx.programStatus = (text) => {
    programSays = text;
    showStatus();
  };
  // A character the PC cannot type (a dead key's or a layout's, outside
  // code page 437) reaches no program: said until the next key.
  let untypedNote = '';
  // The words come from the program's host (pc_untyped_text), the same
  // as the desktop window's title.
  kvx.untyped = (text) => {
    untypedNote = text;
    showStatus();
  };

  function showStatus() {
    let text;
    if (failed) {
      text = 'Cannot start: see the message in place of the picture.';
    } else if (ended !== null) {
      text = programName + ' ended' + (ended ? ' with status ' + ended : '') + '.';
      if (pendingStart) text += ' Starting the ' + pendingStart + '...';
    } else if (!kvx.shown) {
      text = 'Starting ' + program + '...';
    } else if (pendingStart) {
      text = 'The editor asks about its unsaved font first: answer it in the picture ' +
             '(Esc there stays in the editor).';
    } else if (wanted && kvx.mouseMode === 'follow') {
      text = programName + '\'s pointer follows yours over the picture (no pointer lock).';
    } else if (wanted) {
      text = captured ? programName + ' has the mouse (pointer locked): Ctrl+Alt or Esc lets it go.'
                      : programName + ' wants the mouse: click the picture to lock the pointer to it.';
    } else {
      text = programName + ' runs: type into the picture (click it or Tab to it first).';
    }
    if (programSays && ended === null && kvx.shown && !failed) text = programSays + ' \u2014 ' + text;
    if (untypedNote && ended === null && !failed) text = untypedNote + ' \u2014 ' + text;
    if (keepTrouble && !failed) text = keepTrouble + ' \u2014 ' + text;
    if (statusLine.textContent !== text) statusLine.textContent = text;
  }

  // ---- The mouse ----------------------------------------------------------

  // Two ways to give the program the mouse. "lock": a click on the picture
  // locks the pointer to it and its motion is counted at the picture's
  // scale; Ctrl+Alt, Esc or leaving the page let it go. "follow" (chosen,
  // or where the browser refuses the lock): the program's pointer goes
  // where the pointer is over the picture, through the same scale, and
  // every click is the program's.
  let released = true;
  let lockAsked = false;    // we asked for the lock and have no answer yet
  let lastEscape = -1e9;
  const lockBox = $('lock-pointer');
  // Where there is no mouse to lock (a touch screen), the pointer follows.
  if (window.matchMedia && window.matchMedia('(hover: none)').matches) {
    kvx.mouseMode = 'follow';
    lockBox.checked = false;
  }

  function setMouseMode(mode, why) {
    kvx.mouseMode = mode;
    lockBox.checked = mode === 'lock';
    if (mode === 'follow') setCaptured(false);
    canvas.classList.toggle('follow', mode === 'follow' && wanted && ended === null);
    if (why) say(why);
    showStatus();
  }
  lockBox.addEventListener('change', () => {
    setMouseMode(lockBox.checked ? 'lock' : 'follow');
    released = true;
  });

  function setCaptured(on) {
    if (on === captured) return;
    captured = on;
    canvas.classList.toggle('captured', on);
    if (on) {
      canvas.focus();
      lockAsked = true;
      try {
        const p = canvas.requestPointerLock();
        if (p && p.catch) p.catch(() => lockRefused());
      } catch (e) {
        lockRefused();
      }
    } else {
      if (document.pointerLockElement === canvas) document.exitPointerLock();
      push([KVX_RELEASED]);
    }
    showStatus();
  }
  function lockRefused() {
    if (!lockAsked && document.pointerLockElement === canvas) return;
    lockAsked = false;
    released = true;
    setMouseMode('follow', 'The browser did not lock the pointer to the picture, so the ' +
                           'program\'s pointer follows yours over it. Tick "Lock the pointer" to try again.');
  }
  document.addEventListener('pointerlockerror', lockRefused);
  function updateCapture() {
    setCaptured(kvx.mouseMode === 'lock' && wanted && !released && ended === null);
    canvas.classList.toggle('follow', kvx.mouseMode === 'follow' && wanted && ended === null);
  }
  function letGo() {
    released = true;
    updateCapture();
  }

  kvx.mouseWanted = (on) => {
    const was = wanted;
    wanted = !!on;
    if (was && !wanted && kvx.mouseMode === 'follow') push([KVX_RELEASED]);
    // Back in the editor after its question: the user stayed.
    if (wanted && pendingStart && closeTaken) {
      pendingStart = '';
      closeTaken = false;
      say('Stayed in the editor.');
    }
    updateCapture();
    showStatus();
  };

  // The picture pixel under a pointer event (mode 13h's 320x200).
  function pixelAt(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * 320 / r.width);
    const y = Math.floor((e.clientY - r.top) * 200 / r.height);
    return [Math.min(Math.max(x, 0), 319), Math.min(Math.max(y, 0), 199)];
  }
  function positionOf(e) {
    const at = pixelAt(e);
    return [KVX_POSITION, at[0], at[1]];
  }
  function following() { return kvx.mouseMode === 'follow' && wanted && ended === null; }

  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    canvas.focus();
    if (!wanted) {
      // A tap passes a "press any key" screen where there is no keyboard.
      if (e.pointerType === 'touch' || e.pointerType === 'pen') push([KVX_KEY, 40, 0, 0, 0]);
      return;
    }
    if (following()) {
      canvas.setPointerCapture(e.pointerId);
      push(positionOf(e));
      const bit = KVX_BUTTON_BITS[e.button];
      if (bit) push([KVX_BUTTON, bit, 1]);
      return;
    }
    if (!captured) {
      // The click that locks the pointer is the page's, not the program's.
      released = false;
      updateCapture();
      return;
    }
    const bit = KVX_BUTTON_BITS[e.button];
    if (bit) push([KVX_BUTTON, bit, 1]);
  });
  document.addEventListener('pointerup', (e) => {
    const bit = KVX_BUTTON_BITS[e.button];
    if (bit && (captured || following())) push([KVX_BUTTON, bit, 0]);
  });
  document.addEventListener('pointermove', (e) => {
    if (following()) {
      if (e.target === canvas || e.buttons) push(positionOf(e));
      return;
    }
    if (!captured || (e.movementX === 0 && e.movementY === 0)) return;
    push([KVX_MOTION, e.movementX, e.movementY, canvas.clientWidth, canvas.clientHeight]);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  let locked = false;
  document.addEventListener('pointerlockchange', () => {
    const now = document.pointerLockElement === canvas;
    if (now) lockAsked = false;
    if (locked && !now && captured) {
      // Esc (the browser takes it to end the lock) or the browser took
      // the lock: the program gets the Esc, as in the window.
      if (performance.now() - lastEscape > 200 && document.hasFocus()) push([KVX_KEY, 41, 0, 0, 27]);
      letGo();
    }
    locked = now;
  });
  window.addEventListener('blur', letGo);

  // ---- Keys ---------------------------------------------------------------

  // Whether a key press is the program's: it takes the keys it uses, and
  // the browser keeps its own (Tab and Shift+Tab, the function keys but
  // KVX_FUNCTION_KEYS, Alt with any but KVX_ALT_KEYS, Ctrl with any but KVX_CTRL_KEYS,
  // the system key).
  function programKey(e) {
    if (e.isComposing || e.key === 'Process' || e.key === 'Dead') return false;
    if (KVX_USAGES[e.code] === undefined || e.code === 'Tab' || e.metaKey) return false;
    const altGr = e.getModifierState && e.getModifierState('AltGraph');
    const ctrl = e.ctrlKey && !altGr, alt = e.altKey && !altGr;
    if (/^F\d+$/.test(e.code)) return KVX_FUNCTION_KEYS.has(e.code) && !ctrl && !alt;
    if (/^(Control|Alt|Shift)/.test(e.code)) return false;
    if (alt) return !ctrl && KVX_ALT_KEYS.has(e.code);
    if (ctrl) return KVX_CTRL_KEYS.has(e.code);
    return true;
  }
  const keysDown = new Set();
  canvas.addEventListener('keydown', (e) => {
    if (ended !== null || failed) return;
    const isCtrl = e.code === 'ControlLeft' || e.code === 'ControlRight';
    const isAlt = e.code === 'AltLeft' || e.code === 'AltRight';
    const altGr = e.getModifierState && e.getModifierState('AltGraph');
    if (((isCtrl && e.altKey) || (isAlt && e.ctrlKey)) && !altGr) {
      e.preventDefault();
      letGo();
      return;
    }
    if (e.code === 'Enter' && e.altKey && !e.ctrlKey) {
      e.preventDefault();
      if (e.repeat) return;
      // The picture's stage, not the canvas: the canvas keeps its whole
      // scale, centred on black.
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else {
        stage.requestFullscreen().catch(() => {});
      }
      return;
    }
    if (!programKey(e)) return;
    e.preventDefault();
    keysDown.add(e.code);
    if (untypedNote) {
      untypedNote = '';
      showStatus();
    }
    if (e.code === 'Escape') lastEscape = performance.now();
    // AltGr (which some systems report as Ctrl+Alt) types a character.
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey && !altGr ? 2 : 0) | (e.altKey && !altGr ? 4 : 0) |
                 (e.getModifierState && e.getModifierState('NumLock') ? 8 : 0);
    const letter = /^[a-zA-Z]$/.test(e.key) ? e.key.toLowerCase().charCodeAt(0) : 0;
    const chars = Array.from(e.key);
    const typed = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    push([KVX_KEY, KVX_USAGES[e.code], mods, letter, typed]);
  });
  canvas.addEventListener('keyup', (e) => {
    if (keysDown.delete(e.code)) e.preventDefault();
  });
  // The focus gone elsewhere (Tab to a button): the pointer goes too.
  canvas.addEventListener('blur', () => {
    keysDown.clear();
    letGo();
  });

  // ---- Files --------------------------------------------------------------

  // The folder lives in the program's memory (emscripten's MEMFS) and each
  // file written, renamed or removed there is written through to
  // IndexedDB alone, a little later in one transaction: never the folder
  // as a whole, so a file another tab saved meanwhile stays. What other
  // tabs write is read in when they say so (a BroadcastChannel) and when
  // this tab comes back to the front; `known` holds the version of each
  // file this tab has as it is in IndexedDB.
  let db = null;
  const dirty = new Set();  // names written, renamed or removed here, not yet stored
  const known = new Map();  // name -> version stored
  let writing = 0;          // transactions under way
  let applying = false;     // writing another tab's file: not ours to store
  let flushTimer = 0;
  let retryMs = 0;          // after a failed store: the wait before the next try
  let retryPending = false; // flushTimer is that try
  let keepTrouble = '';     // what could not be stored, for the status line
  let wroteThisVisit = false;
  const tabId = Math.random().toString(36).slice(2) + Date.now().toString(36);
  let versions = 0;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('kvx-files') : null;
  let bringing = 0;         // files being brought in
  Object.defineProperty(kvx, 'syncPending', {get: () => dirty.size > 0 || writing > 0 || bringing > 0});

  // The name a path is kept under: a file of the folder by its name, a
  // settings file by its whole path (which no name of the folder can be,
  // so the file panel never lists it); null for a path not kept.
  function nameOf(path) {
    if (typeof path !== 'string') return null;
    if (!path.startsWith('/')) path = FS.cwd() + '/' + path;
    for (const folder of [KVX_DIR, KVX_SETTINGS_DIR]) {
      const prefix = folder + '/';
      if (!path.startsWith(prefix)) continue;
      const name = path.slice(prefix.length);
      if (!name || name.includes('/')) return null;
      return folder === KVX_DIR ? name : path;
    }
    return null;
  }
  const pathOf = (name) => (name.startsWith('/') ? name : KVX_DIR + '/' + name);
  const isSetting = (name) => name.startsWith('/');
  function localFile(name) {
    try {
      const st = FS.stat(pathOf(name));
      return FS.isFile(st.mode) ? st : null;
    } catch (e) {
      return null;
    }
  }
  function localNames() {
    try {
      return FS.readdir(KVX_DIR).filter((n) => n !== '.' && n !== '..' && localFile(n));
    } catch (e) {
      return [];
    }
  }
  const isShipped = (name) => KVX_SHIPPED_FILES.includes(name);
  function shippedBytes(name) { return FS.readFile(KVX_SHIPPED + '/' + name); }
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function touched(name) {
    if (applying || name === null) return;
    dirty.add(name);
    // A setting changed is no work of the user's to ask about or download.
    if (!isSetting(name)) wroteThisVisit = true;
    if (!flushTimer || retryPending) {
      clearTimeout(flushTimer);
      retryPending = false;
      flushTimer = setTimeout(flush, 20);
    }
  }

  function openDb() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = indexedDB.open(KVX_DB, KVX_DB_VERSION);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => {
        const base = request.result;
        const store = base.objectStoreNames.contains(KVX_STORE)
                          ? request.transaction.objectStore(KVX_STORE) : base.createObjectStore(KVX_STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the storage is held by an older page'));
    });
  }
  function versionOf(record) {
    if (record.version) return record.version;
    return record.timestamp instanceof Date ? 'at ' + record.timestamp.getTime() : 'old';
  }
  // The files stored, as name -> record; only `names` when given.
  function readStored(names) {
    return new Promise((resolve, reject) => {
      const found = new Map();
      const tx = db.transaction(KVX_STORE, 'readonly');
      const store = tx.objectStore(KVX_STORE);
      const take = (key, record) => {
        const name = nameOf(String(key));
        if (name !== null && record && record.contents) found.set(name, record);
      };
      if (names) {
        for (const name of names) {
          const r = store.get(pathOf(name));
          r.onsuccess = () => take(pathOf(name), r.result);
        }
      } else {
        const cursor = store.openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) return;
          take(c.key, c.value);
          c.continue();
        };
      }
      tx.oncomplete = () => resolve(found);
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  }
  // Takes in what is stored for `names` (all names when null): new and
  // changed files are written into the folder, files removed elsewhere
  // are removed here; names with writes of this tab still to be stored
  // keep this tab's bytes.
  async function refresh(names) {
    if (!db) return;
    let stored;
    try {
      stored = await readStored(names);
    } catch (e) {
      return;
    }
    let changes = 0;
    applying = true;
    try {
      for (const entry of stored) {
        const name = entry[0], record = entry[1];
        if (dirty.has(name) || known.get(name) === versionOf(record)) continue;
        FS.writeFile(pathOf(name), new Uint8Array(record.contents));
        known.set(name, versionOf(record));
        ++changes;
      }
      for (const name of names || localNames()) {
        if (stored.has(name) || dirty.has(name) || !known.has(name)) continue;
        known.delete(name);
        if (localFile(name)) FS.unlink(pathOf(name));
        ++changes;
      }
    } finally {
      applying = false;
    }
    restoreShipped();
    if (changes) listFiles();
  }
  kvx.refresh = refresh;

  // Stores the names written here since the last time, in one transaction.
  function flush() {
    clearTimeout(flushTimer);
    flushTimer = 0;
    retryPending = false;
    if (!dirty.size) return Promise.resolve();
    const names = Array.from(dirty);
    dirty.clear();
    if (!db) {
      listFiles();
      return Promise.resolve();
    }
    const done = new Map();  // name -> version, or null for removed
    let tx;
    try {
      tx = db.transaction(KVX_STORE, 'readwrite');
      const store = tx.objectStore(KVX_STORE);
      for (const name of names) {
        if (localFile(name)) {
          const version = tabId + ':' + (++versions);
          store.put({timestamp: new Date(), mode: 33188, contents: FS.readFile(pathOf(name)), version},
                    pathOf(name));
          done.set(name, version);
        } else {
          store.delete(pathOf(name));
          done.set(name, null);
        }
      }
    } catch (e) {
      storeFailed(names, e);
      return Promise.resolve();
    }
    // Committed now, not when this task ends: a page being left may have
    // no later task.
    if (tx.commit) tx.commit();
    ++writing;
    return new Promise((resolve) => {
      let over = false;  // an error comes to onerror and then to onabort
      tx.oncomplete = () => {
        if (over) return;
        over = true;
        --writing;
        ++kvx.syncs;
        for (const entry of done) {
          const name = entry[0], version = entry[1];
          if (version === null) known.delete(name);
          else known.set(name, version);
        }
        if (channel) channel.postMessage({from: tabId, names});
        if (!dirty.size && keepTrouble) {
          keepTrouble = '';
          retryMs = 0;
          say('The files are kept in this browser again.');
          showStatus();
        }
        askToKeep();
        listFiles();
        resolve();
      };
      tx.onerror = tx.onabort = () => {
        if (over) return;
        over = true;
        --writing;
        storeFailed(names, tx.error);
        listFiles();
        resolve();
      };
    });
  }
  // The names stay to be stored: tried again after a while (2 s, then
  // twice as long each time, up to a minute) and at every write; until
  // then the status line says which files the browser does not keep.
  function storeFailed(names, error) {
    for (const name of names) dirty.add(name);
    const full = error && error.name === 'QuotaExceededError';
    const why = full ? 'the browser\'s storage for this page is full'
                     : 'the browser refused them (' + (error && error.message ? error.message : 'no reason given') + ')';
    const files = Array.from(dirty).filter((n) => !isSetting(n) && localFile(n));
    keepTrouble = 'Not kept in this browser: ' + (files.length ? files.join(', ') : 'the settings') + ', as ' + why +
                  (files.length ? '; download what you want to keep' : '') + '.';
    say('Files could not be kept in this browser: ' + why + '. They are in this page until it is left: ' +
        'download what you want to keep, or make room (other sites\' data, files deleted here).');
    showStatus();
    retryMs = Math.min(retryMs ? retryMs * 2 : 2000, 60000);
    clearTimeout(flushTimer);
    flushTimer = setTimeout(flush, retryMs);
    retryPending = true;
  }
  kvx.flush = flush;
  if (channel) {
    channel.onmessage = (e) => {
      if (e.data && e.data.from !== tabId && Array.isArray(e.data.names)) refresh(e.data.names);
    };
  }
  // A tab come back to the front reads what others wrote while it was
  // behind. One put behind may be frozen and dropped by the browser with no
  // pagehide: the editor writes its recovery file now, and what is written
  // is stored at once.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') {
      refresh(null);
    } else {
      if (unsaved()) {
        Module._web_page_hidden();
        push([KVX_NOTHING]);
      }
      flush();
    }
  });
  window.addEventListener('focus', () => refresh(null));

  // The browser is asked once, at the first file stored, to keep the
  // page's storage when it runs short of room.
  let askedToKeep = false;
  function askToKeep() {
    if (askedToKeep || !wroteThisVisit || !navigator.storage || !navigator.storage.persist) return;
    askedToKeep = true;
    try {
      if (localStorage.getItem('kvx-asked-to-keep')) return;
      localStorage.setItem('kvx-asked-to-keep', '1');
    } catch (e) { /* no local storage: ask anyway, this once */ }
    navigator.storage.persist().then(showKeeping, () => {});
  }
  function showKeeping() {
    const note = $('storage-note');
    if (kvx.memoryOnly) {
      note.textContent = 'This browser gives the page no storage (IndexedDB), so the files ' +
                         'last only while this page is open: download what you want to keep.';
      note.classList.add('warning');
      return;
    }
    if (!navigator.storage || !navigator.storage.persisted) return;
    navigator.storage.persisted().then((kept) => {
      note.textContent = kept ? 'Kept in this browser for good.'
                              : 'Kept in this browser (which may clear them when short of room).';
    }, () => {});
  }

  // Shipped files that are missing come back.
  function restoreShipped() {
    for (const name of KVX_SHIPPED_FILES) {
      if (!localFile(name) && !FS.analyzePath(pathOf(name)).exists) {
        FS.writeFile(pathOf(name), shippedBytes(name));
      }
    }
  }

  function download(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function button(text, label, action, disabled) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.setAttribute('aria-label', label);
    b.disabled = !!disabled;
    b.addEventListener('click', action);
    return b;
  }

  function listFiles() {
    const list = $('files');
    const focusedLabel = document.activeElement && list.contains(document.activeElement)
                             ? document.activeElement.getAttribute('aria-label') : null;
    list.textContent = '';
    for (const name of localNames().sort()) {
      const st = localFile(name);
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = st.size + ' bytes';
      item.append(label, ' ', size, ' ');
      if (program === 'editor' && /\.kvx$/i.test(name)) {
        item.appendChild(button('Open', 'Open ' + name + ' in the editor', () => fresh(name, kvx.open), !running()));
      }
      item.appendChild(button('Download', 'Download ' + name, () => fresh(name, kvx.download)));
      if (isShipped(name)) {
        const same = sameBytes(FS.readFile(pathOf(name)), shippedBytes(name));
        item.appendChild(button('Restore', 'Restore ' + name + ' as it came with the page',
                                () => kvx.remove(name, true), same));
      } else {
        item.appendChild(button('Delete', 'Delete ' + name, () => kvx.remove(name, true)));
      }
      list.appendChild(item);
    }
    if (focusedLabel) {
      const again = list.querySelector('[aria-label="' + CSS.escape(focusedLabel) + '"]');
      if (again) again.focus();
    }
  }
  kvx.listFiles = listFiles;
  // fn(the string in the program's memory). Not ccall: while the program
  // waits (suspended by Asyncify), ccall answers with a promise that holds
  // until the program ends.
  function withString(text, fn) {
    const p = allocateUTF8(text);
    try {
      return fn(p);
    } finally {
      _free(p);
    }
  }
  // `action` on `name` as another tab may have stored it since.
  async function fresh(name, action) {
    await refresh([name]);
    action(name);
  }

  // The editor opens the font as its L command would (asking first about
  // unsaved work), once it is back in its main loop.
  kvx.open = (name) => {
    if (program !== 'editor' || !running() || !localFile(name)) return false;
    withString(name, Module._web_request_open);
    push([KVX_NOTHING]);
    canvas.focus();
    say('The editor was asked to open ' + name + ': it does in its main screen, after any question it asks.');
    return true;
  };

  kvx.download = (name) => {
    if (!localFile(name)) {
      say(name + ' is no longer in the folder.');
      return null;
    }
    const bytes = FS.readFile(pathOf(name));
    download(name, bytes);
    say(name + ': ' + bytes.length + ' bytes downloaded.');
    return bytes;
  };

  // Deletes `name` (a shipped file comes back as it was shipped). ask:
  // confirm first.
  kvx.remove = (name, ask) => {
    if (!localFile(name)) return false;
    const shipped = isShipped(name);
    if (ask && !window.confirm(shipped ? 'Put ' + name + ' back as it came with the page? ' +
                                         'Its bytes now are lost (download them first to keep them).'
                                       : 'Delete ' + name + ' from the folder? It cannot be brought back.')) {
      return false;
    }
    FS.unlink(pathOf(name));
    restoreShipped();
    say(shipped ? name + ' is back as it came with the page.' : name + ' is deleted.');
    listFiles();
    return true;
  };

  // A file from the computer goes into the folder under its own name,
  // written under a temporary name first and then renamed over any file
  // before, which is replaced only when the user says so (ask: the
  // question is confirm's; false: not replaced). Shipped files are never
  // replaced.
  kvx.bringIn = (name, bytes, ask = true) => {
    const base = String(name).replace(/^.*[\\/]/, '');
    const problem = kvxNameProblem(base);
    if (problem) {
      say('Not brought in: ' + problem + '. Rename the file on your computer and bring it in again.');
      return false;
    }
    if (bytes.length > KVX_MAX_FILE) {
      say('Not brought in: ' + base + ' is larger than ' + (KVX_MAX_FILE >> 20) + ' MB.');
      return false;
    }
    if (KVX_SHIPPED_FILES.some((s) => s.toLowerCase() === base.toLowerCase())) {
      say('Not brought in: ' + base + ' comes with the page and stays as it is; ' +
          'bring yours in under another name.');
      return false;
    }
    const before = localFile(base);
    if (before && !(ask && window.confirm(base + ' is already in the folder (' + before.size +
                                          ' bytes). Replace it with the one brought in (' +
                                          bytes.length + ' bytes)?'))) {
      say('Not brought in: ' + base + ' is already in the folder and stays as it was.');
      return false;
    }
    const temp = pathOf('.incoming-' + Date.now());
    try {
      FS.writeFile(temp, bytes);
      FS.rename(temp, pathOf(base));
    } catch (e) {
      try { FS.unlink(temp); } catch (e2) { /* not there */ }
      say('Not brought in: ' + base + ' could not be written.');
      return false;
    }
    say(base + ' is in the folder (' + bytes.length + ' bytes)' +
        (/\.kvx$/i.test(base) && program === 'editor' ? ': its Open button opens it in the editor.' : '.'));
    listFiles();
    return true;
  };
  $('bring-in-button').addEventListener('click', () => $('bring-in').click());
  $('bring-in').addEventListener('change', async (e) => {
    const input = e.target;
    bringing += input.files.length;
    for (const file of input.files) {
      try {
        if (file.size > KVX_MAX_FILE) {
          say('Not brought in: ' + file.name + ' is larger than ' + (KVX_MAX_FILE >> 20) + ' MB.');
          continue;
        }
        await refresh([file.name]);
        kvx.bringIn(file.name, new Uint8Array(await file.arrayBuffer()));
      } finally {
        --bringing;
      }
    }
    input.value = '';
  });

  // The editor's font as it is now, as a download.
  // The name offered: the editor's own file's, until the user types one.
  let outNameTyped = false;
  $('out-name').addEventListener('input', () => { outNameTyped = true; });
  kvx.takeOut = () => {
    if (!outNameTyped && program === 'editor' && running()) {
      const own = UTF8ToString(Module._web_font_file()).replace(/^.*\//, '');
      $('out-name').value = own || 'font.kvx';
    }
    const name = $('out-name').value.trim() || 'font.kvx';
    const problem = kvxNameProblem(name);
    if (problem) {
      say('Not taken out: ' + problem + '.');
      return null;
    }
    const file = /\.kvx$/i.test(name) ? name : name + '.kvx';
    const temp = '/tmp/take-out.kvx';
    if (program !== 'editor' || ended !== null || !kvx.shown ||
        !withString(temp, Module._web_font_out)) {
      say('There is no font to take out.');
      return null;
    }
    const bytes = FS.readFile(temp);
    FS.unlink(temp);
    download(file, bytes);
    say(file + ': ' + bytes.length + ' bytes.');
    return bytes;
  };
  $('take-out').addEventListener('click', () => kvx.takeOut());
  $('take-out').disabled = program !== 'editor';
  $('out-name').disabled = program !== 'editor';

  // ---- Leaving ------------------------------------------------------------

  function running() { return ended === null && !failed && !gone && typeof Module._main === 'function' && kvx.shown; }
  function unsaved() {
    if (!running()) return false;
    try {
      return Module._web_unsaved() !== 0;
    } catch (e) {
      return false;
    }
  }
  kvx.unsaved = unsaved;
  // Whether leaving now would lose something: the editor's unsaved font,
  // files not yet stored, or, where the browser keeps nothing, the files
  // written in this visit.
  kvx.wouldLose = () => unsaved() || kvx.syncPending || (kvx.memoryOnly && wroteThisVisit);
  window.addEventListener('beforeunload', (e) => {
    if (pendingStart && ended !== null) return;
    if (!kvx.wouldLose()) return;
    flush();
    e.preventDefault();
    e.returnValue = '';
  });
  // The page goes: the program ends as on SIGTERM (the editor writes its
  // recovery file with unsaved changes), and what is written is stored.
  window.addEventListener('pagehide', () => {
    if (running()) {
      try {
        Module._web_page_leaving();
      } catch (e) { /* the program's end comes back as an exception */ }
      gone = true;
    }
    flush();
  });
  // Back from the browser's page cache after the program was ended: a
  // fresh start (the recovery file is in the folder).
  window.addEventListener('pageshow', (e) => {
    if (e.persisted && gone) location.reload();
  });

  kvx.closesWaiting = (waiting) => {
    if (waiting === 0 && pendingStart) closeTaken = true;
  };

  function go(which) {
    const url = new URL(location.href);
    if (which === 'demo') url.searchParams.set('program', 'demo');
    else url.searchParams.delete('program');
    flush().then(() => { location.href = url.toString(); });
  }
  // Another program: at once where nothing would be lost, else through
  // the editor's own question (a close request, as the window's close
  // button); the page goes on once the editor ended.
  kvx.start = (which) => {
    if (!unsaved()) {
      go(which);
      return;
    }
    pendingStart = which;
    closeTaken = false;
    Module._web_request_close();
    push([KVX_NOTHING]);
    canvas.focus();
    showStatus();
  };
  $('run-editor').addEventListener('click', () => kvx.start('editor'));
  $('run-demo').addEventListener('click', () => kvx.start('demo'));

  kvx.ended = (status) => {
    ended = status;
    kvx.status = status;
    $('take-out').disabled = true;
    listFiles();
    updateCapture();
    showStatus();
    if (pendingStart && !gone) go(pendingStart);
    else flush();
  };

  // ---- Before the program runs --------------------------------------------

  // The folder from IndexedDB (or, without one, in memory alone), and the
  // shipped files where the folder has none of that name.
  kvx.setUp = () => {
    FS.mkdir(KVX_DIR);
    FS.mkdirTree(KVX_SETTINGS_DIR);
    ENV.XDG_CONFIG_HOME = KVX_CONFIG_HOME;
    addRunDependency('kvx-files');
    const begin = async () => {
      try {
        if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
        db = await openDb();
        const stored = await readStored(null);
        applying = true;
        for (const entry of stored) {
          const name = entry[0], record = entry[1];
          FS.writeFile(pathOf(name), new Uint8Array(record.contents));
          known.set(name, versionOf(record));
        }
      } catch (e) {
        db = null;
        kvx.memoryOnly = true;
      } finally {
        applying = false;
      }
      // The shipped files' package may still be on its way.
      while (!FS.analyzePath(KVX_SHIPPED + '/' + KVX_SHIPPED_FILES[0]).exists) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      // Writes, renames and removals in the folder go through to IndexedDB.
      const close = FS.close, rename = FS.rename, unlink = FS.unlink;
      FS.close = function (stream) {
        const writing = (stream.flags & 3) !== 0;
        const result = close.apply(this, arguments);
        if (writing) touched(nameOf(stream.path));
        return result;
      };
      FS.rename = function (from, to) {
        // This emscripten's MEMFS keeps a file renamed over in its table of
        // names, where a later look-up of the name (after the new file is
        // removed) finds the old one again: the file replaced goes first.
        let replaced = null;
        try {
          const source = FS.lookupPath(from).node, target = FS.lookupPath(to).node;
          if (source !== target && FS.isFile(source.mode) && FS.isFile(target.mode)) replaced = target;
        } catch (e) { /* nothing there */ }
        if (replaced) unlink.call(this, to);
        const r = rename.apply(this, arguments);
        touched(nameOf(from));
        touched(nameOf(to));
        return r;
      };
      FS.unlink = function (path) {
        const r = unlink.apply(this, arguments);
        touched(nameOf(path));
        return r;
      };
      restoreShipped();
      wroteThisVisit = false;  // the shipped files put back are no work of the user's
      FS.chdir(KVX_DIR);
      showKeeping();
      listFiles();
      kvx.ready = true;
      removeRunDependency('kvx-files');
    };
    begin();
  };

  showStatus();
  canvas.focus();
  return kvx;
})();

Module.arguments = Module.kvx.program === 'demo' ? ['demo'] : [];
Module.preRun = (Module.preRun || []).concat([() => Module.kvx.setUp()]);
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
