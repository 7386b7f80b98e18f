// The web page end to end in the system's chromium, headless, driven
// through the DevTools protocol (playwright-core, which downloads nothing):
// the page's screens against the headless host's, its keys and mouse, and
// its files in IndexedDB.
//
//   node tests/web/web_test.js PAGE_DIR NATIVE_BUILD_DIR
// PAGE_DIR: the built page (build/web). NATIVE_BUILD_DIR: a native build
// with the headless programs and share/ (build/test). Skips, with a
// message, where chromium or the page is missing.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');

const CHROMIUM = process.env.KVX_CHROMIUM || '/usr/bin/chromium';
const pageDir = path.resolve(process.argv[2] || 'build/web');
const nativeDir = path.resolve(process.argv[3] || 'build/test');
const shareDir = path.join(nativeDir, 'share');
const sourceDir = path.resolve(__dirname, '../..');

let skip = '';
if (!fs.existsSync(CHROMIUM)) skip = 'no chromium at ' + CHROMIUM;
else if (!fs.existsSync(path.join(pageDir, 'index.html'))) skip = 'no page built in ' + pageDir;
else if (!fs.existsSync(path.join(nativeDir, 'maker/kvxmaker-headless'))) skip = 'no native build in ' + nativeDir;
if (skip) console.log('web tests skipped: ' + skip);

let server, base, browser;

before(async () => {
  if (skip) return;
  const {chromium} = require('playwright-core');
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
  server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') ||
                 'index.html';
    const file = path.join(pageDir, name);
    if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    res.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = 'http://127.0.0.1:' + server.address().port + '/';
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await chromium.launch({executablePath: CHROMIUM, args});
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The headless host's run of `program` (kvxtest or kvxmaker) with `script`
// in a folder of the shipped files and `extra` ({name: bytes}); returns the
// folder, where snapshots/NAME.png are the screens at the marks. `config`:
// the settings' folder (XDG_CONFIG_HOME) when runs are to share it.
function headless(program, script, extra = {}, config = null) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kvx-web-'));
  for (const name of ['naples.kvx', 'kvxfont.pcx', 'conclude.txt']) {
    fs.copyFileSync(path.join(shareDir, name), path.join(dir, name));
  }
  for (const [name, bytes] of Object.entries(extra)) fs.writeFileSync(path.join(dir, name), bytes);
  fs.mkdirSync(path.join(dir, 'snapshots'));
  const folder = program === 'kvxtest' ? 'demo' : 'maker';
  try {
    // A home of its own: the user's settings (the editor's status panel
    // ...) are not the page's, which starts without any.
    const env = Object.assign({}, process.env, {HOME: dir, XDG_CONFIG_HOME: config || path.join(dir, 'config'),
                                                XDG_STATE_HOME: path.join(dir, 'state')});
    execFileSync(path.join(nativeDir, folder, program + '-headless'),
                 ['--script', '-', '--snapshots', 'snapshots'],
                 {cwd: dir, env, input: script, stdio: ['pipe', 'ignore', 'pipe']});
  } catch (e) {
    // Status 3: the script ran out while the program still polled; the
    // marks are written by then.
    if (e.status !== 3) throw e;
  }
  return dir;
}

// A PNG's pixels as RGB bytes.
function rgbOf(png) {
  return execFileSync('convert', [png, '-depth', '8', 'rgb:-'], {maxBuffer: 1 << 24});
}

async function openPage(context, query = '') {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.goto(base + query);
  await page.waitForFunction(() => window.Module && Module.kvx && Module.kvx.ready);
  return page;
}

// Waits until the program has taken every event and shown what it drew:
// several waits in a row with nothing to show, or one that waits for
// nothing but an event.
async function settle(page) {
  await page.waitForFunction(() => Module.kvx.quiet >= 3 || Module.kvx.still, null,
                             {timeout: 10000});
}

// The canvas's pixels as RGB bytes, and its size.
async function canvasOf(page) {
  const {width, height, data} = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return {width: c.width, height: c.height, data: btoa(s)};
  });
  return {width, height, rgb: Buffer.from(data, 'base64')};
}

