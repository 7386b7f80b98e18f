// The page's side of the web host (web_host.cpp): the canvas and its
// scale, the queue of key and mouse events the host takes, the waits the
// host suspends the program in, the folder of the user's files kept in
// IndexedDB, and the page's buttons. Runs before the program starts.
'use strict';

const KVX_DIR = '/kvx';           // the programs' current folder, kept in IndexedDB
const KVX_SHIPPED = '/shipped';   // the files that come with the page
const KVX_SHIPPED_FILES = ['naples.kvx', 'kvxfont.pcx', 'conclude.txt'];
const KVX_MAX_FILE = 16 << 20;    // the largest file the page brings in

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

// Event kinds, as web_host.cpp reads them.
const KVX_KEY = 1, KVX_MOTION = 2, KVX_BUTTON = 3, KVX_RELEASED = 4;
const KVX_BUTTON_BITS = [1, 4, 2];  // the browser's left, middle, right

Module.kvx = (() => {
  const params = new URLSearchParams(location.search);
  const program = params.get('program') === 'demo' ? 'demo' : 'editor';
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false, willReadFrequently: true});
  const statusLine = document.getElementById('status');
  const message = document.getElementById('message');
  const queue = [];
  let wake = null;          // resolves the host's wait
  let wanted = false;       // the program uses the mouse in mode 13h
  let captured = false;
  let ended = null;         // the program's status once it ended
  let syncing = false, syncAgain = false, syncTimer = 0;
  const kvx = {program, presents: 0, waits: 0, quiet: 0, still: false, syncs: 0,
               syncPending: false, status: null, ready: false};

  function push(event) {
    // Motion behind motion adds up: the queue stays short however fast
    // the pointer moves while the program is busy.
    const last = queue[queue.length - 1];
    if (event[0] === KVX_MOTION && last && last[0] === KVX_MOTION) {
      last[1] += event[1];
      last[2] += event[2];
      last[3] = event[3];
      last[4] = event[4];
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
  // waits in a row since the last event.
  kvx.wait = (ms, settled) => new Promise((resolve) => {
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
    }
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    ++kvx.presents;
  };

  // The largest picture of whole device pixels that fits, with the CRT's
  // 4:3 aspect: kx across, ky = kx * 1.2 rounded down the picture.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const stage = document.getElementById('stage');
    const full = document.fullscreenElement === stage;
    const width = (full ? window.innerWidth : stage.clientWidth) * ratio;
    const height = (full ? window.innerHeight
                         : window.innerHeight - stage.getBoundingClientRect().top - 12) * ratio;
    let kx = 1, ky = 1;
    for (let x = 2; ; ++x) {
      const y = Math.floor((x * 12 + 5) / 10);
      if (320 * x > width || 200 * y > height) break;
      kx = x;
      ky = y;
    }
    canvas.style.width = (320 * kx / ratio) + 'px';
    canvas.style.height = (200 * ky / ratio) + 'px';
    kvx.scale = [kx, ky];
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // The pointer is the program's while it wants the mouse and the user has
  // not let it go (Ctrl+Alt, Esc, leaving the page) since the last click on
  // the picture; text mode and back keep that, as in the window.
  let released = true;
  function setCaptured(on) {
    if (on === captured) return;
    captured = on;
    canvas.classList.toggle('captured', on);
    if (on) {
      canvas.focus();
      // Where the browser grants no lock the pointer's motion over the
      // page still moves the program's.
      try {
        const p = canvas.requestPointerLock();
        if (p && p.catch) p.catch(() => {});
      } catch (e) { /* no pointer lock here */ }
    } else {
      if (document.pointerLockElement === canvas) document.exitPointerLock();
      push([KVX_RELEASED]);
    }
    showStatus();
  }
  function updateCapture() { setCaptured(wanted && !released && ended === null); }
  function letGo() {
    released = true;
    updateCapture();
  }

  kvx.mouseWanted = (on) => {
    wanted = !!on;
    updateCapture();
    showStatus();
  };

  function showStatus() {
    let text = program === 'demo' ? 'The demo' : 'The editor';
    if (ended !== null) {
      text += ' ended' + (ended ? ' with status ' + ended : '') + '.';
    } else if (wanted) {
      text += captured ? ' has the mouse: Ctrl+Alt or Esc lets it go.'
                       : ': click the picture to give it the mouse.';
    } else {
      text += ' runs: type into the picture.';
    }
    statusLine.textContent = text;
  }

  kvx.ended = (status) => {
    ended = status;
    kvx.status = status;
    document.getElementById('take-out').disabled = true;
    updateCapture();
    showStatus();
    persist();
  };

  // Keys. Those typed into the page's own fields stay there.
  function ours(e) {
    return e.target && (e.target.tagName === 'INPUT' || e.target.tagName === 'BUTTON') &&
           e.target !== canvas;
  }
  window.addEventListener('keydown', (e) => {
    if (ours(e) || ended !== null) return;
    const isCtrl = e.code === 'ControlLeft' || e.code === 'ControlRight';
    const isAlt = e.code === 'AltLeft' || e.code === 'AltRight';
    e.preventDefault();
    if (((isCtrl && e.altKey) || (isAlt && e.ctrlKey)) && !e.getModifierState('AltGraph')) {
      letGo();
      return;
    }
    if (e.code === 'Enter' && e.altKey) {
      if (e.repeat) return;
      // The picture's stage, not the canvas: the canvas keeps its whole
      // scale and 4:3 rule, centred on black.
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else {
        document.getElementById('stage').requestFullscreen().catch(() => {});
      }
      return;
    }
    const usage = KVX_USAGES[e.code];
    if (usage === undefined) return;
    // AltGr (which some systems report as Ctrl+Alt) types a character.
    const altGr = e.getModifierState && e.getModifierState('AltGraph');
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey && !altGr ? 2 : 0) | (e.altKey && !altGr ? 4 : 0) |
                 (e.getModifierState && e.getModifierState('NumLock') ? 8 : 0);
    const letter = /^[a-zA-Z]$/.test(e.key) ? e.key.toLowerCase().charCodeAt(0) : 0;
    const chars = Array.from(e.key);
    const typed = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    push([KVX_KEY, usage, mods, letter, typed]);
  });
  window.addEventListener('keyup', (e) => { if (!ours(e)) e.preventDefault(); });

  // The mouse.
  canvas.addEventListener('mousedown', (e) => {
    e.preventDefault();
    canvas.focus();
    if (!captured) {
      // The click that captures the pointer is the page's, not the program's.
      released = false;
      updateCapture();
      return;
    }
    const bit = KVX_BUTTON_BITS[e.button];
    if (bit) push([KVX_BUTTON, bit, 1]);
  });
  document.addEventListener('mouseup', (e) => {
    const bit = KVX_BUTTON_BITS[e.button];
    if (captured && bit) push([KVX_BUTTON, bit, 0]);
  });
  document.addEventListener('mousemove', (e) => {
    if (!captured || (e.movementX === 0 && e.movementY === 0)) return;
    push([KVX_MOTION, e.movementX, e.movementY, canvas.clientWidth, canvas.clientHeight]);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  let locked = false;
  document.addEventListener('pointerlockchange', () => {
    const now = document.pointerLockElement === canvas;
    if (locked && !now && captured) letGo();  // Esc, or the browser took it
    locked = now;
  });
  window.addEventListener('blur', letGo);

  // Files. Every write, rename and removal in the folder is written through
  // to IndexedDB shortly after; kvx.syncPending says one is on its way.
  function persist() {
    clearTimeout(syncTimer);
    syncTimer = 0;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      ++kvx.syncs;
      if (error) say('Files could not be kept in this browser: ' + error);
      if (syncAgain) {
        syncAgain = false;
        persist();
      } else {
        kvx.syncPending = false;
      }
      listFiles();
    });
  }
  function changed() {
    kvx.syncPending = true;
    if (!syncTimer && !syncing) syncTimer = setTimeout(persist, 20);
    else if (syncing) syncAgain = true;
  }
  kvx.persist = persist;

  function say(text) { message.textContent = text; }

  function listFiles() {
    const list = document.getElementById('files');
    list.textContent = '';
    let names = [];
    try { names = FS.readdir(KVX_DIR).filter((n) => n !== '.' && n !== '..').sort(); }
    catch (e) { return; }
    for (const name of names) {
      const st = FS.stat(KVX_DIR + '/' + name);
      if (!FS.isFile(st.mode)) continue;
      const item = document.createElement('li');
      item.textContent = name + ' (' + st.size + ' bytes)';
      list.appendChild(item);
    }
  }
  kvx.listFiles = listFiles;

  // A file from the computer goes into the folder under its own name (the
  // name's last part, of letters, digits, '.', '-' and '_' only), written
  // under a temporary name first and then renamed over any file before.
  kvx.bringIn = (name, bytes) => {
    const base = String(name).replace(/^.*[\\/]/, '');
    if (!/^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$/.test(base)) {
      say('Not brought in: "' + base + '" is no name for the editor (letters, digits, . - _).');
      return false;
    }
    if (bytes.length > KVX_MAX_FILE) {
      say('Not brought in: ' + base + ' is larger than ' + (KVX_MAX_FILE >> 20) + ' MB.');
      return false;
    }
    const temp = KVX_DIR + '/.incoming-' + Date.now();
    try {
      FS.writeFile(temp, bytes);
      FS.rename(temp, KVX_DIR + '/' + base);
    } catch (e) {
      try { FS.unlink(temp); } catch (e2) { /* not there */ }
      say('Not brought in: ' + base + ' could not be written.');
      return false;
    }
    say(base + ' is in the folder (' + bytes.length + ' bytes).');
    listFiles();
    return true;
  };
  document.getElementById('bring-in').addEventListener('change', async (e) => {
    const input = e.target;
    for (const file of input.files) {
      if (file.size > KVX_MAX_FILE) {
        say('Not brought in: ' + file.name + ' is larger than ' + (KVX_MAX_FILE >> 20) + ' MB.');
        continue;
      }
      kvx.bringIn(file.name, new Uint8Array(await file.arrayBuffer()));
    }
    input.value = '';
    canvas.focus();
  });

  // The editor's font as it is now, as a download.
  kvx.takeOut = () => {
    const name = document.getElementById('out-name').value.trim() || 'font.kvx';
    const download = /\.kvx$/i.test(name) ? name : name + '.kvx';
    const temp = '/tmp/take-out.kvx';
    if (program !== 'editor' || ended !== null ||
        !Module.ccall('web_font_out', 'number', ['string'], [temp])) {
      say('There is no font to take out.');
      return null;
    }
    const bytes = FS.readFile(temp);
    FS.unlink(temp);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = download;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    say(download + ': ' + bytes.length + ' bytes.');
    return bytes;
  };
  document.getElementById('take-out').addEventListener('click', () => {
    kvx.takeOut();
    canvas.focus();
  });
  document.getElementById('take-out').disabled = program !== 'editor';

  function start(which) {
    const url = new URL(location.href);
    if (which === 'demo') url.searchParams.set('program', 'demo');
    else url.searchParams.delete('program');
    location.href = url.toString();
  }
  document.getElementById('run-editor').addEventListener('click', () => start('editor'));
  document.getElementById('run-demo').addEventListener('click', () => start('demo'));

  // Before the program runs: the folder from IndexedDB, and the shipped
  // files where the folder has none of that name.
  kvx.setUp = () => {
    FS.mkdir(KVX_DIR);
    FS.mount(IDBFS, {}, KVX_DIR);
    addRunDependency('kvx-files');
    FS.syncfs(true, (error) => {
      if (error) say('Files of earlier visits could not be read: ' + error);
      for (const name of KVX_SHIPPED_FILES) {
        const path = KVX_DIR + '/' + name;
        if (!FS.analyzePath(path).exists) FS.writeFile(path, FS.readFile(KVX_SHIPPED + '/' + name));
      }
      FS.chdir(KVX_DIR);
      // Writes in the folder go through to IndexedDB.
      const close = FS.close, rename = FS.rename, unlink = FS.unlink;
      FS.close = function (stream) {
        const writing = (stream.flags & 3) !== 0;
        const result = close.apply(this, arguments);
        if (writing) changed();
        return result;
      };
      FS.rename = function () { const r = rename.apply(this, arguments); changed(); return r; };
      FS.unlink = function () { const r = unlink.apply(this, arguments); changed(); return r; };
      listFiles();
      kvx.ready = true;
      removeRunDependency('kvx-files');
    });
  };

  showStatus();
  canvas.focus();
  return kvx;
})();

Module.arguments = Module.kvx.program === 'demo' ? ['demo'] : [];
Module.preRun = (Module.preRun || []).concat([() => Module.kvx.setUp()]);
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
