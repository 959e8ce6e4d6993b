// What the browser test and the benchmark share: the jobs' files, and the
// browsers started headless.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

// Bytes that tell files and offsets apart: those of pattern_bytes in the
// C++ tests (tests/support/temp_dir.cpp), in the same 32-bit arithmetic,
// which Math.imul keeps exact where a plain product would lose bits.
function pattern(count, seed) {
  const bytes = Buffer.alloc(count);
  let state = (Math.imul(seed, 2654435761) + 1) >>> 0;
  for (let k = 0; k < count; k++) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[k] = (state >>> 16) & 0xff;
  }
  return bytes;
}

// The CRC-32s of pattern(300, 1) and pattern(20000, 2), the worked example's
// programs, which the C++ tests pin for pattern_bytes too.
const patternChecksums = { 1: 0x99ea1ff5, 2: 0xfe9badda };

const workedExample = {
  'list.txt': 'M048GAMES\nHELLO.COM\nBIG.BAS\n',
  'HELLO.COM': pattern(300, 1),
  'BIG.BAS': pattern(20000, 2),
};

function fullM049() {
  const files = { 'list.txt': 'M049FULL\n' };
  for (let k = 1; k <= 64; k++) {
    const name = `P${String(k).padStart(2, '0')}.BIN`;
    files[name] = pattern(7168 - (k % 7) * 128, k + 10);
    files['list.txt'] += name + '\n';
  }
  return files;
}

function writeFolder(folder, files, latin1) {
  fs.mkdirSync(folder, { recursive: true });
  for (const [name, bytes] of Object.entries(files)) {
    const data = typeof bytes === 'string' ? Buffer.from(bytes, latin1 ? 'latin1' : 'utf8') : bytes;
    fs.writeFileSync(path.join(folder, name), data);
  }
}

// The engines the page is tested in: Debian's Chromium, driven through the
// DevTools protocol, and Debian's Firefox ESR, through WebDriver BiDi; both
// by puppeteer-core. ENGINES=chromium (or firefox) takes one of them.
const engines = (process.env.ENGINES || 'chromium,firefox').split(',').filter((e) => e !== '');
for (const engine of engines) {
  if (engine !== 'chromium' && engine !== 'firefox') {
    throw new Error(`ENGINES: no engine named '${engine}' (chromium, firefox)`);
  }
}

// The engine `engine`, headless; downloads go to `downloads`. Chromium runs
// without its sandbox only as root, where it runs no other way.
function launch(engine = 'chromium', downloads = null) {
  if (engine === 'firefox') {
    // Firefox rounds performance.now() to hinder fingerprinting; the
    // figures that the test and the benchmark give need it exact.
    const exact = { 'privacy.reduceTimerPrecision': false };
    const prefs = downloads
      ? {
          ...exact,
          'browser.download.dir': downloads,
          'browser.download.folderList': 2,
          'browser.download.useDownloadDir': true,
          'browser.download.always_ask_before_handling_new_types': false,
          'browser.download.start_downloads_in_tmp_dir': false,
        }
      : exact;
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      extraPrefsFirefox: prefs,
    });
  }
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...(root ? ['--no-sandbox'] : []), '--disable-gpu'],
  });
}

// Opens the page at `url` in `page` and gives the time from the start of the
// navigation to the moment the page marks itself ready, by the page's own
// clock, so that the test driver's round trips are not counted.
async function openTimed(page, url) {
  await page.evaluateOnNewDocument(() => {
    new MutationObserver((changes, observer) => {
      if (document.body && document.body.dataset.ready === 'true') {
        window.readyAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-ready'] });
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 10000 });
  return page.evaluate(() => window.readyAt);
}

// The size in bytes of the WebAssembly module that the page in `pageDir`
// holds in base64 in rompack-wasm.js.
function moduleSize(pageDir) {
  const script = fs.readFileSync(path.join(pageDir, 'rompack-wasm.js'), 'utf8');
  return Buffer.from(/const base64 = '([A-Za-z0-9+/=]+)'/.exec(script)[1], 'base64').length;
}

module.exports = { pattern, patternChecksums, workedExample, fullM049, writeFolder, launch, engines, openTimed, moduleSize };