function samePixels(actual, expectedPng, what) {
  const expected = rgbOf(expectedPng);
  assert.equal(actual.rgb.length, expected.length, what + ': size');
  if (!actual.rgb.equals(expected)) {
    let first = 0;
    while (actual.rgb[first] === expected[first]) ++first;
    const pixel = Math.floor(first / 3);
    assert.fail(what + ': first difference at pixel (' + (pixel % actual.width) + ', ' +
                Math.floor(pixel / actual.width) + ')');
  }
}

// Whether the canvas, built by presents of the parts that changed, equals
// the whole screen drawn at once.
async function wholeEqualsParts(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const sizes = Module._malloc(8);
    const p = Module._web_whole_picture(sizes, sizes + 4);
    const w = HEAP32[sizes >> 2], h = HEAP32[(sizes >> 2) + 1];
    Module._free(sizes);
    if (w !== c.width || h !== c.height) return `${w}x${h} drawn, ${c.width}x${c.height} shown`;
    for (let i = 0; i < w * h * 4; ++i) {
      if (HEAPU8[p + i] !== shown[i]) return `differs at pixel (${(i >> 2) % w}, ${Math.floor((i >> 2) / w)})`;
    }
    return 'equal';
  });
}

async function readFile(page, name) {
  const data = await page.evaluate((n) => {
    const d = FS.readFile('/kvx/' + n);
    let s = '';
    for (const b of d) s += String.fromCharCode(b);
    return btoa(s);
  }, name);
  return Buffer.from(data, 'base64');
}

// Mouse motion of (dx, dy) picture pixels on the canvas, at its scale.
async function moveBy(page, from, dx, dy) {
  const [kx, ky] = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.clientWidth / 320, c.clientHeight / 200];
  });
  const to = {x: from.x + dx * kx, y: from.y + dy * ky};
  await page.mouse.move(to.x, to.y, {steps: 4});
  return to;
}

test('the demo shows the headless frame at 1x and a key ends it', {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await openPage(context, '?program=demo');
  await settle(page);
  const shown = await canvasOf(page);
  assert.deepEqual([shown.width, shown.height], [320, 200]);
  const dir = headless('kvxtest', 'mark shown\nkey a\n');
  samePixels(shown, path.join(dir, 'snapshots/shown.png'), 'the demo');
  // The canvas is shown at the largest whole scale with the 4:3 rule.
  const css = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.clientWidth, c.clientHeight];
  });
  assert.equal(css[1] / 200, Math.floor((css[0] / 320 * 12 + 5) / 10));

  await page.keyboard.press('a');
  await page.waitForFunction(() => Module.kvx.status !== null, null, {timeout: 10000});
  assert.equal(await page.evaluate(() => Module.kvx.status), 0);
  const after = await canvasOf(page);
  assert.deepEqual([after.width, after.height], [640, 400], 'back in text mode');
  await context.close();
});

test('the editor paints under the pointer, saves the headless bytes, keeps them over a reload',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await openPage(context);
  await settle(page);
  await page.keyboard.press('Space');
  await settle(page);
  // The first click on the picture captures the pointer and is the page's.
  const box = await page.locator('#screen').boundingBox();
  let at = {x: box.x + 8, y: box.y + 8};
  await page.mouse.click(at.x, at.y);
  await settle(page);
  at = await moveBy(page, at, 10, 7);
  await page.mouse.down();
  await page.mouse.up();
  await settle(page);
  const painted = await canvasOf(page);
  // The editor's own status on the page's status line: its file, changed.
  assert.match(await page.textContent('#status'), /^untitled \*/);
  await page.keyboard.press('s');
  await settle(page);
  await page.keyboard.type('out.kvx');
  await settle(page);
  // The prompt in text mode, typed into cell by cell and blinking.
  await page.waitForTimeout(300);
  assert.equal(await wholeEqualsParts(page), 'equal', 'the text screen');
  await page.keyboard.press('Enter');
  await settle(page);
  await page.waitForFunction(() => !Module.kvx.syncPending);
  assert.match(await page.textContent('#status'), /^out\.kvx - Saved out\.kvx/);

  const dir = headless('kvxmaker',
                       'key Space\nmove 10 7\npress left\nrelease left\nmark painted\n' +
                       'key s\nline out.kvx\nmark saved\n');
  samePixels(painted, path.join(dir, 'snapshots/painted.png'), 'the painted cell');
  const expected = fs.readFileSync(path.join(dir, 'out.kvx'));
  assert.ok((await readFile(page, 'out.kvx')).equals(expected), 'the saved bytes');
  // The painted cell makes the file differ from a save of the untouched font.
  const untouched = headless('kvxmaker', 'key Space\nkey s\nline out.kvx\nmark saved\n');
  assert.ok(!fs.readFileSync(path.join(untouched, 'out.kvx')).equals(expected));

  await page.reload();
  await page.waitForFunction(() => window.Module && Module.kvx && Module.kvx.ready);
  assert.ok((await readFile(page, 'out.kvx')).equals(expected), 'the file after a reload');
  await context.close();
});

