// How fast and small the web page is, in each engine of ENGINES (Debian's
// Chromium and Firefox ESR, headless): the time from opening the page until it
// is ready, and the time one click of Pack takes for the largest job (64
// programs that fill an M049 image), each the median of RUNS (21); then the
// size of the WebAssembly module and of the page.
//   node benchmark.js PAGE_DIR
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fullM049, writeFolder, launch, engines } = require('./jobs');

const pageDir = path.resolve(process.argv[2]);
const runs = Number(process.env.RUNS || 21);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(engine, work, job) {
  const browser = await launch(engine);
  const ready = [];
  const packing = [];
  try {
    for (let k = 0; k < runs; k++) {
      const page = await browser.newPage();
      const started = Date.now();
      await page.goto('file://' + path.join(pageDir, 'index.html'));
      await page.waitForSelector('body[data-ready="true"]');
      ready.push(Date.now() - started);
      const input = await page.$('#pack-files');
      await input.uploadFile(...Object.keys(job).map((name) => path.join(work, name)));
      await page.waitForSelector('#pack-job:not([hidden])');
      packing.push(
        await page.evaluate(() => {
          const start = performance.now();
          document.getElementById('pack-button').click();
          return performance.now() - start;
        })
      );
      await page.close();
    }
  } finally {
    await browser.close();
  }
  console.log(`${engine}: page ready after opening:  ${median(ready)} ms (median of ${runs})`);
  console.log(`${engine}: pack, full M049 job:       ${median(packing).toFixed(1)} ms (median of ${runs})`);
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rompack-bench-'));
  const job = fullM049();
  writeFolder(work, job);
  try {
    for (const engine of engines) {
      await measure(engine, work, job);
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  const script = fs.readFileSync(path.join(pageDir, 'rompack-wasm.js'), 'utf8');
  const wasm = /rompackModule = '([A-Za-z0-9+/=]+)'/.exec(script);
  const page = ['index.html', 'style.css', 'app.js', 'rompack.js']
    .map((name) => fs.statSync(path.join(pageDir, name)).size)
    .reduce((a, b) => a + b, 0);
  console.log(`WebAssembly module:         ${(Buffer.from(wasm[1], 'base64').length / 1024).toFixed(1)} KiB`);
  console.log(`the page's four files:      ${(page / 1024).toFixed(1)} KiB`);
  console.log('the goals: ready within 1000 ms, packing under 100 ms, the module under 400 KiB');
})();
