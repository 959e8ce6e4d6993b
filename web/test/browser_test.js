// The web page in Debian's Chromium, headless, against the command-line
// programs: for each job the files go in through the page's own file inputs,
// and what the page shows and lets the user download must be, character for
// character and byte for byte, what rompack and romdir print and write for the
// same files in a folder.
//   node browser_test.js PAGE_DIR ROMPACK ROMDIR OUT_DIR
// Screenshots of the main views go to OUT_DIR; the last line counts the cases.
'use strict';

const assert = require('node:assert/strict');
const child_process = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { pattern, patternChecksums, workedExample, fullM049, writeFolder, launch } = require('./jobs');
const zlib = require('node:zlib');

const [pageDir, rompackPath, romdirPath, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const fileUrl = 'file://' + path.join(pageDir, 'index.html');
let pageUrl = fileUrl;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rompack-web-'));

// ---- jobs -------------------------------------------------------------------

function listOf(lines, extra = {}) {
  return { 'list.txt': lines.join('\n') + '\n', 'A.COM': pattern(100, 3), ...extra };
}

const packJobs = [
  { name: 'the worked example', files: workedExample },
  { name: 'a full M049 image', files: fullM049() },
  { name: 'output file missing', files: listOf(['', '  ']) },
  { name: 'no input files', files: listOf(['M048X']) },
  { name: 'a wrong mode', files: listOf(['m048X', 'A.COM']) },
  { name: 'too many entries', files: listOf(['M048X', ...Array.from({ length: 33 }, (_, k) => `F${k}.COM`)]) },
  { name: 'entries not unique', files: listOf(['M048X', 'A.COM', 'A.COM']) },
  { name: 'a stem too long', files: listOf(['M048X', 'LONGNAME1.COM']) },
  { name: 'an extension too long', files: listOf(['M048X', 'A.COMX']) },
  { name: 'a name outside ASCII', files: listOf(['M048X', 'J\u00f6rg.COM']) },
  { name: 'a file that is not there', files: listOf(['M048X', 'A.COM', 'NONE.COM']) },
  { name: 'files too large', files: listOf(['M048X', 'BIG.BIN'], { 'BIG.BIN': pattern(300000, 4) }) },
  { name: 'no room for the directory', files: listOf(['M048X', 'BIG.BIN'], { 'BIG.BIN': pattern(262044, 5) }) },
  { name: 'a list that is not UTF-8', files: listOf(['M048X', 'A.COM', 'B\xff.COM'].map(String)), latin1: true },
];

// ---- the command line ---------------------------------------------------------

function runCli(program, args, cwd) {
  const result = child_process.spawnSync(program, args, { cwd, encoding: 'utf8' });
  return { status: result.status, text: result.stdout + result.stderr };
}

// ---- the page -----------------------------------------------------------------

let browser;
let page;
const downloads = path.join(work, 'downloads');

let client;

async function openPage() {
  page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  client = await page.createCDPSession();
  fs.mkdirSync(downloads, { recursive: true });
  await client.send('Browser.setDownloadBehavior', {
    behavior: 'allow',
    downloadPath: downloads,
    eventsEnabled: true,
  });
  const started = Date.now();
  await page.goto(pageUrl);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 10000 });
  return Date.now() - started;
}

// Clicks a download link and gives the bytes of the file that Chromium saved.
async function downloadFrom(selector) {
  for (const name of fs.readdirSync(downloads)) {
    fs.rmSync(path.join(downloads, name));
  }
  const name = await page.$eval(selector, (link) => link.download);
  const done = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no download of ${name}`)), 10000);
    const progress = (event) => {
      if (event.state !== 'inProgress') {
        clearTimeout(timer);
        client.off('Browser.downloadProgress', progress);
        event.state === 'completed' ? resolve() : reject(new Error(`${name}: ${event.state}`));
      }
    };
    client.on('Browser.downloadProgress', progress);
  });
  await page.click(selector);
  await done;
  // Chromium refuses downloads that follow each other too closely.
  await new Promise((resolve) => setTimeout(resolve, 150));
  return { name, bytes: fs.readFileSync(path.join(downloads, name)) };
}

const text = (selector) => page.$eval(selector, (element) => element.textContent);
const shown = (selector) => page.$eval(selector, (element) => !element.closest('[hidden]'));

async function choose(selector, folder, names) {
  const input = await page.$(selector);
  await input.uploadFile(...names.map((name) => path.join(folder, name)));
}

// ---- the cases ----------------------------------------------------------------

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok - ${name}`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`not ok - ${name}\n  ${String(error.message).replace(/\n/g, '\n  ')}`);
  }
}