test('a font brought in through the page loads in the editor', {skip: skip || false}, async () => {
  const font = fs.readFileSync(path.join(sourceDir, 'tests/hostile/seeds/font/mono_5x5_96_monospaced.kvx'));
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await openPage(context);
  await page.locator('#bring-in').setInputFiles({name: 'mine.kvx', mimeType: 'application/octet-stream',
                                                 buffer: font});
  await page.waitForFunction(() => !Module.kvx.syncPending);
  assert.ok((await readFile(page, 'mine.kvx')).equals(font));
  // A name that could reach outside the folder is not taken as it stands.
  const refused = await page.evaluate(() => Module.kvx.bringIn('..', new Uint8Array(4)));
  assert.equal(refused, false);

  await settle(page);
  await page.keyboard.press('Space');
  await settle(page);
  await page.keyboard.press('l');
  await settle(page);
  await page.keyboard.type('mine.kvx');
  await page.keyboard.press('Enter');
  await settle(page);
  const loaded = await canvasOf(page);
  const dir = headless('kvxmaker', 'key Space\nkey l\nline mine.kvx\nmark loaded\n', {'mine.kvx': font});
  samePixels(loaded, path.join(dir, 'snapshots/loaded.png'), 'the loaded font');
  const built = headless('kvxmaker', 'key Space\nmark start\n');
  assert.ok(!rgbOf(path.join(built, 'snapshots/start.png')).equals(loaded.rgb),
            'the screen shows the font brought in, not the built-in one');

  // The font taken out is the one the editor has now.
  const out = await page.evaluate(() => {
    const b = Module.kvx.takeOut();
    return b ? Array.from(b) : null;
  });
  assert.ok(out && Buffer.from(out).equals(font), 'the font taken out');
  assert.equal(await page.inputValue('#out-name'), 'mine.kvx', 'under the name of its file');

  // The grey keys step the colour's components (End red, Down green,
  // PgDn blue) as the window's tables give their codes.
  for (const key of ['End', 'ArrowDown', 'PageDown', 'PageDown']) {
    await page.keyboard.press(key);
    await settle(page);
  }
  const stepped = headless('kvxmaker', 'key Space\nkey l\nline mine.kvx\nkey End\nkey Down\n' +
                           'key PgDn\nkey PgDn\nmark stepped\n', {'mine.kvx': font});
  samePixels(await canvasOf(page), path.join(stepped, 'snapshots/stepped.png'), 'the stepped colour');
  await context.close();
});

// ---- Files across tabs, leaving, keys, the mouse without the lock, start ----

// The editor past its opening screen, saving under `name` (answering a
// replace question with `answer` when one comes).
async function saveAs(page, name) {
  await page.keyboard.press('s');
  await settle(page);
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await settle(page);
}
async function stored(page) {
  await page.waitForFunction(() => !Module.kvx.syncPending);
}
async function fileNames(page) {
  return page.$$eval('#files .name', (items) => items.map((i) => i.textContent));
}
async function editorOpen(context, query = '') {
  const page = await openPage(context, query);
  await settle(page);
  await page.keyboard.press('Space');
  await settle(page);
  return page;
}

