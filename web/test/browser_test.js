// The web page in two engines, Debian's Chromium and Debian's Firefox ESR,
// headless, against the command-line programs: for each job the files go in
// through the page's own file inputs, and what the page shows and lets the
// user download must be, character for character and byte for byte, what
// rompack and romdir print and write for the same files in a folder. Each
// state the test reaches is audited with axe-core for WCAG 2.1 A and AA.
//   node browser_test.js PAGE_DIR ROMPACK ROMDIR OUT_DIR
// Screenshots of the main views of each engine go to OUT_DIR; the last line
// counts the cases. What one engine cannot do is named as "not in ENGINE"
// with the reason, and counted, never left out silently.
'use strict';

const assert = require('node:assert/strict');
const child_process = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const zlib = require('node:zlib');
const { pattern, patternChecksums, workedExample, fullM049, writeFolder, launch, engines, openTimed, moduleSize } = require('./jobs');

const [pageDir, rompackPath, romdirPath, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const fileUrl = 'file://' + path.join(pageDir, 'index.html');
let pageUrl = fileUrl;
// Whether the pages opened stand for an engine without Uint8Array.fromBase64.
let withoutFromBase64 = false;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rompack-web-'));
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// ---- jobs -------------------------------------------------------------------

function listOf(lines, extra = {}) {
  return { 'list.txt': lines.join('\n') + '\n', 'A.COM': pattern(100, 3), ...extra };
}

const packJobs = [
  { name: 'the worked example', files: workedExample },
  { name: 'a full M049 image', files: fullM049() },
  // A file is a list when its first line names a mode, and only then: these
  // are not offered, and the editor opens for a new one.
  { name: 'output file missing', files: listOf(['', '  ']), notAList: true },
  { name: 'no input files', files: listOf(['M048X']) },
  { name: 'a wrong mode', files: listOf(['m048X', 'A.COM']), notAList: true },
  { name: 'too many entries', files: listOf(['M048X', ...Array.from({ length: 33 }, (_, k) => `F${k}.COM`)]) },
  { name: 'entries not unique', files: listOf(['M048X', 'A.COM', 'A.COM']) },
  { name: 'a stem too long', files: listOf(['M048X', 'LONGNAME1.COM']) },
  { name: 'an extension too long', files: listOf(['M048X', 'A.COMX']) },
  { name: 'a name outside ASCII', files: listOf(['M048X', 'J\u00f6rg.COM']) },
  { name: 'a file that is not there', files: listOf(['M048X', 'A.COM', 'NONE.COM']) },
  { name: 'files too large', files: listOf(['M048X', 'BIG.BIN'], { 'BIG.BIN': pattern(300000, 4) }) },
  { name: 'no room for the directory', files: listOf(['M048X', 'BIG.BIN'], { 'BIG.BIN': pattern(262044, 5) }) },
  { name: 'a list that is not UTF-8', files: listOf(['M048X', 'A.COM', 'B\xff.COM'].map(String)), latin1: true, notAList: true },
  // ".." goes back only from a folder that is there, as on a disk.
  { name: '.. after a folder that is not there', files: listOf(['M048X', 'nosuch/../A.COM']) },
  { name: '.. after a file', files: listOf(['M048X', 'A.COM/../A.COM']) },
  { name: 'an image beyond a folder that is not there', files: listOf(['nosuch/../M048OUT', 'A.COM']) },
  // A list whose name says nothing of lists is offered, first as it names a mode.
  { name: 'a list named LIST', files: { LIST: 'M048X\nA.COM\n', 'A.COM': pattern(100, 3), 'notes.txt': 'words\n' }, list: 'LIST' },
];

// ---- the command line ---------------------------------------------------------

function runCli(program, args, cwd) {
  const result = child_process.spawnSync(program, args, { cwd, encoding: 'utf8' });
  return { status: result.status, text: result.stdout + result.stderr };
}

function runCliBytes(program, args, cwd) {
  return child_process.spawnSync(program, args, { cwd }).stdout;
}

// ---- the page -----------------------------------------------------------------

let engine;
let browser;
let page;
let downloads;
let client;

async function openPage(width = 1100) {
  if (page) {
    await page.close();
  }
  page = await browser.newPage();
  await page.setViewport({ width, height: 900 });
  if (engine === 'chromium') {
    client = await page.createCDPSession();
    await client.send('Browser.setDownloadBehavior', {
      behavior: 'allow',
      downloadPath: downloads,
      eventsEnabled: true,
    });
  }
  if (withoutFromBase64) {
    await page.evaluateOnNewDocument(() => {
      delete Uint8Array.fromBase64;
    });
  }
  return openTimed(page, pageUrl);
}

// Clicks a download link and gives the bytes of the file that the browser
// saved, by its own download path: in Chromium as the DevTools protocol
// reports it, in Firefox as the file appears in the download folder.
async function downloadFrom(selector) {
  for (const name of fs.readdirSync(downloads)) {
    fs.rmSync(path.join(downloads, name), { recursive: true });
  }
  const name = await page.$eval(selector, (link) => link.download);
  if (engine === 'chromium') {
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
  await page.click(selector);
  const deadline = Date.now() + 10000;
  for (;;) {
    const saved = fs.readdirSync(downloads).filter((file) => !file.endsWith('.part'));
    if (saved.length > 0 && !fs.readdirSync(downloads).some((file) => file.endsWith('.part'))) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { name: saved[0], bytes: fs.readFileSync(path.join(downloads, saved[0])) };
    }
    if (Date.now() > deadline) {
      throw new Error(`no download of ${name}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const text = (selector) => page.$eval(selector, (element) => element.textContent);
const shown = (selector) => page.$eval(selector, (element) => !element.closest('[hidden]'));
const attribute = (selector, name) => page.$eval(selector, (element, n) => element.getAttribute(n), name);

async function choose(selector, folder, names) {
  const input = await page.$(selector);
  await input.uploadFile(...names.map((name) => path.join(folder, name)));
}

// Runs axe-core on the page as it is: no violation of WCAG 2.1 A or AA.
const audited = [];
async function audit(state) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  audited.push(state);
  assert.deepEqual(violations, [], `axe finds, ${state}`);
}

// ---- the cases ----------------------------------------------------------------

// What a case throws when the engine, not the page, cannot do a step.
class CannotDo extends Error {}

const results = [];
// Lines said once at the end: what a case did in place of a step.
const notes = [];
// ONLY=text in the environment runs only the checks whose names hold it,
// for a developer at work on one of them.
async function check(name, body) {
  const label = `[${engine}] ${name}`;
  if (process.env.ONLY && !name.includes(process.env.ONLY)) {
    return;
  }
  try {
    await body();
    results.push({ name: label, ok: true });
    console.log(`ok - ${label}`);
  } catch (error) {
    if (error instanceof CannotDo) {
      results.push({ name: label, ok: true, not: error.message });
      console.log(`not in ${engine} - ${name}: ${error.message}`);
      return;
    }
    results.push({ name: label, ok: false });
    console.log(`not ok - ${label}\n  ${String(error.message).replace(/\n/g, '\n  ')}`);
  }
}

async function packCase(job, index) {
  const cli = path.join(work, engine, `pack-${index}`, 'cli');
  const upload = path.join(work, engine, `pack-${index}`, 'upload');
  writeFolder(cli, job.files, job.latin1);
  writeFolder(upload, job.files, job.latin1);
  const list = job.list || 'list.txt';
  const expected = runCli(rompackPath, [list], cli);

  await openPage();
  await choose('#pack-files', upload, Object.keys(job.files));
  await page.waitForSelector('#pack-job:not([hidden])');
  const offered = await page.$$eval('#list-choice option', (options) => options.map((o) => o.value));
  if (job.notAList) {
    // rompack refuses it at its first line; to the page it is no list.
    assert.notEqual(expected.status, 0);
    assert.deepEqual(offered, ['(write a new list)'], 'only a new list is offered');
    assert.equal(await shown('#list-editor'), true, 'the editor is open');
    return 0;
  }
  await page.select('#list-choice', list);
  assert.equal(await page.$eval('#list-choice', (select) => select.value), list, 'the list is offered');
  const took = await page.evaluate(() => {
    const start = performance.now();
    document.getElementById('pack-button').click();
    return performance.now() - start;
  });
  assert.equal(await text('#pack-output'), expected.text, 'what rompack says');
  // Said as a status, or as an alert with a word for it.
  const firstLine = expected.text.split('\n')[0];
  if (expected.status === 0) {
    assert.equal(await text('#pack-status'), firstLine);
    assert.equal(await text('#pack-alert'), '');
    // Read out, and on the screen once: in the output, not in the status too.
    assert.ok(await page.$eval('#pack-status', (p) => p.getBoundingClientRect().height <= 1), 'the status is not shown twice');
  } else {
    assert.equal(await text('#pack-alert'), 'Failed: ' + firstLine);
    assert.match(await text('#pack-output-heading'), /it failed/);
  }
  const image = fs.readdirSync(cli).find((name) => name.endsWith('.ROM'));
  assert.equal(await shown('#download-image'), expected.status === 0, 'an image is offered');
  if (expected.status === 0) {
    const downloaded = await downloadFrom('#download-image');
    assert.equal(downloaded.name, image);
    assert.ok(downloaded.bytes.equals(fs.readFileSync(path.join(cli, image))), 'the image, byte for byte');
    const listing = runCli(romdirPath, [image], cli);
    assert.equal(await text('#pack-listing'), listing.text, 'the listing');
    const listFile = await downloadFrom('#download-list');
    assert.ok(listFile.bytes.equals(fs.readFileSync(path.join(cli, list))), 'the list file');
    const cells = await page.$$eval('#pack-bar span', (spans) => spans.map((s) => s.className));
    assert.equal(cells.length, job.files[list].startsWith('M049') ? 128 : 64);
    assert.equal(cells.filter((c) => c === 'free').length, Number(/There are (\d+)\//.exec(expected.text)[1]));
  }
  return took;
}

// A folder chosen whole: its paths start with its name, as on the command
// line from the folder above it.
async function folderCase() {
  const above = path.join(work, engine, 'folder');
  const folder = path.join(above, 'games');
  writeFolder(folder, {
    'list.txt': 'M048GAMES\nHELLO.COM\nsub/BIG.BAS\n',
    'HELLO.COM': pattern(300, 1),
    'notes.txt': 'not the list\n',
  });
  writeFolder(path.join(folder, 'sub'), { 'BIG.BAS': pattern(20000, 2) });
  await openPage();
  try {
    await (await page.$('#pack-folder')).uploadFile(folder);
  } catch (error) {
    // Firefox's WebDriver BiDi gives a folder chooser no folder (it says
    // "unsupported operation ... Is directory"); when it learns to, this
    // case runs there too.
    if (/unsupported operation/.test(error.message)) {
      throw new CannotDo('its WebDriver BiDi input.setFiles refuses a folder ("unsupported operation")');
    }
    throw error;
  }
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
  assert.equal(await text('#pack-chosen'), '3 files chosen.', 'the files chosen, announced');
  // Said beside the chooser, and the job below it stands clear of its border.
  const apart = await page.evaluate(
    () => document.getElementById('pack-job').getBoundingClientRect().top - document.getElementById('pack-drop').getBoundingClientRect().bottom
  );
  assert.ok(apart >= 8, `the job ${apart} px below the drop zone`);
  await page.select('#list-choice', 'list.txt');
  await page.click('#pack-button');
  const folder = path.join(work, engine, 'dropped');
  writeFolder(folder, workedExample);
  assert.equal(await text('#pack-output'), runCli(rompackPath, ['list.txt'], folder).text);
  const image = await downloadFrom('#download-image');
  assert.ok(image.bytes.equals(fs.readFileSync(path.join(folder, 'M048GAMES.ROM'))));
}

// A drop whose entries cannot be read, as Chromium's EncodingError: the
// page says so, in the page.
async function failedDropCase() {
  await openPage();
  await page.evaluate(() => {
    const event = new Event('drop', { bubbles: true, cancelable: true });
    const failing = {
      isFile: true,
      file: (ok, fail) => fail(new DOMException('A URI supplied to the API was malformed', 'EncodingError')),
    };
    Object.defineProperty(event, 'dataTransfer', {
      value: { items: [{ kind: 'file', webkitGetAsEntry: () => failing, getAsFile: () => null }] },
    });
    document.getElementById('pack-drop').dispatchEvent(event);
  });
  await page.waitForFunction(() => document.getElementById('pack-alert').textContent !== '');
  assert.equal(
    await text('#pack-alert'),
    'Failed: the dropped files could not be read (EncodingError: A URI supplied to the API was malformed)'
  );
  assert.equal(await text('#page-alert'), '', 'no failure of the page itself');
  await audit('a drop that could not be read');
}

// A file larger than any run reads goes in by its size alone, at once: a
// program of 20 MB is refused by rompack's message, an image of 20 MB by
// romdir's, each as the programs say it of the same files.
async function largeFileCase() {
  const folder = path.join(work, engine, 'large');
  writeFolder(folder, {
    'list.txt': 'M048LARGE\nA.COM\nHUGE.BIN\nMID.BIN\n',
    'A.COM': pattern(300, 1),
    'MID.BIN': pattern(1000000, 2),
    // A list larger than an image, its first kept line after a blank one.
    'BIG.TXT': '\n \nM048BIG\nA.COM\n' + ' \n'.repeat(400000),
  });
  fs.writeFileSync(path.join(folder, 'HUGE.BIN'), Buffer.alloc(20e6, 1));
  await openPage();
  // Which files the page reads whole, by their streams.
  await page.evaluate(() => {
    window.streamed = [];
    const stream = File.prototype.stream;
    File.prototype.stream = function () {
      window.streamed.push(this.name);
      return stream.call(this);
    };
  });
  await choose('#pack-files', folder, ['list.txt', 'A.COM', 'HUGE.BIN', 'MID.BIN', 'BIG.TXT']);
  await page.waitForSelector('#pack-job:not([hidden])');
  assert.deepEqual(
    (await page.evaluate(() => window.streamed)).sort(),
    ['A.COM', 'BIG.TXT', 'list.txt'],
    'a program larger than an image is not read, a list larger than one is'
  );
  const lists = await page.$$eval('#list-choice option', (options) => options.map((o) => o.value));
  assert.deepEqual(lists, ['list.txt', 'BIG.TXT', '(write a new list)']);
  await page.select('#list-choice', 'list.txt');
  await page.click('#pack-button');
  const packed = runCli(rompackPath, ['list.txt'], folder);
  assert.equal(packed.status, 1);
  assert.equal(await text('#pack-output'), packed.text, 'what rompack says of a program of 20 MB');
  fs.copyFileSync(path.join(folder, 'HUGE.BIN'), path.join(folder, 'HUGE.ROM'));
  await choose('#inspect-file', folder, ['HUGE.ROM']);
  await page.waitForSelector('#inspect-result:not([hidden])');
  const listed = runCli(romdirPath, ['--extract', 'extracted', 'HUGE.ROM'], folder);
  assert.equal(await text('#inspect-output'), listed.text, 'what romdir says of a file of 20 MB');
}

// Files whose reading takes a while show how far it has come and can be
// cancelled; a file that cannot be read is said by its name and the
// engine's reason. Dropped files stand in for both: one whose stream never
// ends, one whose stream fails.
async function readingCase() {
  await openPage();
  const drop = (behaviour) =>
    page.evaluate((how) => {
      const stream =
        how === 'endless'
          ? () => new ReadableStream({ pull: () => new Promise(() => {}) })
          : () =>
              new ReadableStream({
                pull: (controller) => controller.error(new DOMException('The file could not be read', 'NotReadableError')),
              });
      const file = { name: 'SLOW.BIN', size: 500000, stream };
      const event = new Event('drop', { bubbles: true, cancelable: true });
      const entry = { isFile: true, file: (ok) => ok(file) };
      Object.defineProperty(event, 'dataTransfer', {
        value: { items: [{ kind: 'file', webkitGetAsEntry: () => entry, getAsFile: () => null }] },
      });
      document.getElementById('pack-drop').dispatchEvent(event);
    }, behaviour);
  await drop('endless');
  await page.waitForSelector('#pack-reading:not([hidden])');
  assert.equal(await text('#pack-reading .reading-words'), 'Reading SLOW.BIN: 0.0 of 0.5 MB');
  await page.click('#pack-reading button');
  await page.waitForSelector('#pack-reading', { hidden: true });
  assert.equal(await text('#pack-status'), 'Reading the files was cancelled.');
  assert.equal(await shown('#pack-job'), false, 'nothing chosen');
  await drop('failing');
  await page.waitForFunction(() => document.getElementById('pack-alert').textContent !== '');
  assert.equal(await text('#pack-alert'), 'Failed: SLOW.BIN could not be read (NotReadableError: The file could not be read)');
  assert.equal(await text('#page-alert'), '', 'no failure of the page itself');
  await audit('a file that could not be read');
}

// The page's structure: live regions there from the start, the page's own
// buttons, every control named (Chromium's accessibility tree; axe in both).
async function startCase() {
  await openPage();
  // What the page says as it opens is for its user, no figure for developers.
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  assert.equal(await text('#loading'), 'Ready.');
  for (const region of ['#pack-status', '#pack-alert', '#inspect-status', '#inspect-alert']) {
    assert.ok(await shown(region), `${region} is there from the start`);
  }
  assert.equal(await attribute('#pack-status', 'role'), 'status');
  assert.equal(await attribute('#pack-alert', 'role'), 'alert');
  assert.equal(await text('#pack-folder-button'), 'Choose a folder');
  assert.equal(await text('#pack-files-button'), 'Choose files');
  assert.equal(await text('#inspect-file-button'), 'Choose an image');
  await audit('the page as it opens');
}

// Every control can be reached by name, as a screen reader names it, and by
// the keyboard in the order they stand.
async function namedControlsCase() {
  await openPage();
  await choose('#pack-files', path.join(work, engine, 'pack-0', 'upload'), Object.keys(workedExample));
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', '(write a new list)');
  // The engine's own accessibility tree where Puppeteer can read it (over
  // CDP only); axe checks the names from the DOM in every engine.
  let tree = null;
  try {
    tree = await page.accessibility.snapshot({ interestingOnly: true });
  } catch (error) {
    if (error.name !== 'UnsupportedOperation') {
      throw error;
    }
    notes.push(`[${engine}] controls named as axe checks them; the engine's own accessibility tree needs CDP`);
  }
  if (tree) {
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
  }
  await page.focus('body');
  const order = [];
  for (let k = 0; k < 6; k++) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
  }
  assert.deepEqual(
    order.slice(0, 4),
    ['pack-folder-button', 'pack-files-button', 'skip-to-pack', 'list-choice'],
    'the focus order'
  );
  await audit('the list editor open');
}

// The editor's checks are done: they wait for the input to settle.
const settled = () => page.waitForSelector('#list-editor[data-settled="true"]');

async function writtenListCase() {
  // Files alone: the page writes the list, checking each line as it is typed.
  const folder = path.join(work, engine, 'written');
  writeFolder(folder, { 'HELLO.COM': pattern(300, 1), 'BIG.BAS': pattern(20000, 2) });
  await openPage();
  await choose('#pack-files', folder, ['HELLO.COM', 'BIG.BAS']);
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', '(write a new list)');
  await page.select('#mode', 'M049');
  await page.$eval('#image-name', (input) => (input.value = ''));
  await page.type('#image-name', 'TOOLONG');
  // The rows come in name order.
  assert.deepEqual(await page.$$eval('#entries input', (inputs) => inputs.map((i) => i.value)), ['BIG.BAS', 'HELLO.COM']);
  const entry = '#entries li:first-child input';
  await page.$eval(entry, (input) => (input.value = ''));
  await page.type(entry, 'TOOLONGNAME.COM');
  await settled();
  const message = await text('#entries li:first-child .check');
  fs.writeFileSync(path.join(folder, 'bad.txt'), 'M049TOOLONG\nTOOLONGNAME.COM\n');
  assert.equal(message + '\n', runCli(rompackPath, ['bad.txt'], folder).text, 'the line check');
  assert.equal(await text('#image-name-check'), '', 'a good first line');
  // The buttons of a row are named for the row as it now reads.
  assert.equal(await attribute('#entries li:first-child button', 'aria-label'), 'Up: TOOLONGNAME.COM');
  // Each keystroke rewrites only the messages that change.
  await page.evaluate(() => {
    window.rewrites = 0;
    new MutationObserver((changes) => (window.rewrites += changes.length)).observe(
      document.querySelector('#entries li:nth-child(2) .check'),
      { childList: true, characterData: true, subtree: true }
    );
  });
  await page.$eval(entry, (input) => (input.value = ''));
  await page.type(entry, 'BIG.BAS');
  await settled();
  assert.equal(await text('#entries li:first-child .check'), '');
  assert.equal(await page.evaluate(() => window.rewrites), 0, 'the other row was left alone');
  assert.equal(await attribute('#entries li:first-child button', 'aria-label'), 'Up: BIG.BAS');
  await page.screenshot({ path: path.join(outDir, `web-write-list-${engine}.png`), fullPage: true });
  await audit('the list editor, typed in');
  await page.click('#pack-button');
  fs.writeFileSync(path.join(folder, 'list.txt'), 'M049TOOLONG\nBIG.BAS\nHELLO.COM\n');
  const expected = runCli(rompackPath, ['list.txt'], folder);
  assert.equal(await text('#pack-output'), expected.text);
  const list = await downloadFrom('#download-list');
  assert.equal(list.name, 'list.txt', 'the list under the name the editor showed');
  assert.equal(list.bytes.toString(), 'M049TOOLONG\nBIG.BAS\nHELLO.COM\n', 'the list it wrote');
  const image = await downloadFrom('#download-image');
  assert.ok(image.bytes.equals(fs.readFileSync(path.join(folder, 'M049TOOLONG.ROM'))));
  await audit('a packed image with its bar');
}

// The editor's rows by keyboard: focus stays where the user goes on from.
async function editorRowsCase() {
  const folder = path.join(work, engine, 'rows');
  writeFolder(folder, { 'A.COM': 'a', 'B.COM': 'b', 'C.COM': 'c' });
  await openPage();
  await choose('#pack-files', folder, ['A.COM', 'B.COM', 'C.COM']);
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', '(write a new list)');
  const values = () => page.$$eval('#entries input', (inputs) => inputs.map((i) => i.value));
  const focused = () =>
    page.evaluate(() => {
      const element = document.activeElement;
      return element.getAttribute('aria-label') || element.id || element.tagName;
    });
  await page.click('#entries li:nth-child(2) button:nth-of-type(2)'); // Down on B.COM
  assert.deepEqual(await values(), ['A.COM', 'C.COM', 'B.COM']);
  assert.equal(await focused(), 'Down: B.COM', 'Down keeps the focus on itself');
  await page.click('#entries li:nth-child(3) button:nth-of-type(1)'); // Up on B.COM
  assert.deepEqual(await values(), ['A.COM', 'B.COM', 'C.COM']);
  assert.equal(await focused(), 'Up: B.COM', 'Up keeps the focus on itself');
  await page.click('#entries li:nth-child(2) button:nth-of-type(3)'); // Remove B.COM
  assert.deepEqual(await values(), ['A.COM', 'C.COM']);
  assert.equal(await page.evaluate(() => document.activeElement.value), 'C.COM', 'Remove gives the focus to the next row');
  await page.click('#add-entry');
  assert.deepEqual(await values(), ['A.COM', 'C.COM', '']);
  assert.equal(await page.evaluate(() => document.activeElement.value), '', 'Add gives the focus to the new row');
  assert.equal(await text('#entries li:nth-child(3) .check'), '', 'a blank line is the core\'s: no message');
}

// A result belongs to the list it was made from: another list, or a change
// in the editor, takes it away with its downloads.
async function staleResultCase() {
  const folder = path.join(work, engine, 'stale');
  writeFolder(folder, { ...workedExample, 'other.txt': 'M048OTHER\nHELLO.COM\n' });
  await openPage();
  await choose('#pack-files', folder, [...Object.keys(workedExample), 'other.txt']);
  await page.waitForSelector('#pack-job:not([hidden])');
  const gone = async (why) => {
    assert.equal(await shown('#pack-result'), false, `the result is gone after ${why}`);
    assert.equal(await text('#pack-status'), '', `nothing said of it after ${why}`);
    assert.equal(await attribute('#download-image', 'href'), null, `no download of it after ${why}`);
  };
  const packed = async () => {
    await page.click('#pack-button');
    assert.equal(await shown('#pack-result'), true);
  };
  await page.select('#list-choice', 'list.txt');
  await packed();
  await page.select('#list-choice', 'other.txt');
  await gone('another list was chosen');
  assert.equal(await text('#list-text'), 'M048OTHER\nHELLO.COM\n');
  await packed();
  await page.select('#list-choice', '(write a new list)');
  await gone('the editor was opened');
  await packed();
  await page.type('#entries li:first-child input', 'X');
  await gone('a line was typed');
  await packed();
  await page.click('#add-entry');
  await gone('a row was added');
}

// The editor starts from what the user would write: no list among the
// programs, the rows in name order, the mode that holds them all, and the
// new list's name shown, editable, and never that of a chosen file.
async function editorStartCase() {
  const folder = path.join(work, engine, 'editor-start');
  const programs = Object.fromEntries(Array.from({ length: 33 }, (_, k) => [`P${String(33 - k).padStart(2, '0')}.COM`, pattern(100 + k, k)]));
  writeFolder(folder, { ...programs, 'list.txt': 'M048OLD\nP01.COM\n' });
  await openPage();
  await choose('#pack-files', folder, ['list.txt', ...Object.keys(programs)]);
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', '(write a new list)');
  const rows = await page.$$eval('#entries input', (inputs) => inputs.map((i) => i.value));
  assert.deepEqual(rows, Object.keys(programs).sort(), 'the programs in name order, and no list among them');
  assert.equal(await page.$eval('#mode', (select) => select.value), 'M049', '33 programs take M049');
  assert.equal(await page.$eval('#list-name', (input) => input.value), 'list-1.txt', 'a name no chosen file has');
  // The name the user gives is the one used, and never a chosen file's.
  await page.$eval('#list-name', (input) => (input.value = ''));
  await page.type('#list-name', 'list.txt');
  await page.click('#pack-button');
  assert.equal(await text('#pack-alert'), 'Failed: list.txt is one of the chosen files: give the new list another name');
  assert.equal(await shown('#pack-result'), false);
  await page.$eval('#list-name', (input) => (input.value = ''));
  await page.type('#list-name', 'mine.txt');
  await page.click('#pack-button');
  assert.equal(await text('#pack-alert'), '');
  const list = await downloadFrom('#download-list');
  assert.equal(list.name, 'mine.txt');
  fs.writeFileSync(path.join(folder, 'mine.txt'), list.bytes);
  assert.equal(await text('#pack-output'), runCli(rompackPath, ['mine.txt'], folder).text);
  await audit('the editor of 33 programs, packed');
}

// Programs chosen without a list: text files that name no mode (an ASCII
// BASIC program, a README) are programs, not lists, and the editor opens.
async function noListCase() {
  const folder = path.join(work, engine, 'no-list');
  writeFolder(folder, { 'GAME.BAS': '10 PRINT "HI"\n20 GOTO 10\n', 'README.TXT': 'Two programs.\n', 'B.COM': pattern(500, 9) });
  await openPage();
  await choose('#pack-files', folder, ['GAME.BAS', 'README.TXT', 'B.COM']);
  await page.waitForSelector('#pack-job:not([hidden])');
  const offered = await page.$$eval('#list-choice option', (options) => options.map((o) => o.value));
  assert.deepEqual(offered, ['(write a new list)']);
  assert.equal(await shown('#list-editor'), true, 'the editor opens at once');
  const rows = await page.$$eval('#entries input', (inputs) => inputs.map((i) => i.value));
  assert.deepEqual(rows, ['B.COM', 'GAME.BAS', 'README.TXT']);
  await page.click('#pack-button');
  const list = await downloadFrom('#download-list');
  fs.writeFileSync(path.join(folder, list.name), list.bytes);
  const packed = runCli(rompackPath, [list.name], folder);
  assert.equal(packed.status, 0, packed.text);
  assert.equal(await text('#pack-output'), packed.text);
}

// A chosen list opens in the editor on demand: changed, packed and saved.
async function editChosenListCase() {
  const folder = path.join(work, engine, 'edit-list');
  writeFolder(folder, { ...workedExample, 'list.txt': 'M048GAMES\n\nHELLO.COM  \nBIG.BAS\n', 'NEW.COM': pattern(700, 4) });
  await openPage();
  await choose('#pack-files', folder, ['list.txt', 'HELLO.COM', 'BIG.BAS', 'NEW.COM']);
  await page.waitForSelector('#pack-job:not([hidden])');
  assert.equal(await page.$eval('#list-choice', (select) => select.value), 'list.txt');
  assert.equal(await shown('#list-editor'), false, 'the list is shown, not edited');
  await page.click('#edit-list');
  assert.equal(await page.$eval('#mode', (select) => select.value), 'M048');
  assert.equal(await page.$eval('#image-name', (input) => input.value), 'GAMES');
  assert.equal(await page.$eval('#list-name', (input) => input.value), 'list.txt');
  const rows = await page.$$eval('#entries input', (inputs) => inputs.map((i) => i.value));
  assert.deepEqual(rows, ['HELLO.COM  ', 'BIG.BAS'], 'each line the list reader keeps, as written');
  // HELLO.COM out, NEW.COM in, the image renamed.
  await page.click('#entries li:first-child button:nth-of-type(3)');
  await page.click('#add-entry');
  await page.keyboard.type('NEW.COM');
  await page.$eval('#image-name', (input) => (input.value = ''));
  await page.type('#image-name', 'NEWER');
  await page.click('#pack-button');
  const list = await downloadFrom('#download-list');
  assert.equal(list.name, 'list.txt');
  assert.equal(list.bytes.toString(), 'M048NEWER\nBIG.BAS\nNEW.COM\n', 'the list as edited, to save');
  fs.writeFileSync(path.join(folder, 'list.txt'), list.bytes);
  const packed = runCli(rompackPath, ['list.txt'], folder);
  assert.equal(packed.status, 0, packed.text);
  assert.equal(await text('#pack-output'), packed.text);
  const image = await downloadFrom('#download-image');
  assert.ok(image.bytes.equals(fs.readFileSync(path.join(folder, 'M048NEWER.ROM'))), 'the image of the edited list');
  await audit('a chosen list in the editor');
}

// The editor says each program's size and blocks and the blocks in all
// against the mode's, as romdir --plan does; starts in the mode that holds
// the programs by their sizes; flags a program that was not chosen and an
// image name that cannot be one, each once the input settles; and says
// when a row moves or goes.
async function editorTotalsCase() {
  const folder = path.join(work, engine, 'editor-totals');
  writeFolder(folder, { 'A.BIN': pattern(150000, 1), 'B.BIN': pattern(150000, 2) });
  await openPage();
  await choose('#pack-files', folder, ['A.BIN', 'B.BIN']);
  await page.waitForSelector('#pack-job:not([hidden])');
  await settled();
  assert.equal(await page.$eval('#mode', (select) => select.value), 'M049', 'two programs of 150000 bytes take M049');
  assert.equal(await text('#entries li:first-child .size'), '150000 bytes, 37 blocks');
  assert.equal(await text('#editor-total'), '75 of 128 blocks in M049');
  // In M048 they fill it and more, the directory in the last one's fill.
  await page.select('#mode', 'M048');
  await settled();
  fs.writeFileSync(path.join(folder, 'list.txt'), 'M048GAMES\nA.BIN\nB.BIN\n');
  const refusal = runCli(rompackPath, ['list.txt'], folder).text.trim();
  assert.equal(
    await text('#editor-total'),
    `74 of 64 blocks in M048, 10 too many; rompack refuses the list: ${refusal}; M049 holds them all (75 of 128 blocks)`
  );
  // A program typed that was not chosen, said once as the input settles.
  await page.click('#add-entry');
  await page.evaluate(() => {
    window.said = 0;
    new MutationObserver(() => window.said++).observe(document.querySelector('#entries li:nth-child(3) .check'), {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
  await page.keyboard.type('TETRIS.COM', { delay: 20 });
  await settled();
  assert.equal(await text('#entries li:nth-child(3) .check'), 'TETRIS.COM does not exist or is not a file');
  assert.equal(await page.evaluate(() => window.said), 1, 'said once, not at every key');
  // An image name that holds a folder: the first line as it reads.
  await page.$eval('#image-name', (input) => (input.value = ''));
  await page.type('#image-name', 'out/GAMES');
  await settled();
  assert.match(await text('#image-name-check'), /^Line 1 reads M048out\/GAMES: /);
  // Moving and removing a row are said.
  await page.click('#entries li:nth-child(1) button:nth-of-type(2)');
  assert.equal(await text('#editor-status'), 'A.BIN moved down: 2 of 3');
  await page.click('#entries li:nth-child(3) button:nth-of-type(3)');
  assert.equal(await text('#editor-status'), 'TETRIS.COM removed; 2 programs left');
  await audit('the editor with its totals');
}

// From the list's choice, a skip link goes past the editor's rows to Pack.
async function skipLinkCase() {
  const folder = path.join(work, engine, 'skip');
  const programs = Object.fromEntries(Array.from({ length: 20 }, (_, k) => [`S${k}.COM`, pattern(10, k)]));
  writeFolder(folder, programs);
  await openPage();
  await choose('#pack-files', folder, Object.keys(programs));
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.focus('#pack-files-button');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'skip-to-pack', 'the skip link comes next');
  assert.ok(await page.$eval('#skip-to-pack', (a) => a.getBoundingClientRect().width > 1), 'and shows when focused');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'pack-button', 'Enter goes to Pack');
}

// Narrow screens: nothing runs past the page's edge, and the row buttons
// are as tall as the inputs.
async function narrowCase(width) {
  const folder = path.join(work, engine, 'narrow');
  const files = { ...workedExample, 'README.TXT': 'Two games.\n', 'TETRIS.COM': pattern(900, 6) };
  writeFolder(folder, files);
  await openPage(width);
  await choose('#pack-files', folder, Object.keys(files));
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', '(write a new list)');
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(wide <= width, `the page is ${wide} px wide at ${width} px`);
  const heights = await page.$eval('#entries li:first-child', (row) => ({
    input: row.querySelector('input').getBoundingClientRect().height,
    button: row.querySelector('button').getBoundingClientRect().height,
  }));
  assert.ok(heights.button <= heights.input + 1, `a button ${heights.button} px tall beside an input of ${heights.input}`);
  // Each row's name can be read whole: the input takes the row's width, and
  // the buttons go below it where the row is narrow.
  const cut = await page.$$eval('#entries input', (inputs) =>
    inputs.filter((input) => input.scrollWidth > input.clientWidth + 1).map((input) => input.value)
  );
  assert.deepEqual(cut, [], 'names cut in their inputs');
  const outside = await page.$$eval('#list-editor select, #list-editor input', (controls) => {
    const box = document.getElementById('list-editor').getBoundingClientRect();
    return controls.filter((c) => c.getBoundingClientRect().right > box.right + 0.5).map((c) => c.id || c.value);
  });
  assert.deepEqual(outside, [], 'controls that run out of the editor');
  // Each label stays beside its control, or just above it.
  const apart = await page.$$eval('.field', (fields) =>
    fields
      .map((field) => [field.querySelector('label'), field.querySelector('input, select')])
      .filter(([label, control]) => {
        const a = label.getBoundingClientRect();
        const b = control.getBoundingClientRect();
        return !(Math.abs(a.top - b.top) < 24 || (b.top >= a.bottom - 1 && b.top - a.bottom < 12));
      })
      .map(([label]) => label.textContent)
  );
  assert.deepEqual(apart, [], 'labels away from their controls');
  await page.select('#list-choice', 'list.txt');
  await page.click('#pack-button');
  const cutSentences = await page.$$eval('pre.output:not(#pack-listing)', (pres) =>
    pres.filter((pre) => !pre.closest('[hidden]') && pre.scrollWidth > pre.clientWidth + 1).map((pre) => pre.id)
  );
  assert.deepEqual(cutSentences, [], 'sentences cut inside their boxes');
  // The listing keeps its columns: each row on one line, the box scrolling.
  const listing = await page.$eval('#pack-listing', (pre) => ({
    lines: pre.textContent.split('\n').length - 1,
    height: pre.scrollHeight,
    line: parseFloat(getComputedStyle(pre).lineHeight),
    padding: parseFloat(getComputedStyle(pre).paddingTop) + parseFloat(getComputedStyle(pre).paddingBottom),
  }));
  assert.ok(
    listing.height <= listing.lines * listing.line + listing.padding + 2,
    `the listing's ${listing.lines} lines take ${listing.height} px: a row broke in two`
  );
  // The bar's cells keep their size and wrap into rows.
  const cells = await page.$$eval('#pack-bar span', (spans) =>
    spans.map((s) => ({ width: s.getBoundingClientRect().width, right: s.getBoundingClientRect().right }))
  );
  assert.ok(cells.length > 0, 'the bar has its cells');
  assert.ok(
    cells.every((c) => c.width >= 10 && Math.abs(c.width - cells[0].width) < 0.5),
    `cells of one size, at least 10 px wide: ${cells.map((c) => c.width).join(' ')}`
  );
  assert.ok(cells.every((c) => c.right <= width), 'the cells stay inside the page');
  const stillWide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(stillWide <= width, `the page is ${stillWide} px wide at ${width} px with the result`);
  await page.screenshot({ path: path.join(outDir, `web-narrow-${engine}.png`), fullPage: true });
  await audit(`a packed image at ${width} px`);
  // Inspect's listing keeps its columns too: its table in a box of its own
  // that scrolls, the sentences around it wrapping in theirs.
  const inspected = path.join(work, engine, 'narrow-inspect');
  const image = packedImage(inspected, workedExample);
  await choose('#inspect-file', inspected, [image]);
  await page.waitForSelector('#inspect-result:not([hidden])');
  const table = await page.$eval('#inspect-output .table', (box) => ({
    lines: box.textContent.split('\n').length - 1,
    height: box.scrollHeight,
    line: parseFloat(getComputedStyle(box).lineHeight),
  }));
  assert.equal(table.lines, 3, 'the heading and two programs');
  assert.ok(table.height <= table.lines * table.line + 2, `the table's ${table.lines} rows take ${table.height} px: a row broke`);
  const output = await page.$eval('#inspect-output', (pre) => [pre.scrollWidth, pre.clientWidth]);
  assert.ok(output[0] <= output[1] + 1, `Inspect's sentences cut: ${output}`);
  const inspectWide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(inspectWide <= width, `the page is ${inspectWide} px wide at ${width} px with an inspection`);
  await audit(`an inspected image at ${width} px`);
}

// The bar: each block names what it holds on hover and focus; each kind of
// block stands apart by a pattern as well as a colour, and in forced colours.
async function barCase() {
  const folder = path.join(work, engine, 'bar');
  writeFolder(folder, workedExample);
  await openPage();
  await choose('#pack-files', folder, Object.keys(workedExample));
  await page.waitForSelector('#pack-job:not([hidden])');
  await page.select('#list-choice', 'list.txt');
  await page.click('#pack-button');
  assert.equal(await attribute('#pack-bar span:first-child', 'title'), "Block 1 of 64: BIG.BAS (entry 1, blocks 1 to 5), a program's bytes");
  await page.focus('#pack-bar span:first-child');
  assert.equal(await text('#pack-bar-caption'), "Block 1 of 64: BIG.BAS (entry 1, blocks 1 to 5), a program's bytes");
  for (let k = 0; k < 5; k++) {
    await page.keyboard.press('ArrowRight');
  }
  assert.equal(await text('#pack-bar-caption'), "Block 6 of 64: HELLO.COM (entry 2, block 6), a program's bytes");
  await page.keyboard.press('ArrowRight');
  assert.equal(await text('#pack-bar-caption'), 'Block 7 of 64: free');
  await page.keyboard.press('End');
  assert.equal(await text('#pack-bar-caption'), 'Block 64 of 64: the directory');
  await page.hover('#pack-bar span:nth-child(3)');
  assert.equal(await text('#pack-bar-caption'), "Block 3 of 64: BIG.BAS (entry 1, blocks 1 to 5), a program's bytes");
  // A block is said once, by the cell that has the focus: the caption is no
  // live region, and every other cell is out of the reading order.
  assert.equal(await attribute('#pack-bar-caption', 'aria-live'), null);
  const read = await page.$$eval('#pack-bar span', (spans) =>
    spans.filter((s) => s.getAttribute('aria-hidden') !== 'true').map((s) => s.getAttribute('aria-label'))
  );
  assert.deepEqual(read, ['Block 64 of 64: the directory'], 'the one cell in the reading order');
  // Each program's blocks are one run: a boundary where each begins, and
  // neighbours in two tones.
  const runs = await page.$$eval('#pack-bar span', (spans) =>
    spans.slice(0, 7).map((span) => {
      const style = getComputedStyle(span);
      return [span.className, style.borderLeftWidth, style.backgroundColor].join(' | ');
    })
  );
  const [first, , , , , hello, free] = runs;
  assert.match(first, /^program starts \| 3px/, 'BIG.BAS begins with a boundary');
  assert.ok(runs.slice(1, 5).every((cell) => cell.startsWith('program | 1px')), `its other blocks have none: ${runs}`);
  assert.match(hello, /^program starts other \| 3px/, 'HELLO.COM begins with one');
  assert.notEqual(hello.split(' | ')[2], first.split(' | ')[2], 'in the other tone');
  assert.match(free, /^free \| 1px/);
  const looks = () =>
    page.evaluate(() =>
      ['program', 'fill', 'gap', 'free', 'directory'].map((kind) => {
        const cell = document.createElement('span');
        cell.className = kind;
        document.getElementById('pack-bar').append(cell);
        const style = getComputedStyle(cell);
        const look = [style.backgroundImage, style.boxShadow].join(' | ');
        cell.remove();
        return look;
      })
    );
  const patterns = await looks();
  assert.equal(new Set(patterns).size, 5, `each kind of block by a pattern of its own: ${patterns.join('; ')}`);
  if (engine === 'chromium') {
    // Puppeteer's own call refuses this feature; the protocol takes it.
    const session = await page.createCDPSession();
    await session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
    assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), 'forced colours are on');
    const forced = await looks();
    assert.equal(new Set(forced).size, 5, `and in forced colours: ${forced.join('; ')}`);
    await session.send('Emulation.setEmulatedMedia', { features: [] });
    await session.detach();
  }
}

async function inspectCase(name, prepare, more = async () => {}) {
  const folder = path.join(work, engine, 'inspect-' + name.replace(/\W+/g, '-'));
  const image = prepare(folder);
  await openPage();
  await choose('#inspect-file', folder, [image]);
  await page.waitForSelector('#inspect-result:not([hidden])');
  const cli = path.join(folder, 'cli');
  fs.mkdirSync(cli, { recursive: true });
  fs.copyFileSync(path.join(folder, image), path.join(cli, image));
  // The page's folder, never the image's own name.
  const into = image === 'extracted' ? 'extracted-1' : 'extracted';
  const extracted = runCli(romdirPath, ['--extract', into, image], cli);
  assert.equal(await text('#inspect-output'), extracted.text, 'what romdir --extract says');
  // A failure is announced by its reason: the first line of what is wrong,
  // and how many more there are, as romdir --json of the same run has them.
  const again = path.join(folder, 'again');
  fs.mkdirSync(again, { recursive: true });
  fs.copyFileSync(path.join(folder, image), path.join(again, image));
  const json = child_process.spawnSync(romdirPath, ['--json', '--extract', into, image], { cwd: again, encoding: 'utf8' });
  const object = JSON.parse(json.stdout)[0];
  const reasons = [
    ...json.stderr.split('\n').filter((line) => line !== ''),
    ...(object.problems || []).map((problem) => `${image}: ${problem}`),
  ];
  if (extracted.status === 0) {
    assert.equal(await text('#inspect-alert'), '');
  } else {
    const more = reasons.length > 1 ? ` (and ${reasons.length - 1} more, below)` : '';
    assert.equal(await text('#inspect-alert'), `Failed: ${reasons[0]}${more}`, 'the failure, announced');
  }
  // Every file romdir wrote, by its path in the folder (a twin's in a folder
  // of its own), is offered under its own name, labelled with that path.
  const filesBelow = (folder, prefix = '') =>
    fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
      entry.isDirectory() ? filesBelow(path.join(folder, entry.name), `${prefix}${entry.name}/`) : [`${prefix}${entry.name}`]
    );
  const written = fs.existsSync(path.join(cli, into)) ? filesBelow(path.join(cli, into)).sort() : [];
  const labels = await page.$$eval('#inspect-downloads a', (as) => as.map((a) => a.textContent.replace(/^Download /, '')));
  const names = await page.$$eval('#inspect-downloads a', (as) => as.map((a) => a.download));
  assert.deepEqual([...labels].sort(), written, 'the files offered');
  assert.deepEqual(names, labels.map((label) => label.slice(label.lastIndexOf('/') + 1)), 'each under its own name');
  const listed = JSON.parse(runCli(romdirPath, ['--json', image], cli).text)[0];
  // Real links from the start, each of which has its file once it is neared
  // (focused here; pointed at, pressed, opened in a menu or dragged too), so
  // that a middle click, "Save link as" or a drag takes the file, not the
  // page.
  const links = '#inspect-downloads a, #download-all:not([hidden])';
  const before = await page.$$eval(links, (as) => as.map((a) => a.getAttribute('href')));
  assert.ok(before.every((href) => href !== null && !href.startsWith('blob:')), `links offered, no file made yet: ${before}`);
  // A menu of the first ("Save link as"), before anything else neared it.
  if (before.length > 0) {
    const viaMenu = await page.$$eval(links, (as) => {
      as[0].dispatchEvent(new MouseEvent('contextmenu', { bubbles: true }));
      return as.map((a) => a.getAttribute('href'));
    });
    assert.ok(viaMenu[0].startsWith('blob:'), 'a menu of a link finds its file');
    assert.ok(viaMenu.slice(1).every((href) => !href.startsWith('blob:')), 'the others not yet made');
  }
  const hrefs = await page.$$eval(links, (as) =>
    as.map((a) => {
      a.focus();
      return a.getAttribute('href');
    })
  );
  assert.ok(hrefs.every((href) => href !== null && href.startsWith('blob:')), `links to the files: ${hrefs}`);
  // And all of them in one zip archive, each entry under its path in the
  // folder, its bytes those romdir wrote.
  assert.equal(await shown('#download-all'), written.length > 0, 'one download of all');
  if (written.length > 0) {
    const archive = await downloadFrom('#download-all');
    assert.equal(archive.name, image.replace(/\.[^.]*$/, '') + '.zip');
    const saved = path.join(folder, 'all.zip');
    fs.writeFileSync(saved, archive.bytes);
    const entries = child_process.spawnSync('unzip', ['-Z1', saved], { encoding: 'utf8' });
    assert.equal(entries.status, 0, entries.stderr);
    assert.deepEqual(entries.stdout.split('\n').filter(Boolean).sort(), written, 'the archive holds what romdir wrote');
    assert.equal(child_process.spawnSync('unzip', ['-tq', saved]).status, 0, 'unzip finds every CRC-32 right');
    for (const entry of written) {
      const bytes = child_process.spawnSync('unzip', ['-p', saved, entry]).stdout;
      assert.ok(bytes.equals(fs.readFileSync(path.join(cli, into, entry))), `${entry} in the archive`);
    }
  }
  for (let k = 0; k < labels.length; k++) {
    const selector = `#inspect-downloads li:nth-child(${k + 1}) a`;
    const file = await downloadFrom(selector);
    const want = fs.readFileSync(path.join(cli, into, labels[k]));
    assert.ok(file.bytes.equals(want), `${labels[k]}: ${file.bytes.length} bytes downloaded, ${want.length} extracted`);
    const height = await page.$eval(selector, (a) => a.getBoundingClientRect().height);
    assert.ok(height >= 24, `a download link ${height} px tall`);
  }
  const list = written.find((n) => n.endsWith('.list'));
  assert.equal(await shown('#rebuild-list'), list !== undefined);
  if (list) {
    assert.equal(await text('#rebuild-list'), fs.readFileSync(path.join(cli, into, list), 'utf8'));
  }
  // The bar counts its free blocks as the listing does.
  if (listed.blocks_total) {
    assert.match(await attribute('#inspect-bar', 'aria-label'), new RegExp(`${listed.blocks_free} free, 1 for the directory`));
  }
  // The bar is the map that romdir --map gives, block by block: its kind,
  // its program and whether a problem is about it.
  const mapped = JSON.parse(runCli(romdirPath, ['--json', '--map', image], cli).text)[0].map || [];
  const cells = await page.$$eval('#inspect-bar span', (spans) =>
    spans.map((span) => ({
      kind: span.classList[0],
      entry: span.dataset.entry ? Number(span.dataset.entry) : null,
      problem: span.classList.contains('problem'),
    }))
  );
  assert.deepEqual(
    cells,
    mapped.map((block) => ({ kind: block.kind, entry: block.entry, problem: block.problem })),
    'the bar is the map of romdir --map'
  );
  await more(listed, cli, image);
  await audit(`inspect: ${name}`);
}

// A read-back held against the inspected image, as romdir --diff says it:
// one with a range not programmed, then the halves of a pair, then an
// Intel HEX save of the image; each run on the image and the read-backs alone.
async function readBackCase() {
  const folder = path.join(work, engine, 'read-back');
  const image = packedImage(folder, workedExample);
  const bytes = fs.readFileSync(path.join(folder, image));
  const faulty = Buffer.from(bytes);
  faulty.fill(0xff, 0x200, 0x280);
  fs.writeFileSync(path.join(folder, 'RB.BIN'), faulty);
  fs.writeFileSync(path.join(folder, 'HIGH.BIN'), bytes.subarray(0x20000));
  fs.writeFileSync(path.join(folder, 'LOW.BIN'), bytes.subarray(0, 0x20000));
  let hex = '';
  for (let at = 0; at < bytes.length; at += 32) {
    if (at % 0x10000 === 0) {
      hex += record(0, 4, [at >> 24 & 0xff, at >> 16 & 0xff]);
    }
    hex += record(at & 0xffff, 0, [...bytes.subarray(at, at + 32)]);
  }
  fs.writeFileSync(path.join(folder, 'SAVED.HEX'), hex + ':00000001FF\n');
  await openPage();
  await choose('#inspect-file', folder, [image]);
  await page.waitForSelector('#inspect-result:not([hidden])');
  assert.equal(await shown('#read-back-result'), false, 'nothing said of a read-back before one is chosen');
  const cases = [
    { names: ['RB.BIN'], status: 1, said: /RB\.BIN: not programmed \(bits read 1 where the image has 0\): 0x00200 to 0x0027F/ },
    { names: ['HIGH.BIN', 'LOW.BIN'], status: 1, said: /HIGH\.BIN and LOW\.BIN hold .* the other way round/ },
    { names: ['SAVED.HEX'], status: 0, said: /SAVED\.HEX: Intel HEX: M048 image, sound/ },
  ];
  for (const { names, status, said } of cases) {
    await choose('#read-back-file', folder, names);
    const cli = runCli(romdirPath, ['--diff', image, ...[...names].sort()], folder);
    assert.equal(cli.status, status, cli.text);
    await page.waitForFunction((want) => document.getElementById('read-back-output').textContent === want, {}, cli.text);
    assert.match(await text('#read-back-output'), said);
    const verdict = cli.text.trim().split('\n').pop();
    const where = status === 0 ? '#read-back-status' : '#read-back-alert';
    assert.equal(await text(where), status === 0 ? verdict : `Failed: ${verdict}`, 'the verdict, announced');
  }
  await audit('a read-back checked against an image');
}

// An inspected image's programs in the editor: as they stand they pack into
// the image again, and changed (a program replaced and one added from the
// editor's Add files, one taken out, the mode changed) into what rompack
// --update writes of the same changes.
async function editInspectedCase() {
  const folder = path.join(work, engine, 'edit-inspected');
  const image = packedImage(folder, workedExample);
  writeFolder(path.join(folder, 'new'), { 'BIG.BAS': pattern(9000, 7), 'NEW.COM': pattern(700, 8) });
  await openPage();
  await choose('#inspect-file', folder, [image]);
  await page.waitForSelector('#inspect-result:not([hidden])');
  await page.click('#edit-programs');
  await page.waitForSelector('#list-editor:not([hidden])');
  assert.equal(await page.$eval('#list-choice', (select) => select.value), 'M048GAMES.list');
  const rows = await page.$$eval('#entries input', (inputs) => inputs.map((i) => i.value));
  assert.deepEqual(rows, ['BIG.BAS', 'HELLO.COM'], 'the rebuild list, a row a line');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'image-name', 'the focus in the editor');
  await page.click('#pack-button');
  const again = await downloadFrom('#download-image');
  assert.ok(again.bytes.equals(fs.readFileSync(path.join(folder, image))), 'the image again, unchanged');

  await choose('#add-files', path.join(folder, 'new'), ['BIG.BAS', 'NEW.COM']);
  await page.waitForFunction(() => document.querySelectorAll('#entries input').length === 3);
  assert.equal(await text('#editor-status'), 'BIG.BAS replaced; NEW.COM added');
  await page.click('#entries li:nth-child(2) button:nth-of-type(3)'); // HELLO.COM out
  await page.select('#mode', 'M049');
  await page.click('#pack-button');
  const changed = await downloadFrom('#download-image');
  assert.equal(changed.name, 'M049GAMES.ROM');
  const cli = runCli(rompackPath, ['--update', image, '--output', 'M049GAMES.ROM', 'new/BIG.BAS', 'new/NEW.COM', '--delete', 'HELLO.COM'], folder);
  assert.equal(cli.status, 0, cli.text);
  assert.equal(await text('#pack-output'), cli.text, "rompack's report");
  assert.ok(changed.bytes.equals(fs.readFileSync(path.join(folder, 'M049GAMES.ROM'))), 'the image rompack --update writes');
  await audit("an inspected image's programs in the editor");
}