async function packCase(job, index) {
  const cli = path.join(work, `pack-${index}`, 'cli');
  const upload = path.join(work, `pack-${index}`, 'upload');
  writeFolder(cli, job.files, job.latin1);
  writeFolder(upload, job.files, job.latin1);
  const expected = runCli(rompackPath, ['list.txt'], cli);

  await openPage();
  await choose('#pack-files', upload, Object.keys(job.files));
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', 'list.txt');
  const took = await page.evaluate(() => {
    const start = performance.now();
    document.getElementById('pack-button').click();
    return performance.now() - start;
  });
  assert.equal(await text('#pack-output'), expected.text, 'what rompack says');
  const image = fs.readdirSync(cli).find((name) => name.endsWith('.ROM'));
  assert.equal(await shown('#download-image'), expected.status === 0, 'an image is offered');
  if (expected.status === 0) {
    const downloaded = await downloadFrom('#download-image');
    assert.equal(downloaded.name, image);
    assert.ok(downloaded.bytes.equals(fs.readFileSync(path.join(cli, image))), 'the image, byte for byte');
    const listing = runCli(romdirPath, [image], cli);
    assert.equal(await text('#pack-listing'), listing.text, 'the listing');
    const list = await downloadFrom('#download-list');
    assert.ok(list.bytes.equals(fs.readFileSync(path.join(cli, 'list.txt'))), 'the list file');
    const cells = await page.$$eval('#pack-bar span', (spans) => spans.map((s) => s.className));
    assert.equal(cells.length, job.files['list.txt'].startsWith('M049') ? 128 : 64);
    assert.equal(cells.filter((c) => c === 'free').length, Number(/There are (\d+)\//.exec(expected.text)[1]));
  }
  return took;
}

// A folder chosen whole: its paths start with its name, as on the command
// line from the folder above it.
async function folderCase() {
  const above = path.join(work, 'folder');
  const folder = path.join(above, 'games');
  writeFolder(folder, {
    'list.txt': 'M048GAMES\nHELLO.COM\nsub/BIG.BAS\n',
    'HELLO.COM': pattern(300, 1),
    'notes.txt': 'not the list\n',
  });
  writeFolder(path.join(folder, 'sub'), { 'BIG.BAS': pattern(20000, 2) });
  await openPage();
  await (await page.$('#pack-folder')).uploadFile(folder);
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', 'games/list.txt');
  await page.click('#pack-button');
  const upload = fs.mkdtempSync(path.join(work, 'cli-'));
  fs.cpSync(folder, path.join(upload, 'games'), { recursive: true });
  const expected = runCli(rompackPath, ['games/list.txt'], upload);
  assert.equal(expected.status, 0, expected.text);
  assert.equal(await text('#pack-output'), expected.text);
  const image = await downloadFrom('#download-image');
  assert.ok(image.bytes.equals(fs.readFileSync(path.join(upload, 'M048GAMES.ROM'))));
}

// Files dropped on the page, as a file manager drops them.
async function dropCase() {
  await openPage();
  await page.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const [name, bytes] of files) {
      transfer.items.add(new File([new Uint8Array(bytes)], name));
    }
    const zone = document.getElementById('pack-drop');
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Object.entries(workedExample).map(([name, bytes]) => [name, [...Buffer.from(bytes)]]));
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', 'list.txt');
  await page.click('#pack-button');
  const folder = path.join(work, 'dropped');
  writeFolder(folder, workedExample);
  assert.equal(await text('#pack-output'), runCli(rompackPath, ['list.txt'], folder).text);
  const image = await downloadFrom('#download-image');
  assert.ok(image.bytes.equals(fs.readFileSync(path.join(folder, 'M048GAMES.ROM'))));
}