test('pages of one origin keep each other\'s files: two save, a third lists both',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  // Both open before either saves, as two tabs left open.
  const a = await editorOpen(context);
  const b = await editorOpen(context);
  await saveAs(a, 'fromA.kvx');
  await stored(a);
  await saveAs(b, 'fromB.kvx');
  await stored(b);
  // The first page sees the second's file without a reload.
  await a.waitForFunction(() => FS.analyzePath('/kvx/fromB.kvx').exists);
  const c = await openPage(context);
  const names = await fileNames(c);
  assert.ok(names.includes('fromA.kvx') && names.includes('fromB.kvx'), names.join(', '));
  // A program ending in an older page removes nothing either.
  const demo = await openPage(context, '?program=demo');
  await settle(demo);
  await saveAs(a, 'later.kvx');
  await stored(a);
  await demo.keyboard.press('a');
  await demo.waitForFunction(() => Module.kvx.status !== null && !Module.kvx.syncPending);
  const d = await openPage(context);
  assert.ok((await fileNames(d)).includes('later.kvx'));
  await context.close();
});

test('a file saved in one page is seen by the other page\'s replace question',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const a = await editorOpen(context);
  const b = await editorOpen(context);
  // The first page saves an inverted glyph, the second the font as built.
  await a.keyboard.press('i');
  await settle(a);
  await saveAs(a, 'same.kvx');
  await stored(a);
  const fromA = await readFile(a, 'same.kvx');
  await saveAs(b, 'same.kvx');
  // The question is up (a text screen) and N keeps the file.
  assert.equal((await canvasOf(b)).width, 640, 'the replace question');
  await b.keyboard.press('n');
  await settle(b);
  assert.ok((await readFile(b, 'same.kvx')).equals(fromA), 'the other page\'s file kept');
  const c = await openPage(context);
  assert.ok((await readFile(c, 'same.kvx')).equals(fromA), 'and stored');
  await context.close();
});

test('leaving asks only with unsaved changes, other programs start through the editor\'s question, ' +
     'and a page left with changes leaves a recovery file', {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const dialogs = [];
  const watch = (page, answer) => page.on('dialog', (d) => {
    dialogs.push(d.type());
    if (answer) d.accept(); else d.dismiss();
  });
  const clean = await editorOpen(context);
  watch(clean, false);
  await clean.close({runBeforeUnload: true});
  assert.deepEqual(dialogs, [], 'no question without changes');

  const page = await editorOpen(context);
  watch(page, false);
  await page.keyboard.press('i');  // the glyph inverted: a change
  await settle(page);
  assert.equal(await page.evaluate(() => Module.kvx.unsaved()), true);
  await page.close({runBeforeUnload: true});
  await page.waitForTimeout(300);
  assert.deepEqual(dialogs, ['beforeunload'], 'asked with changes');
  assert.ok(!page.isClosed(), 'stayed when told to');

  // "Start the demo": the editor's own question; Esc stays, G goes.
  await page.click('#run-demo');
  await settle(page);
  assert.equal((await canvasOf(page)).width, 640, 'the editor asks');
  await page.keyboard.press('Escape');
  await settle(page);
  assert.equal((await canvasOf(page)).width, 320, 'back in the editor');
  assert.ok(!page.url().includes('demo'));
  await page.click('#run-demo');
  await settle(page);
  await Promise.all([page.waitForURL(/program=demo/), page.keyboard.press('g')]);
  assert.deepEqual(dialogs, ['beforeunload'], 'no second question on the way');

  // A page left with changes: the recovery file, as on SIGTERM.
  const left = await editorOpen(context);
  dialogs.length = 0;
  watch(left, true);
  await left.keyboard.press('i');
  await settle(left);
  await left.goto(base + '?program=demo');
  assert.deepEqual(dialogs, ['beforeunload']);
  await left.waitForFunction(() => Module.kvx.ready);
  const recovered = await readFile(left, 'untitled-recovered.kvx');
  const dir = headless('kvxmaker', 'key Space\nkey i\nkey s\nline want.kvx\nmark saved\n');
  assert.ok(recovered.equals(fs.readFileSync(path.join(dir, 'want.kvx'))), 'the recovered font');
  await context.close();
});

