// The web page at rest: how much of one core headless chromium spends while
// the page shows the editor, the demo or a text-mode prompt and nobody
// touches it, beside an empty page in the same browser (the floor). CPU
// time is the sum of utime + stime of chromium and all its processes from
// /proc, over a measured window after the page settled.
//
//   node bench/web_idle.js [PAGE_DIR] [SECONDS]     (defaults build/web, 10)
// scripts/web.sh build makes the page first.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {chromium} = require(path.resolve(__dirname, '../tests/web/node_modules/playwright-core'));

const pageDir = path.resolve(process.argv[2] || 'build/web');
const seconds = Number(process.argv[3] || 10);
const TICKS = 100;  // clock ticks a second (USER_HZ)
const ROUNDS = 3;

function descendants(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; ++i) {
    for (const task of fs.readdirSync('/proc/' + all[i] + '/task')) {
      try {
        const kids = fs.readFileSync('/proc/' + all[i] + '/task/' + task + '/children', 'utf8');
        for (const k of kids.split(' ').filter(Boolean)) all.push(Number(k));
      } catch (e) { /* gone */ }
    }
  }
  return all;
}

function cpuTicks(rootPid) {
  let total = 0;
  for (const pid of descendants(rootPid)) {
    try {
      const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch (e) { /* gone */ }
  }
  return total;
}

async function main() {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.replace(/^\/+/, '') || 'index.html';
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
  const base = 'http://127.0.0.1:' + server.address().port + '/';
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];

  // The peer of text mode's blink: a canvas of the same size and scale that
  // changes a few pixels four times a second, and nothing else.
  const blinker = 'data:text/html,' + encodeURIComponent(
      '<canvas id=c width=640 height=400 style="width:960px;height:800px"></canvas><script>' +
      'const x = document.getElementById("c").getContext("2d"); const d = new ImageData(8, 2);' +
      'let k = 0; setInterval(() => { k ^= 255; for (let i = 0; i < 16; ++i) {' +
      'd.data[i * 4] = k; d.data[i * 4 + 3] = 255; } x.putImageData(d, 0, 0); }, 250);</script>');
  const cases = [
    ['empty page (the floor)', 'about:blank', null],
    ['a bare canvas blinking (the blink\'s peer)', blinker, null],
    ['editor, its main screen (polls)', base, ['Space']],
    ['editor, a text-mode prompt (blinks)', base, ['Space', 's']],
    ['demo (waits for a key)', base + '?program=demo', []],
  ];
  console.log(`idle CPU over ${seconds} s, in % of one core: all of chromium's processes ` +
              `(/proc) and the page's main thread (DevTools' TaskDuration); ` +
              `median of ${ROUNDS} rounds, interleaved, in one browser`);
  const browser = await chromium.launch({executablePath: process.env.KVX_CHROMIUM || '/usr/bin/chromium',
                                         args});
  await measure(browser, cases[0]);  // warms the browser up
  const results = cases.map(() => []);
  const extras = cases.map(() => '');
  for (let round = 0; round < ROUNDS; ++round) {
    for (let c = 0; c < cases.length; ++c) {
      const [all, page, extra] = await measure(browser, cases[c]);
      results[c].push([all, page]);
      extras[c] = extra;
    }
  }
  const median = (v) => v.slice().sort((x, y) => x - y)[Math.floor(v.length / 2)];
  console.log(`  ${''.padEnd(44)} ${'chromium'.padStart(9)} ${'page'.padStart(7)}`);
  for (let c = 0; c < cases.length; ++c) {
    const all = median(results[c].map((r) => r[0])), page = median(results[c].map((r) => r[1]));
    console.log(`  ${cases[c][0].padEnd(44)} ${all.toFixed(2).padStart(7)} % ${page.toFixed(2).padStart(5)} %` +
                extras[c]);
  }
  await browser.close();
  server.close();
}

async function measure(browser, [, url, keys]) {
  const context = await browser.newContext({viewport: {width: 1280, height: 900}});
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSeconds = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  await page.goto(url);
  if (keys) {
    await page.waitForFunction(() => window.Module && Module.kvx && Module.kvx.ready);
    for (const k of keys) {
      await page.waitForTimeout(300);
      await page.keyboard.press(k);
    }
  }
  await page.waitForTimeout(2000);
  const before = cpuTicks(process.pid);
  const tasksBefore = await taskSeconds();
  const t0 = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const used = (cpuTicks(process.pid) - before) / TICKS;
  const tasks = (await taskSeconds()) - tasksBefore;
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  const extra = keys ? await page.evaluate(
      () => ` (so far ${Module.kvx.presents} presents, ${Module.kvx.waits} waits)`) : '';
  await context.close();
  return [100 * used / wall, 100 * tasks / wall, extra];
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