// The page's folder on a static web server on this machine's loopback.
function serve() {
  const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript' };
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
    const file = path.join(pageDir, name);
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Every control can be reached by name, as a screen reader names it.
async function namedControlsCase() {
  await openPage();
  await choose('#pack-files', path.join(work, 'pack-0', 'upload'), Object.keys(workedExample));
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', '(write a new list)');
  const tree = await page.accessibility.snapshot({ interestingOnly: true });
  const unnamed = [];
  const controls = new Set(['button', 'textbox', 'combobox', 'link', 'checkbox']);
  const walk = (node) => {
    if (controls.has(node.role) && !(node.name || '').trim()) {
      unnamed.push(node.role);
    }
    (node.children || []).forEach(walk);
  };
  walk(tree);
  assert.deepEqual(unnamed, [], 'controls without a name');
  // The keyboard reaches the inputs in the order they stand.
  const order = [];
  for (let k = 0; k < 6; k++) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
  }
  assert.deepEqual(order.slice(0, 3), ['pack-folder-button', 'pack-files-button', 'list-choice'], 'the focus order');
}

async function writtenListCase() {
  // Files alone: the page writes the list, checking each line as it is typed.
  const folder = path.join(work, 'written');
  writeFolder(folder, { 'HELLO.COM': pattern(300, 1), 'BIG.BAS': pattern(20000, 2) });
  await openPage();
  await choose('#pack-files', folder, ['HELLO.COM', 'BIG.BAS']);
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', '(write a new list)');
  await page.select('#mode', 'M049');
  await page.$eval('#image-name', (input) => (input.value = ''));
  await page.type('#image-name', 'TOOLONG');
  const entry = '#entries li:first-child input';
  await page.$eval(entry, (input) => (input.value = ''));
  await page.type(entry, 'TOOLONGNAME.COM');
  const message = await text('#entries li:first-child .check');
  fs.writeFileSync(path.join(folder, 'bad.txt'), 'M049TOOLONG\nTOOLONGNAME.COM\n');
  assert.equal(message + '\n', runCli(rompackPath, ['bad.txt'], folder).text, 'the line check');
  assert.equal(await text('#image-name-check'), '', 'a good first line');
  await page.$eval(entry, (input) => (input.value = ''));
  await page.type(entry, 'HELLO.COM');
  assert.equal(await text('#entries li:first-child .check'), '');
  await page.screenshot({ path: path.join(outDir, 'web-write-list.png'), fullPage: true });
  await page.click('#pack-button');
  fs.writeFileSync(path.join(folder, 'list.txt'), 'M049TOOLONG\nHELLO.COM\nBIG.BAS\n');
  const expected = runCli(rompackPath, ['list.txt'], folder);
  assert.equal(await text('#pack-output'), expected.text);
  const list = await downloadFrom('#download-list');
  assert.equal(list.bytes.toString(), 'M049TOOLONG\nHELLO.COM\nBIG.BAS\n', 'the list it wrote');
  const image = await downloadFrom('#download-image');
  assert.ok(image.bytes.equals(fs.readFileSync(path.join(folder, 'M049TOOLONG.ROM'))));
}

async function inspectCase(name, prepare) {
  const folder = path.join(work, 'inspect-' + name.replace(/\W+/g, '-'));
  const image = prepare(folder);
  await openPage();
  await choose('#inspect-file', folder, [image]);
  await page.waitForSelector('#inspect-result:not([hidden])');
  const cli = path.join(folder, 'cli');
  fs.mkdirSync(cli);
  fs.copyFileSync(path.join(folder, image), path.join(cli, image));
  const extracted = runCli(romdirPath, ['--extract', 'extracted', image], cli);
  assert.equal(await text('#inspect-output'), extracted.text, 'what romdir --extract says');
  const written = fs.existsSync(path.join(cli, 'extracted')) ? fs.readdirSync(path.join(cli, 'extracted')).sort() : [];
  const links = await page.$$eval('#inspect-downloads a', (as) => as.map((a) => a.download));
  assert.deepEqual([...links].sort(), written, 'the files offered');
  for (let k = 0; k < links.length; k++) {
    const file = await downloadFrom(`#inspect-downloads li:nth-child(${k + 1}) a`);
    const want = fs.readFileSync(path.join(cli, 'extracted', file.name));
    assert.ok(file.bytes.equals(want), `${file.name}: ${file.bytes.length} bytes downloaded, ${want.length} extracted`);
  }
  const list = written.find((n) => n.endsWith('.list'));
  assert.equal(await shown('#rebuild-list'), list !== undefined);
  if (list) {
    assert.equal(await text('#rebuild-list'), fs.readFileSync(path.join(cli, 'extracted', list), 'utf8'));
  }
}