test('the browser keeps its keys; Tab leaves the picture', {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await editorOpen(context);
  // Whether the page keeps a key press from the browser.
  const cases = [
    [{code: 'KeyA', key: 'a'}, true],
    [{code: 'F1', key: 'F1'}, true],
    [{code: 'F2', key: 'F2'}, true],
    [{code: 'F3', key: 'F3'}, true],
    [{code: 'KeyS', key: 's', ctrlKey: true}, true],
    [{code: 'KeyZ', key: 'z', ctrlKey: true}, true],
    [{code: 'ArrowLeft', key: 'ArrowLeft', ctrlKey: true}, true],
    [{code: 'Escape', key: 'Escape'}, true],
    [{code: 'KeyQ', key: '@', ctrlKey: true, altKey: true, altGraph: true}, true],
    [{code: 'F5', key: 'F5'}, false],
    [{code: 'KeyR', key: 'r', ctrlKey: true}, false],
    [{code: 'Equal', key: '+', ctrlKey: true}, false],
    [{code: 'Digit0', key: '0', ctrlKey: true}, false],
    [{code: 'KeyL', key: 'l', ctrlKey: true}, false],
    [{code: 'Tab', key: 'Tab', ctrlKey: true}, false],
    [{code: 'PageDown', key: 'PageDown', ctrlKey: true}, false],
    [{code: 'ArrowLeft', key: 'ArrowLeft', altKey: true}, true],
    [{code: 'ArrowDown', key: 'ArrowDown', altKey: true}, true],
    [{code: 'Home', key: 'Home', altKey: true}, false],
    [{code: 'KeyD', key: 'd', altKey: true}, false],
    [{code: 'F11', key: 'F11'}, false],
    [{code: 'F12', key: 'F12'}, false],
    [{code: 'Tab', key: 'Tab'}, false],
  ];
  const kept = await page.evaluate((list) => list.map(([init]) => {
    const e = new KeyboardEvent('keydown', Object.assign({bubbles: true, cancelable: true}, init));
    if (init.altGraph) Object.defineProperty(e, 'getModifierState', {value: (m) => m === 'AltGraph'});
    document.getElementById('screen').dispatchEvent(e);
    return e.defaultPrevented;
  }), cases);
  cases.forEach(([init], i) => assert.equal(kept[i], cases[i][1], JSON.stringify(init)));
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  await context.close();
});

test('where the browser refuses the pointer lock, the pointer paints where it is',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  await context.addInitScript(() => {
    Element.prototype.requestPointerLock = function () {
      setTimeout(() => document.dispatchEvent(new Event('pointerlockerror')), 0);
      return Promise.reject(new DOMException('refused', 'NotAllowedError'));
    };
  });
  const page = await editorOpen(context);
  const box = await page.locator('#screen').boundingBox();
  const at = (x, y) => ({x: box.x + (x + 0.5) * box.width / 320, y: box.y + (y + 0.5) * box.height / 200});
  // The click that asks for the lock is the page's; refused, the pointer follows.
  await page.mouse.click(at(100, 100).x, at(100, 100).y);
  await page.waitForFunction(() => Module.kvx.mouseMode === 'follow');
  assert.match(await page.textContent('#status'), /follows yours/);
  await page.mouse.move(at(10, 7).x, at(10, 7).y, {steps: 3});
  await settle(page);
  await page.mouse.down();
  await page.mouse.up();
  await settle(page);
  const dir = headless('kvxmaker', 'key Space\nmove 10 7\npress left\nrelease left\nmark painted\n');
  samePixels(await canvasOf(page), path.join(dir, 'snapshots/painted.png'), 'painted where the pointer is');
  await context.close();
});

test('a tap passes the opening screen', {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true});
  const page = await openPage(context);
  await settle(page);
  assert.equal((await canvasOf(page)).width, 640);
  await page.tap('#screen');
  await settle(page);
  assert.equal((await canvasOf(page)).width, 320, 'in the editor');
  // Each screen at a whole scale of device pixels, across and down.
  const [w, ratio] = await page.evaluate(() => [document.getElementById('screen').getBoundingClientRect().width,
                                                 devicePixelRatio]);
  assert.equal((w * ratio) % 320, 0);
  await context.close();
});