// One record of Intel HEX: its count, address, type, data and checksum.
function record(address, type, data) {
  const bytes = [data.length, address >> 8 & 0xff, address & 0xff, type, ...data];
  const sum = bytes.reduce((a, b) => a + b, 0);
  const hex = (n) => n.toString(16).toUpperCase().padStart(2, '0');
  return ':' + bytes.map(hex).join('') + hex(-sum & 0xff) + '\n';
}

function packedImage(folder, files, list = 'list.txt') {
  writeFolder(folder, files);
  const ran = runCli(rompackPath, [list], folder);
  assert.equal(ran.status, 0, ran.text);
  return fs.readdirSync(folder).find((name) => name.endsWith('.ROM'));
}

async function runEngine() {
  downloads = path.join(work, engine, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  browser = await launch(engine, downloads);
  page = null;
  const figures = [];
  try {
    await check("the jobs' bytes are those of the C++ tests' pattern_bytes", async () => {
      assert.equal(zlib.crc32(pattern(300, 1)), patternChecksums[1]);
      assert.equal(zlib.crc32(pattern(20000, 2)), patternChecksums[2]);
    });
    await check('the page as it opens: live regions, its own buttons', startCase);
    for (let k = 0; k < packJobs.length; k++) {
      await check(`pack: ${packJobs[k].name}`, async () => {
        const took = await packCase(packJobs[k], k);
        if (k === 0) {
          await page.screenshot({ path: path.join(outDir, `web-pack-${engine}.png`), fullPage: true });
          await audit('the worked example packed');
        }
        if (k === 2) {
          await audit('a failed pack');
        }
        if (k === 1) {
          figures.push(`packing the full M049 job in ${engine} took ${took.toFixed(1)} ms`);
        }
      });
    }
    await check('pack: a folder with a folder in it', folderCase);
    await check('pack: files dropped on the page', dropCase);
    await check('pack: a drop that cannot be read', failedDropCase);
    await check('a file larger than any run reads goes in by its size', largeFileCase);
    await check('reading shows its progress, can be cancelled, and says a file it cannot read', readingCase);
    await check('pack: the page writes the list', writtenListCase);
    await check('the list editor by keyboard: Up, Down, Remove, Add', editorRowsCase);
    await check('a result goes when its list or the editor changes', staleResultCase);
    await check('the editor starts from the programs, in name order, in the mode that holds them', editorStartCase);
    await check('a skip link past the editor to Pack', skipLinkCase);
    await check('programs without a list: no text file is taken for one, the editor opens', noListCase);
    await check("the editor's sizes, blocks and totals, its first mode, its flags and its words", editorTotalsCase);
    await check('a chosen list opens in the editor, to change, pack and save', editChosenListCase);
    await check('the page names every control, and the keyboard reaches them', namedControlsCase);
    await check('the bar names each block, by hover and by keyboard, and reads without colour', barCase);
    await check('at 390 px', () => narrowCase(390));
    await check('at 320 px', () => narrowCase(320));
    await check('at 200 % zoom of a 1280 px window (640 px)', () => narrowCase(640));
    await check('pack in an engine without Uint8Array.fromBase64: the core read as a data: URL', async () => {
      withoutFromBase64 = true;
      try {
        await packCase(packJobs[0], 101);
        assert.equal(await page.evaluate(() => typeof Uint8Array.fromBase64), 'undefined');
      } finally {
        withoutFromBase64 = false;
      }
    });
    const server = await serve();
    pageUrl = `http://127.0.0.1:${server.address().port}/index.html`;
    await check('pack from a static web server: the worked example', () => packCase(packJobs[0], 100));
    pageUrl = fileUrl;
    server.close();
    await check('inspect: the worked example', async () => {
      await inspectCase('worked', (folder) => packedImage(folder, workedExample), async () => {
        assert.equal(await text('#inspect-image h3'), 'The image', 'the bar has its heading');
        assert.equal(await text('#inspect-programs h3'), 'The files romdir wrote, to download');
      });
      await page.screenshot({ path: path.join(outDir, `web-inspect-${engine}.png`), fullPage: true });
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
      inspectCase(
        'short',
        (folder) => {
          writeFolder(folder, { 'M048NOT.ROM': pattern(1000, 9) });
          return 'M048NOT.ROM';
        },
        async () => {
          assert.equal(await shown('#inspect-bar'), false, 'no empty bar');
          assert.equal(await shown('#inspect-programs'), false, 'no empty list of programs');
        }
      )
    );
    await check('inspect: two entries of one name, each offered, the second from a folder of its own', () =>
      inspectCase(
        'twins',
        (folder) => {
          writeFolder(path.join(folder, 'a'), { 'HELLO.COM': pattern(300, 1) });
          writeFolder(path.join(folder, 'b'), { 'HELLO.COM': pattern(700, 2) });
          return packedImage(folder, { 'list.txt': 'M048TWINS\na/HELLO.COM\nb/HELLO.COM\n' });
        },
        async () => {
          const labels = await page.$$eval('#inspect-downloads a', (as) => as.map((a) => a.textContent));
          assert.deepEqual(labels, ['Download HELLO.COM', 'Download 2/HELLO.COM', 'Download M048TWINS.list']);
          // Each download's bytes are those romdir wrote, as inspectCase holds them.
          const names = await page.$$eval('#inspect-downloads a', (as) => as.map((a) => a.download));
          assert.deepEqual(names, ['HELLO.COM', 'HELLO.COM', 'M048TWINS.list']);
          assert.match(await text('#inspect-output'), /warning: entries 1 and 2 are both named HELLO.COM/);
          assert.match(await text('#rebuild-list'), /\n2\/HELLO.COM\n/);
        }
      )
    );
    await check('inspect: a read-back, a pair and a save in Intel HEX, held against the image', readBackCase);
    await check("inspect: the image's programs in the editor, as rompack --update changes them", editInspectedCase);
    await check("inspect: an image named as the page's own folder", () =>
      inspectCase('named-extracted', (folder) => {
        const image = packedImage(folder, workedExample);
        fs.renameSync(path.join(folder, image), path.join(folder, 'extracted'));
        return 'extracted';
      })
    );
    for (let k = 0; k < 5; k++) {
      figures.push(await openPage());
    }
    const ready = figures.splice(-5).sort((a, b) => a - b);
    figures.push(`the page is ready in ${engine} ${ready[2].toFixed(1)} ms after it is opened (median of 5)`);
  } finally {
    await browser.close();
  }
  return figures;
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

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const figures = [];
  try {
    for (engine of engines) {
      figures.push(...(await runEngine()));
    }
    figures.push(`the WebAssembly module is ${moduleSize(pageDir)} bytes`);
  } finally {
    if (!process.env.KEEP_WORK) {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  for (const line of [...notes, ...figures]) {
    console.log('# ' + line);
  }
  console.log(`# axe-core ${require('axe-core/package.json').version}: ${audited.length} states audited`);
  const failed = results.filter((r) => !r.ok).length;
  const cannotDo = results.filter((r) => r.not).length;
  console.log(`${results.length - failed - cannotDo} passed, ${cannotDo} not possible in an engine (named above), ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})().catch((error) => {
  console.log(String(error.stack || error));
  process.exit(1);
});