function packedImage(folder, files) {
  writeFolder(folder, files);
  const ran = runCli(rompackPath, ['list.txt'], folder);
  assert.equal(ran.status, 0, ran.text);
  return fs.readdirSync(folder).find((name) => name.endsWith('.ROM'));
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  browser = await launch();
  const figures = [];
  try {
    await check("the jobs' bytes are those of the C++ tests' pattern_bytes", async () => {
      assert.equal(zlib.crc32(pattern(300, 1)), patternChecksums[1]);
      assert.equal(zlib.crc32(pattern(20000, 2)), patternChecksums[2]);
    });
    let loadTimes = [];
    for (let k = 0; k < packJobs.length; k++) {
      await check(`pack: ${packJobs[k].name}`, async () => {
        const took = await packCase(packJobs[k], k);
        if (k === 0) {
          await page.screenshot({ path: path.join(outDir, 'web-pack.png'), fullPage: true });
        }
        if (k === 1) {
          figures.push(`packing the full M049 job in the page took ${took.toFixed(1)} ms`);
        }
      });
    }
    await check('pack: a folder with a folder in it', folderCase);
    await check('pack: files dropped on the page', dropCase);
    await check('pack: the page writes the list', writtenListCase);
    await check('the page names every control, and the keyboard reaches them', namedControlsCase);
    const server = await serve();
    pageUrl = `http://127.0.0.1:${server.address().port}/index.html`;
    await check('pack from a static web server: the worked example', () => packCase(packJobs[0], 100));
    pageUrl = fileUrl;
    server.close();
    await check('inspect: the worked example', async () => {
      await inspectCase('worked', (folder) => packedImage(folder, workedExample));
      await page.screenshot({ path: path.join(outDir, 'web-inspect.png'), fullPage: true });
    });
    await check('inspect: a damaged image', () =>
      inspectCase('damaged', (folder) => {
        const image = packedImage(folder, fullM049());
        const bytes = fs.readFileSync(path.join(folder, image));
        bytes[524288 - 1024 + 16 * 3 + 13] ^= 0x40; // entry 4 starts elsewhere
        bytes[100] ^= 0xff;
        bytes.fill(0x77, 524288 - 1024 + 16 * 64 - 40, 524288 - 1024 + 16 * 64 - 30);
        fs.writeFileSync(path.join(folder, image), bytes);
        return image;
      })
    );
    await check('inspect: a file that is no image', () =>
      inspectCase('short', (folder) => {
        writeFolder(folder, { 'M048NOT.ROM': pattern(1000, 9) });
        return 'M048NOT.ROM';
      })
    );
    for (let k = 0; k < 5; k++) {
      loadTimes.push(await openPage());
    }
    loadTimes.sort((a, b) => a - b);
    figures.push(`the page is ready ${loadTimes[2]} ms after it is opened (median of 5)`);
    const script = fs.readFileSync(path.join(pageDir, 'rompack.js'), 'utf8');
    const wasm = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(script);
    if (wasm) {
      figures.push(`the WebAssembly module is ${Buffer.from(wasm[1], 'base64').length} bytes`);
    }
  } finally {
    await browser.close();
    if (!process.env.KEEP_WORK) {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  for (const figure of figures) {
    console.log('# ' + figure);
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})().catch((error) => {
  console.log(String(error.stack || error));
  process.exit(1);
});