test('the file panel: bringing in asks before replacing, delete, shipped files stay and come back',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await openPage(context);
  const answers = [];
  page.on('dialog', (d) => (answers.shift() ? d.accept() : d.dismiss()));
  const bringIn = async (name, bytes) => {
    await page.locator('#bring-in').setInputFiles({name, mimeType: 'application/octet-stream', buffer: bytes});
    await page.waitForFunction(() => !Module.kvx.syncPending);
    await page.waitForTimeout(50);
  };
  const first = Buffer.from('first'), second = Buffer.from('second!');
  await bringIn('my font (1).kvx', first);
  assert.ok((await readFile(page, 'my font (1).kvx')).equals(first), 'spaces and (1) taken');
  answers.push(false);
  await bringIn('my font (1).kvx', second);
  assert.ok((await readFile(page, 'my font (1).kvx')).equals(first), 'kept when told not to replace');
  answers.push(true);
  await bringIn('my font (1).kvx', second);
  assert.ok((await readFile(page, 'my font (1).kvx')).equals(second), 'replaced when told to');
  await bringIn('grün.kvx', first);
  assert.match(await page.textContent('#message'), /"ü" cannot be stored/);
  const shipped = await readFile(page, 'naples.kvx');
  await bringIn('naples.kvx', first);
  assert.match(await page.textContent('#message'), /comes with the page/);
  assert.ok((await readFile(page, 'naples.kvx')).equals(shipped));

  answers.push(true);
  await page.click('button[aria-label="Delete my font (1).kvx"]');
  await page.waitForFunction(() => !Module.kvx.syncPending);
  assert.ok(!(await fileNames(page)).includes('my font (1).kvx'));
  // A shipped file written over (as the editor's save may) is put back by
  // Restore, and one gone comes back at the next start.
  await page.evaluate(() => FS.writeFile('/kvx/naples.kvx', new Uint8Array(74)));
  await page.waitForFunction(() => !Module.kvx.syncPending);
  answers.push(true);
  await page.click('button[aria-label^="Restore naples.kvx"]');
  assert.ok((await readFile(page, 'naples.kvx')).equals(shipped));
  await page.evaluate(() => FS.unlink('/kvx/naples.kvx'));
  await page.waitForFunction(() => !Module.kvx.syncPending);
  const again = await openPage(context);
  assert.ok((await readFile(again, 'naples.kvx')).equals(shipped));
  assert.ok(!(await fileNames(again)).includes('my font (1).kvx'), 'the deletion stored');
  // Downloads carry the file's own name.
  const [download] = await Promise.all([again.waitForEvent('download'),
                                        again.click('button[aria-label="Download naples.kvx"]')]);
  assert.equal(download.suggestedFilename(), 'naples.kvx');
  await context.close();
});

test('a page that cannot start says why', {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await context.newPage();
  await page.route('**/index.wasm', (route) => route.fulfill({status: 404, body: 'not here'}));
  await page.goto(base);
  await page.waitForSelector('#failure:not([hidden])');
  assert.match(await page.textContent('#failure'), /index\.wasm could not be downloaded|\(index\.wasm\) could not be downloaded/);
  assert.doesNotMatch(await page.textContent('#status'), /runs/);
  assert.equal(await page.isVisible('#screen'), false, 'no black picture that looks like a program');

  const noData = await context.newPage();
  await noData.route('**/index.data', (route) => route.fulfill({status: 404, body: 'not here'}));
  await noData.goto(base);
  await noData.waitForSelector('#failure:not([hidden])');
  assert.match(await noData.textContent('#failure'), /\(index\.data\) could not be downloaded/);

  const noWasm = await context.newPage();
  await noWasm.addInitScript(() => { delete window.WebAssembly; });
  await noWasm.goto(base);
  await noWasm.waitForSelector('#failure:not([hidden])');
  assert.match(await noWasm.textContent('#failure'), /no WebAssembly/);

  // Without IndexedDB the programs run and the page says the files do not last.
  const noStore = await context.newPage();
  await noStore.addInitScript(() => { delete window.indexedDB; });
  await noStore.goto(base);
  await noStore.waitForFunction(() => Module.kvx.ready && Module.kvx.shown);
  assert.match(await noStore.textContent('#storage-note'), /only while this page is open/);
  assert.equal(await noStore.evaluate(() => Module.kvx.wouldLose()), false, 'nothing written yet');
  await noStore.evaluate(() => Module.kvx.bringIn('kept.kvx', new Uint8Array(3)));
  assert.equal(await noStore.evaluate(() => Module.kvx.wouldLose()), true, 'a file that goes with the page');
  await context.close();
});

