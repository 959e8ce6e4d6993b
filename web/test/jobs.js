// What the browser test and the benchmark share: the jobs' files, and
// Debian's Chromium started headless.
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

// Chromium, headless; as root it runs only without its sandbox.
function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
}

module.exports = { pattern, patternChecksums, workedExample, fullM049, writeFolder, launch };
