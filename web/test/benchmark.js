// How fast and small the web page is, in each engine of ENGINES (Debian's
// Chromium and Firefox ESR, headless): the time from opening the page until it
// is ready, and the time one click of Pack takes for the largest job (64
// programs that fill an M049 image), each the median of RUNS (21); then the
// size of the WebAssembly module and of the page. With BEFORE_DIR, the page
// of an earlier revision is measured in the same run, one page of each in
// turn, and the goals are held against it: a Pack click in at most half its
// time, and the page ready in Firefox in at most 0.85 of its time.
//   node benchmark.js PAGE_DIR [BEFORE_DIR]
// The earlier page the goals were set against is that of bb5da24:
//   git worktree add /tmp/before bb5da24 && (cd /tmp/before && cmake --workflow --preset web)
//   node web/test/benchmark.js build/web/page /tmp/before/build/web/page
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fullM049, writeFolder, launch, engines, openTimed, moduleSize } = require('./jobs');

const pages = process.argv.slice(2).map((dir) => path.resolve(dir));
const runs = Number(process.env.RUNS || 21);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One run of one page: ready (by the page's own clock), then one click of Pack.
async function once(browser, pageDir, work, job) {
  const page = await browser.newPage();
  const ready = await openTimed(page, 'file://' + path.join(pageDir, 'index.html'));
  const input = await page.$('#pack-files');
  await input.uploadFile(...Object.keys(job).map((name) => path.join(work, name)));
  await page.waitForSelector('#pack-job:not([hidden])');
  const packing = await page.evaluate(() => {
    const start = performance.now();
    document.getElementById('pack-button').click();
    return performance.now() - start;
  });
  await page.close();
  return { ready, packing };
}

async function measure(engine, work, job) {
  const browser = await launch(engine);
  const figures = pages.map(() => ({ ready: [], packing: [] }));
  try {
    for (let k = 0; k < runs; k++) {
      for (let p = 0; p < pages.length; p++) {
        const { ready, packing } = await once(browser, pages[p], work, job);
        figures[p].ready.push(ready);
        figures[p].packing.push(packing);
      }
    }
  } finally {
    await browser.close();
  }
  const [now, before] = figures.map((f) => ({ ready: median(f.ready), packing: median(f.packing) }));
  const was = (key) => (before ? `  (the earlier page: ${before[key].toFixed(1)} ms)` : '');
  console.log(`${engine}: page ready after opening:  ${now.ready.toFixed(1)} ms${was('ready')}`);
  console.log(`${engine}: pack, full M049 job:       ${now.packing.toFixed(1)} ms${was('packing')}`);
  if (before) {
    const goals = [[`pack in at most half the earlier time`, now.packing <= before.packing / 2]];
    if (engine === 'firefox') {
      goals.push([`ready in at most 0.85 of the earlier time`, now.ready <= before.ready * 0.85]);
    }
    for (const [goal, met] of goals) {
      console.log(`${engine}: ${goal}: ${met ? 'met' : 'NOT met'}`);
    }
  }
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rompack-bench-'));
  const job = fullM049();
  writeFolder(work, job);
  console.log(`medians of ${runs}${pages.length > 1 ? ', the two pages in turn' : ''}`);
  try {
    for (const engine of engines) {
      await measure(engine, work, job);
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  const pageDir = pages[0];
  const page = fs
    .readdirSync(pageDir)
    .map((name) => fs.statSync(path.join(pageDir, name)).size)
    .reduce((a, b) => a + b, 0);
  console.log(`WebAssembly module:         ${(moduleSize(pageDir) / 1024).toFixed(1)} KiB`);
  console.log(`the page's files:           ${(page / 1024).toFixed(1)} KiB`);
  console.log('the goals: ready within 1000 ms, packing under 100 ms, the module under 400 KiB');
})();