test('a font brought in opens from the file panel, through the editor\'s question', {skip: skip || false}, async () => {
  const font = fs.readFileSync(path.join(sourceDir, 'tests/hostile/seeds/font/mono_5x5_96_monospaced.kvx'));
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await editorOpen(context);
  await page.locator('#bring-in').setInputFiles({name: 'mine.kvx', mimeType: 'application/octet-stream',
                                                 buffer: font});
  await stored(page);
  await page.keyboard.press('i');  // unsaved work: the editor asks first
  await settle(page);
  await page.click('button[aria-label="Open mine.kvx in the editor"]');
  await page.waitForFunction(() => document.getElementById('screen').width === 640);  // the question
  await settle(page);
  await page.keyboard.press('g');
  await settle(page);
  // As L typed after the same change, G at the question.
  const dir = headless('kvxmaker', 'key Space\nkey i\nkey l\nkey g\nline mine.kvx\nmark loaded\n',
                       {'mine.kvx': font});
  samePixels(await canvasOf(page), path.join(dir, 'snapshots/loaded.png'), 'the font opened');
  assert.equal(await page.evaluate(() => Module.kvx.unsaved()), false);
  await context.close();
});

test('the editor\'s settings last over a reload and into the next tab; a character the PC lacks is said',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await editorOpen(context);
  // The status panel and the drawing view (settings), and a baseline of
  // naples.kvx (F4, the pointer following on a row of the grid), which
  // the editor keeps beside the font in naples.kvx.guides.
  await page.uncheck('#lock-pointer');
  await page.focus('#screen');
  const box = await page.locator('#screen').boundingBox();
  const at = (x, y) => ({x: box.x + (x + 0.5) * box.width / 320, y: box.y + (y + 0.5) * box.height / 200});
  const loadNaples = async (p) => {
    await p.keyboard.press('l');
    await settle(p);
    await p.keyboard.type('naples.kvx');
    await p.keyboard.press('Enter');
    await settle(p);
  };
  await page.keyboard.press('F2');
  await page.keyboard.press('F3');
  await settle(page);
  await loadNaples(page);
  await page.mouse.move(at(20, 30).x, at(20, 30).y, {steps: 3});
  await settle(page);
  await page.keyboard.press('F4');
  await settle(page);
  await stored(page);
  const settingsOf = (p) => p.evaluate(() => FS.readFile('/config/kvx/settings', {encoding: 'utf8'}));
  const kept = await settingsOf(page);
  // The headless editor given the same keys writes the same settings and
  // guides and, started again with them, shows the screen to expect.
  const config = fs.mkdtempSync(path.join(os.tmpdir(), 'kvx-web-config-'));
  const first = headless('kvxmaker', 'key Space\nkey F2\nkey F3\nkey l\nline naples.kvx\nmove 20 30\nkey F4\n', {},
                         config);
  assert.equal(kept, fs.readFileSync(path.join(config, 'kvx/settings'), 'utf8'));
  assert.match(kept, /kvxmaker\.status_panel=on/);
  const guides = fs.readFileSync(path.join(first, 'naples.kvx.guides'));
  assert.ok((await readFile(page, 'naples.kvx.guides')).equals(guides), 'the guides beside the font');
  const again = headless('kvxmaker', 'key Space\nkey l\nline naples.kvx\nidle 3\nmark again\n',
                         {'naples.kvx.guides': guides}, config);

  await page.reload();
  await page.waitForFunction(() => window.Module && Module.kvx && Module.kvx.ready);
  await settle(page);
  await page.keyboard.press('Space');
  await settle(page);
  await loadNaples(page);
  samePixels(await canvasOf(page), path.join(again, 'snapshots/again.png'), 'the settings after a reload');
  // Not a file of the user's: the panel does not list it.
  assert.ok(!(await fileNames(page)).some((n) => /settings/.test(n)));
  const next = await editorOpen(context);
  assert.equal(await settingsOf(next), kept, 'in the next tab');
  await loadNaples(next);
  samePixels(await canvasOf(next), path.join(again, 'snapshots/again.png'), 'the settings in the next tab');

  // Typed with a dead key or a layout: a character outside code page 437
  // is said on the status line, and the next key takes the words away.
  await next.keyboard.press('F2');  // the panel off here, kept for both
  await settle(next);
  await stored(next);
  await page.waitForFunction(() => /status_panel=off/.test(FS.readFile('/config/kvx/settings', {encoding: 'utf8'})));
  const before = await canvasOf(next);
  await next.dispatchEvent('#screen', 'keydown', {code: 'KeyO', key: '\u0151'});
  await settle(next);
  assert.match(await next.textContent('#status'), /^"\u0151" \(U\+0151\) was not typed: .*code page 437/);
  assert.ok((await canvasOf(next)).rgb.equals(before.rgb), 'nothing typed');
  await next.keyboard.press('ArrowRight');
  await settle(next);
  assert.doesNotMatch(await next.textContent('#status'), /not typed/);
  await context.close();
});

