// How fast and small the web page is, in each engine of ENGINES (Debian's
// Chromium and Firefox ESR, headless): the time from opening the page until it
// is ready, the time one click of Pack takes for the largest job (64
// programs that fill an M049 image), and the time Inspect takes for that
// image (from the choice to the result shown, its 66 downloads offered),
// each the median of RUNS (21); then the size of the WebAssembly module and
// of the page. The image is made by the rompack of ROMPACK
// (build/release/rompack by default). With BEFORE_DIR, the page of an
// earlier revision is measured in the same run, one page of each in turn,
// and the goals are held against it: Pack and Inspect in at most its time,
// the page ready in at most 1.05 of it.
//   node benchmark.js PAGE_DIR [BEFORE_DIR]
// The earlier page the goals are set against is that of b75f4c6:
//   git worktree add /tmp/before b75f4c6 && (cd /tmp/before && cmake --workflow --preset web)
//   node web/test/benchmark.js build/web/page /tmp/before/build/web/page
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fullM049, writeFolder, launch, engines, openTimed, moduleSize } = require('./jobs');

const child_process = require('node:child_process');

const pages = process.argv.slice(2).map((dir) => path.resolve(dir));
const rompack = process.env.ROMPACK || path.join(__dirname, '..', '..', 'build', 'release', 'rompack');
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
  // From the choice of the image to its result shown.
  await page.evaluate(() => {
    window.inspected = new Promise((resolve) => {
      const chooser = document.getElementById('inspect-file');
      const chosen = () => {
        const start = performance.now();
        const result = document.getElementById('inspect-result');
        const shown = new MutationObserver(() => {
          if (!result.hidden) {
            shown.disconnect();
            resolve(performance.now() - start);
          }
        });
        shown.observe(result, { attributes: true });
      };
      chooser.addEventListener('change', chosen, { capture: true, once: true });
    });
  });
  await (await page.$('#inspect-file')).uploadFile(path.join(work, 'M049FULL.ROM'));
  const inspecting = await page.evaluate(() => window.inspected);
  await page.close();
  return { ready, packing, inspecting };
}

async function measure(engine, work, job) {
  const browser = await launch(engine);
  const figures = pages.map(() => ({ ready: [], packing: [], inspecting: [] }));
  try {
    for (let k = 0; k < runs; k++) {
      for (let p = 0; p < pages.length; p++) {
        const ran = await once(browser, pages[p], work, job);
        for (const key of ['ready', 'packing', 'inspecting']) {
          figures[p][key].push(ran[key]);
        }
      }
    }
  } finally {
    await browser.close();
  }
  const [now, before] = figures.map((f) => ({
    ready: median(f.ready),
    packing: median(f.packing),
    inspecting: median(f.inspecting),
  }));
  const was = (key) =>
    before ? `  (the earlier page: ${before[key].toFixed(1)} ms, ratio ${(now[key] / before[key]).toFixed(2)})` : '';
  console.log(`${engine}: page ready after opening:  ${now.ready.toFixed(1)} ms${was('ready')}`);
  console.log(`${engine}: pack, full M049 job:       ${now.packing.toFixed(1)} ms${was('packing')}`);
  console.log(`${engine}: inspect, its image:        ${now.inspecting.toFixed(1)} ms${was('inspecting')}`);
  if (before) {
    const goals = [
      ['pack in at most the earlier time', now.packing <= before.packing],
      ['inspect in at most the earlier time', now.inspecting <= before.inspecting],
      ['ready in at most 1.05 of the earlier time', now.ready <= before.ready * 1.05],
    ];
    for (const [goal, met] of goals) {
      console.log(`${engine}: ${goal}: ${met ? 'met' : 'NOT met'}`);
    }
  }
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rompack-bench-'));
  const job = fullM049();
  writeFolder(work, job);
  const packed = child_process.spawnSync(rompack, ['list.txt'], { cwd: work });
  if (packed.status !== 0) {
    throw new Error(`${rompack} list.txt: ${packed.stdout}${packed.stderr}`);
  }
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