test('a file the browser cannot keep (its storage full) is said, asked about on leaving, and kept once there is room',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  // Storage full: every write transaction ends as the browser ends one
  // over its quota.
  await context.addInitScript(() => {
    window.kvxStorageFull = false;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode) {
      const tx = transaction.apply(this, arguments);
      if (mode === 'readwrite' && window.kvxStorageFull) {
        Object.defineProperty(tx, 'error', {get: () => new DOMException('Quota exceeded', 'QuotaExceededError')});
        tx.commit = () => tx.abort();
      }
      return tx;
    };
  });
  const page = await editorOpen(context);
  const dialogs = [];
  page.on('dialog', (d) => {
    dialogs.push(d.type());
    d.dismiss();
  });
  await page.evaluate(() => { window.kvxStorageFull = true; });
  await page.keyboard.press('i');
  await settle(page);
  await saveAs(page, 'kept.kvx');
  await page.waitForFunction(() => /^Not kept in this browser: kept\.kvx, as the browser's storage for this page is full/
                                       .test(document.getElementById('status').textContent));
  assert.match(await page.textContent('#message'), /download what you want to keep/);
  assert.equal(await page.evaluate(() => Module.kvx.wouldLose()), true);
  await page.close({runBeforeUnload: true});
  await page.waitForTimeout(300);
  assert.deepEqual(dialogs, ['beforeunload'], 'asked before the file is lost');
  const bytes = await readFile(page, 'kept.kvx');

  // Room again: the next try stores it, and the words go.
  await page.evaluate(() => { window.kvxStorageFull = false; });
  await page.waitForFunction(() => !Module.kvx.syncPending &&
                                   !/Not kept/.test(document.getElementById('status').textContent), null,
                             {timeout: 10000});
  const other = await openPage(context);
  assert.ok((await readFile(other, 'kept.kvx')).equals(bytes), 'stored');
  await context.close();
});

test('a page put in the background keeps its unsaved work at once, so a tab the browser drops loses nothing',
     {skip: skip || false}, async () => {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await editorOpen(context);
  await page.keyboard.press('i');  // a change, long before the 30-second timer
  await settle(page);
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => FS.analyzePath('/kvx/untitled-recovered.kvx').exists && !Module.kvx.syncPending,
                             null, {timeout: 10000});
  // Dropped as a browser drops a frozen tab: no pagehide, no unload.
  const cdp = await context.newCDPSession(page);
  cdp.send('Page.crash').catch(() => {});
  await new Promise((resolve) => page.once('crash', resolve));
  const next = await openPage(context);
  const dir = headless('kvxmaker', 'key Space\nkey i\nkey s\nline want.kvx\nmark saved\n');
  assert.ok((await readFile(next, 'untitled-recovered.kvx')).equals(fs.readFileSync(path.join(dir, 'want.kvx'))),
            'the work of the dropped tab');
  await context.close();
});
