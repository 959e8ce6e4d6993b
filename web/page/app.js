// The page around rompack and romdir: it puts the files the user chose into
// the programs' files in memory, runs the programs from their command lines,
// and shows what they print and offers what they write. Every rule lives in
// the C++ core (rompack.js): what the page knows of an image (its mode, its
// blocks, its programs, the files written) it reads from romdir's own JSON
// document; nothing here judges a name, a size or an image, or reads a
// sentence the programs print.
'use strict';

{
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const byId = (id) => document.getElementById(id);

  // The core, once loaded.
  let core = null;

  // ---- saying what happened ------------------------------------------------

  // A failure of the page itself, in its own words, where the user sees it.
  function pageFailed(what, error) {
    byId('page-alert').textContent = `Error: ${what}: ${(error && error.message) || error}`;
  }
  window.addEventListener('error', (event) => pageFailed('the page failed', event.error || event.message));
  window.addEventListener('unhandledrejection', (event) => pageFailed('the page failed', event.reason));

  // Runs `work` and says in the page when it fails.
  function guarded(what, work) {
    return async (...args) => {
      try {
        await work(...args);
      } catch (error) {
        pageFailed(what, error);
      }
    };
  }

  // What a result says: announced in its section's status, or as an alert
  // with the word "Failed" when the program failed.
  function announce(section, ok, text) {
    byId(`${section}-status`).textContent = ok ? text : '';
    byId(`${section}-alert`).textContent = ok ? '' : `Failed: ${text}`;
  }

  // Why a run failed, as the core gives its problems: the first, and how many
  // more there are.
  function reasonOf(result) {
    const [first, ...more] = result.problems.length > 0 ? result.problems : [result.text.split('\n')[0]];
    return more.length === 0 ? first : `${first} (and ${more.length} more, below)`;
  }

  // ---- calls into the core -------------------------------------------------

  // A NUL-terminated UTF-8 copy of `text` in the core's memory; free it after.
  function cString(text) {
    const bytes = encoder.encode(text + '\0');
    const at = core._web_alloc(bytes.length);
    core.HEAPU8.set(bytes, at);
    return at;
  }

  function fromCString(at) {
    let end = at;
    while (core.HEAPU8[end] !== 0) {
      end++;
    }
    return decoder.decode(core.HEAPU8.subarray(at, end));
  }

  // Puts a chosen file into the core's tree: its bytes, or for one that was
  // not read (`bytes` null), its size alone.
  function putChosen(file) {
    if (file.bytes !== null) {
      return putFile(file.path, file.bytes);
    }
    const name = cString(file.path);
    const done = core._web_put_unread(name, file.size);
    core._web_free(name);
    return done === 1;
  }

  function putFile(path, bytes) {
    const name = cString(path);
    const data = core._web_alloc(bytes.length);
    core.HEAPU8.set(bytes, data);
    const done = core._web_put(name, data, bytes.length);
    core._web_free(name);
    core._web_free(data);
    return done === 1;
  }

  // The bytes of a file the programs wrote, or null.
  function getFile(path) {
    const name = cString(path);
    const at = core._web_file(name);
    const size = core._web_file_size(name);
    core._web_free(name);
    return at === 0 ? null : core.HEAPU8.slice(at, at + size);
  }

  // Calls a function of the core that takes texts (and numbers) and gives
  // back a JSON document.
  function callJson(name, ...args) {
    const texts = args.map((arg) => (typeof arg === 'string' ? cString(arg) : null));
    const result = fromCString(core['_' + name](...args.map((arg, k) => texts[k] ?? arg)));
    texts.filter((at) => at !== null).forEach((at) => core._web_free(at));
    return JSON.parse(result);
  }

  // NUL-terminated UTF-8 copies of `words`, one after another, in the core's
  // memory: {at, size}; free `at` after.
  function cWords(words) {
    const bytes = encoder.encode(words.map((word) => word + '\0').join(''));
    const at = core._web_alloc(bytes.length);
    core.HEAPU8.set(bytes, at);
    return { at, size: bytes.length };
  }

  // A command line, run by the core on its files from their root as the
  // program's main() runs it: {status, stdout, stderr, written (the files it
  // wrote, in the order it wrote them)}.
  function runCommand(...words) {
    const { at, size } = cWords(words);
    const result = JSON.parse(fromCString(core._web_run(at, size)));
    core._web_free(at);
    return result;
  }

  // `rompack LIST`: its status, what it printed, and the image it wrote.
  function packList(list) {
    const ran = runCommand('rompack', list);
    const image = ran.status === 0 ? ran.written[0] : null;
    return { ...ran, text: ran.stdout + ran.stderr, problems: [], image };
  }

  // What romdir says of an image, as `romdir [--extract FOLDER] IMAGE`
  // prints it, and romdir's own document of it, as `romdir --json --map
  // [--extract FOLDER] IMAGE` gives it: the image's object with its map and
  // the files written (null when romdir wrote none). `fresh()` puts the
  // chosen files in again before each run, so that both start from them.
  function inspectImage(image, folder, fresh = () => {}) {
    const extract = folder === '' ? [] : ['--extract', folder];
    fresh();
    const said = runCommand('romdir', ...extract, image);
    fresh();
    const ran = runCommand('romdir', '--json', '--map', ...extract, image);
    const listed = ran.stdout === '' ? null : JSON.parse(ran.stdout)[0];
    // What is wrong, as romdir says it: what the system failed at, then the problems.
    const problems = said.stderr.split('\n').filter((line) => line !== '');
    for (const problem of (listed && listed.problems) || []) {
      problems.push(`${image}: ${problem}`);
    }
    return { status: said.status, text: said.stdout + said.stderr, problems, listed };
  }

  // rompack's judgement of one line of a list: whether it is blank, and its message.
  const checkLine = (line, first, folder) => callJson('web_check_line', line, first ? 1 : 0, folder);

  // The files at `paths` as one zip archive at `archive`, entries named from `folder`.
  function archiveFiles(paths, folder, archive) {
    const { at, size } = cWords(paths);
    const made = callJson('web_archive', at, size, folder, archive);
    core._web_free(at);
    return made;
  }

  // romdir --json --plan of the list `text` as a file in `folder`: its
  // document, or null when it wrote none.
  function planText(text, folder) {
    const ran = callJson('web_plan', text, folder);
    return ran.stdout === '' ? null : JSON.parse(ran.stdout);
  }

  // Whether a file the user chose can be a list, and names a mode.
  const listKind = (path) => callJson('web_list_kind', path);

  // ---- what the user chose -------------------------------------------------

  // The most bytes of one file that a run of each section reads whole, as
  // the core gives them: a larger file goes in by its size alone.
  let readLimits = { pack: Infinity, inspect: Infinity, 'read-back': Infinity };

  // Reading the chosen files: what the user may cancel.
  const reading = { pack: null, inspect: null, 'read-back': null };

  class Cancelled extends Error {}

  // The bytes of `file`, read a piece at a time; `onPiece(n)` after each.
  // The reader stands in `state`, so that a cancel ends the read it waits on.
  async function readWhole(file, state, onPiece) {
    const pieces = [];
    let length = 0;
    const reader = file.stream().getReader();
    state.reader = reader;
    for (;;) {
      const { done, value } = await reader.read();
      if (state.cancelled) {
        throw new Cancelled();
      }
      if (done) {
        break;
      }
      pieces.push(value);
      length += value.length;
      onPiece(value.length);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return bytes;
  }

  // Whether the section's runs need the bytes of `file`, or judge it by its
  // size alone.
  async function needsBytes(section, file) {
    return file.size <= readLimits[section] && !(section === 'pack' && (await judgedBySize(file)));
  }

  // Files as {path, bytes} (bytes null, and its size, for one that the
  // section's runs judge by its size), from {path, file}: shown as they are
  // read when that takes a while, with a button that cancels; a file that
  // cannot be read is said with its name and the engine's reason. Null when
  // it failed or was cancelled.
  async function readFiles(section, sources) {
    const box = byId(`${section}-reading`);
    const bar = box.querySelector('progress');
    const words = box.querySelector('.reading-words');
    const state = { cancelled: false, reader: null };
    reading[section] = state;
    let total = 0;
    let done = 0;
    const show = (path) => {
      bar.max = Math.max(total, 1);
      bar.value = Math.min(done, bar.max);
      words.textContent = `Reading ${path}: ${megabytes(done)} of ${megabytes(total)} MB`;
    };
    const shown = setTimeout(() => {
      box.hidden = false;
    }, 200);
    // A failure of the engine's, said by the file's name.
    const named = async (path, work) => {
      try {
        return await work();
      } catch (error) {
        throw error instanceof Cancelled ? error : new Error(`${path} could not be read (${error.name}: ${error.message})`);
      }
    };
    try {
      const needed = [];
      for (const { path, file } of sources) {
        needed.push(await named(path, () => needsBytes(section, file)));
        total += needed[needed.length - 1] ? file.size : 0;
      }
      const files = [];
      for (const [k, { path, file }] of sources.entries()) {
        show(path);
        const bytes = needed[k] ? await named(path, () => readWhole(file, state, (n) => {
          done += n;
          show(path);
        })) : null;
        files.push({ path, bytes, size: bytes === null ? file.size : bytes.length });
      }
      return files;
    } catch (error) {
      if (error instanceof Cancelled) {
        announce(section, true, 'Reading the files was cancelled.');
        return null;
      }
      announce(section, false, error.message);
      return null;
    } finally {
      clearTimeout(shown);
      box.hidden = true;
      reading[section] = null;
    }
  }

  // Whether Pack judges `file` by its size alone without reading it: it is
  // larger than any image, so no program of its size fits, and its first
  // line that the list reader keeps names no mode, as the core judges it, so
  // it is no list either. Where that line does not lie in the file's first
  // 64 KiB, the file is read whole all the same.
  async function judgedBySize(file) {
    const largest = Math.max(...modes.map((mode) => mode.image_size));
    if (core === null || file.size <= largest) {
      return false;
    }
    const head = new Uint8Array(await file.slice(0, 64 * 1024).arrayBuffer());
    // Whole lines only, so that no character is cut in two.
    let end = head.length;
    while (end > 0 && head[end - 1] !== 0x0a && head[end - 1] !== 0x0d) {
      end--;
    }
    const lines = decoder.decode(head.subarray(0, end)).split(/\r\n|\r|\n/);
    if (end === 0 || lines.every((line) => checkLine(line, true, '').blank)) {
      return false;
    }
    const probe = '.first-lines-of-a-large-file';
    putFile(probe, head.subarray(0, end));
    const kind = listKind(probe);
    const name = cString(probe);
    core._web_remove(name);
    core._web_free(name);
    return !kind.names_a_mode;
  }

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1);
  }

  // The files chosen with a file input, each under the folder chosen.
  function chosenSources(fileList) {
    return [...fileList].map((file) => ({ path: file.webkitRelativePath || file.name, file }));
  }

  // Files dropped, folders walked: each {path, file}.
  async function droppedSources(items) {
    const sources = [];
    const walk = async (entry, folder) => {
      if (entry.isFile) {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        sources.push({ path: folder + file.name, file });
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (batch.length === 0) {
            break;
          }
          for (const child of batch) {
            await walk(child, folder + entry.name + '/');
          }
        }
      }
    };
    // Entries first, as reading one ends the drop's access to the others'
    // files; an item without an entry is a file alone.
    const dropped = [...items]
      .filter((item) => item.kind === 'file')
      .map((item) => ({ entry: item.webkitGetAsEntry && item.webkitGetAsEntry(), file: item.getAsFile() }));
    for (const { entry, file } of dropped) {
      if (entry) {
        await walk(entry, '');
      } else if (file) {
        sources.push({ path: file.name, file });
      }
    }
    return sources;
  }

  function onDrop(zone, section, take) {
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', async (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      let sources;
      try {
        sources = await droppedSources(event.dataTransfer.items);
      } catch (error) {
        announce(section, false, `the dropped files could not be read (${error.name}: ${error.message})`);
        return;
      }
      const files = await readFiles(section, sources);
      if (files !== null) {
        take(files);
      }
    });
  }

  function folderOf(path) {
    const slash = path.lastIndexOf('/');
    return slash < 0 ? '' : path.slice(0, slash);
  }

  // The bytes of each link offered whose file is not made yet.
  const unmade = new WeakMap();

  // Makes the file of a link, the first time the user comes near it: pointed
  // at, pressed, focused, opened in a menu or dragged, each before the
  // browser follows it.
  function makeFile(event) {
    const link = event.currentTarget;
    const bytes = unmade.get(link);
    if (bytes !== undefined) {
      unmade.delete(link);
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    }
  }
  const nearing = ['pointerenter', 'pointerdown', 'mousedown', 'touchstart', 'focus', 'contextmenu', 'dragstart'];

  // Offers `bytes` as the file `name`: a real link, so that a middle click,
  // "Save link as" and a drag take the file as a click does, whose file (a
  // blob) is made only when the link is first neared, so that offering the
  // many files of an image costs nothing until one is taken.
  function download(link, bytes, name) {
    forget(link);
    unmade.set(link, bytes);
    // A link that goes nowhere until its file is made: it can be focused
    // and pressed as any.
    link.href = '#' + encodeURIComponent(name);
    link.download = name;
    if (!link.dataset.nearing) {
      link.dataset.nearing = 'true';
      for (const kind of nearing) {
        link.addEventListener(kind, makeFile);
      }
    }
  }

  // Takes back what a link offered, and the memory behind it.
  function forget(link) {
    unmade.delete(link);
    if (link.href.startsWith('blob:')) {
      URL.revokeObjectURL(link.href);
    }
    link.removeAttribute('href');
  }

  function lastComponent(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  // ---- the blocks of an image ----------------------------------------------

  // The words of each kind of block, as romdir's map has them in its key: the
  // core's, by the kind of romdir --map --json.
  let blockWords = {};

  // What names a bar's cells, for the bar's last drawing.
  const namers = new WeakMap();

  // Each program's blocks in the map, by its entry: the first and the last,
  // from 1, and its tone, the other one than its neighbour's.
  function programRuns(map) {
    const runs = new Map();
    for (const block of map) {
      if (block.entry !== null) {
        const run = runs.get(block.entry) || { first: block.block, last: block.block, turn: runs.size % 2 };
        run.last = block.block;
        runs.set(block.entry, run);
      }
    }
    return runs;
  }

  // What a block holds, in words: "Block 3 of 64: BIG.BAS (entry 1, blocks
  // 1 to 5), a program's bytes".
  function describer(listed, runs) {
    const names = new Map(listed.programs.map((program) => [program.index, program.name]));
    return (block) => {
      const run = runs.get(block.entry);
      const span = run && (run.first === run.last ? `block ${run.first}` : `blocks ${run.first} to ${run.last}`);
      const owner = run ? `${names.get(block.entry)} (entry ${block.entry}, ${span}), ` : '';
      const problem = block.problem ? ', which a problem is about' : '';
      return `Block ${block.block} of ${listed.map.length}: ${owner}${blockWords[block.kind]}${problem}`;
    };
  }

  // One cell of the bar: its kind, where its program's run begins and in
  // which tone, and whether a problem is about it; named on hover and focus.
  function barCell(block, runs, describe) {
    const cell = document.createElement('span');
    const run = runs.get(block.entry);
    cell.className = [
      block.kind,
      run && run.first === block.block ? 'starts' : '',
      run && run.turn === 1 ? 'other' : '',
      block.problem ? 'problem' : '',
    ]
      .filter(Boolean)
      .join(' ');
    if (block.entry !== null) {
      cell.dataset.entry = String(block.entry);
    }
    cell.setAttribute('role', 'img');
    cell.setAttribute('aria-label', describe(block));
    cell.title = describe(block);
    // Only the cell the arrow keys stand on is read; the group names the rest.
    const first = block.block === 1;
    cell.tabIndex = first ? 0 : -1;
    cell.setAttribute('aria-hidden', first ? 'false' : 'true');
    return cell;
  }

  // The cell pointed at or focused names itself in the caption: one listener
  // for every cell, for the bar's last drawing.
  function nameCells(bar, caption, cells) {
    namers.set(bar, (target) => {
      if (cells.includes(target)) {
        caption.textContent = target.title;
      }
    });
    if (!bar.dataset.named) {
      bar.dataset.named = 'yes';
      for (const kind of ['mouseover', 'focusin']) {
        bar.addEventListener(kind, (event) => namers.get(bar)(event.target));
      }
    }
  }

  // The arrow keys, Home and End move the focus from cell to cell.
  function moveFocus(event, cells) {
    const from = cells.indexOf(document.activeElement);
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    const to = event.key === 'Home' ? 0 : event.key === 'End' ? cells.length - 1 : from + (step || 0);
    if (from < 0 || to === from || to < 0 || to >= cells.length) {
      return;
    }
    event.preventDefault();
    cells[from].tabIndex = -1;
    cells[from].setAttribute('aria-hidden', 'true');
    cells[to].tabIndex = 0;
    cells[to].setAttribute('aria-hidden', 'false');
    cells[to].focus();
  }

  // The bar in one sentence: its blocks of each kind, the free ones as the
  // listing counts them (where a damaged image's programs lie among those,
  // it says so) and those a problem is about.
  function barLabel(listed) {
    const count = (kind) => listed.map.filter((block) => block.kind === kind).length;
    const free = listed.blocks_free;
    let label =
      `${listed.map.length} blocks: ${count('program')} of programs, ${count('fill')} of zero fill, ` +
      (count('gap') > 0 ? `${count('gap')} in gaps no program takes, ` : '') +
      `${free} free, 1 for the directory`;
    const problems = listed.map.filter((block) => block.problem).length;
    if (problems > 0) {
      label += `; ${problems} ${problems === 1 ? 'is' : 'are'} what a problem is about`;
    }
    if (count('free') !== free) {
      label += `; ${free - count('free')} of the free blocks hold a program's bytes`;
    }
    return label + '. Arrow keys name each block.';
  }

  // One cell a 4096-byte block, as romdir --map --json gives them: each
  // program's blocks one run, begun by a boundary and in the other tone from
  // its neighbours', and a block that a problem is about marked. False when
  // the bytes are of no mode.
  function drawBar(bar, caption, listed) {
    const map = (listed && listed.map) || [];
    const runs = programRuns(map);
    const describe = map.length > 0 ? describer(listed, runs) : null;
    const cells = map.map((block) => barCell(block, runs, describe));
    bar.replaceChildren(...cells);
    nameCells(bar, caption, cells);
    bar.onkeydown = (event) => moveFocus(event, cells);
    if (map.length > 0) {
      bar.setAttribute('aria-label', barLabel(listed));
    }
    caption.textContent = '';
    return map.length > 0;
  }

  // ---- Pack ----------------------------------------------------------------

  const NEW_LIST = '(write a new list)';
  let job = [];
  // The chosen files whose first line names a mode, and the core's modes.
  let listFiles = [];
  let modes = [];

  // The list being edited, when the editor holds a chosen list: its path,
  // its folder and what its first line has before the image's name (a
  // folder); null for a new list.
  let editing = null;

  // The lists among the chosen files: those whose first line names a mode,
  // as the core judges them, and only those.
  function listCandidates(files) {
    core._web_clear();
    for (const file of files) {
      putChosen(file);
    }
    const kinds = files.map((file) => ({ path: file.path, ...listKind(file.path) }));
    listFiles = kinds.filter((kind) => kind.text && kind.names_a_mode).map((kind) => kind.path);
    return listFiles;
  }

  // A result belongs to the list it was made from: a change of the job, the
  // list or the editor takes it away, with its downloads.
  function clearResult() {
    byId('pack-result').hidden = true;
    announce('pack', true, '');
    forget(byId('download-image'));
    forget(byId('download-list'));
  }

  function chooseJob(files) {
    job = files;
    const choice = byId('list-choice');
    const options = [...listCandidates(files), NEW_LIST];
    choice.replaceChildren(
      ...options.map((path) => {
        const option = document.createElement('option');
        option.value = path;
        option.textContent = path;
        return option;
      })
    );
    clearResult();
    byId('pack-chosen').textContent = `${files.length} files chosen.`;
    byId('pack-job').hidden = false;
    showList();
  }

  function showList() {
    clearResult();
    editing = null;
    const chosen = byId('list-choice').value;
    const editor = byId('list-editor');
    const text = byId('list-text');
    const isNew = chosen === NEW_LIST;
    editor.hidden = !isNew;
    text.hidden = isNew;
    byId('edit-list').hidden = isNew;
    if (isNew) {
      fillEditor();
    } else {
      text.textContent = decoder.decode(job.find((f) => f.path === chosen).bytes);
    }
    showImageFolder();
  }

  // The chosen list in the editor, to change and pack and save: its first
  // line as the mode and the name after it, each line the list reader keeps
  // a row, under its own name in its own folder.
  function editList() {
    const path = byId('list-choice').value;
    const folder = folderOf(path);
    const lines = decoder
      .decode(job.find((f) => f.path === path).bytes)
      .split(/\r\n|\r|\n/)
      // The list reader's blank lines: the first line's check reads no file.
      .filter((line) => !checkLine(line, true, folder).blank);
    const [first = '', ...entries] = lines;
    const start = first.lastIndexOf('/') + 1;
    const name = first.slice(start);
    // The mode that the output name rule finds in the line, and the name after it.
    const { mode } = checkLine(first, true, folder);
    editing = { path, folder, prefix: first.slice(0, start) };
    byId('mode').value = mode || modes[0].code;
    byId('image-name').value = mode ? name.slice(mode.length) : name;
    byId('list-name').value = lastComponent(path);
    byId('entries').replaceChildren(...entries.map(entryRow));
    byId('list-text').hidden = true;
    byId('edit-list').hidden = true;
    byId('list-editor').hidden = false;
    showImageFolder();
    clearResult();
    settle();
    byId('image-name').focus();
  }

  // The folder of the image's name, from an edited list's first line.
  function showImageFolder() {
    const prefix = editing ? editing.prefix : '';
    const folder = byId('image-folder');
    folder.hidden = prefix === '';
    folder.textContent = prefix === '' ? '' : `The image goes into the folder ${prefix}`;
  }

  // The folder that the editor's list is read from.
  function editorFolder() {
    return editing ? editing.folder : newListFolder();
  }

  // The folder for a new list: that of the programs when they share one.
  function newListFolder() {
    const folders = [...new Set(job.map((f) => folderOf(f.path)))];
    return folders.length === 1 ? folders[0] : '';
  }

  function relativeToFolder(path, folder) {
    return folder === '' ? path : path.slice(folder.length + 1);
  }

  // The rows a user would write: every chosen file but the lists (those whose
  // first line names a mode), in name order, in the first mode that holds
  // them all; the new list under a name no chosen file has.
  function fillEditor() {
    const folder = newListFolder();
    const lists = new Set(listFiles);
    const programs = job
      .filter((f) => !lists.has(f.path))
      .map((f) => relativeToFolder(f.path, folder))
      .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    byId('entries').replaceChildren(...programs.map(entryRow));
    byId('list-name').value = lastComponent(freeName(folder, 'list.txt'));
    // The first mode that holds the programs, by their number and their
    // sizes as rompack judges them; the largest when none does.
    byId('mode').value = modes[modes.length - 1].code;
    for (const mode of modes) {
      byId('mode').value = mode.code;
      const planned = core === null ? null : planText(newListText(), folder);
      if (planned === null || planned.fits) {
        break;
      }
      byId('mode').value = modes[modes.length - 1].code;
    }
    settle();
  }

  // Names each button of a row for the row's entry as it now reads.
  function nameButtons(row) {
    const value = row.querySelector('input').value || 'an empty line';
    for (const button of row.querySelectorAll('button')) {
      button.setAttribute('aria-label', `${button.textContent}: ${value}`);
    }
  }

  // A row's buttons: Up, Down and Remove, each keeping the focus where the
  // user goes on from (on itself when the row moves, on the next row, or the
  // one before, or Add, when the row goes) and saying what it did.
  function rowButtons(row, input) {
    const moves = [
      ['Up', () => row.previousElementSibling && row.parentNode.insertBefore(row, row.previousElementSibling)],
      ['Down', () => row.nextElementSibling && row.parentNode.insertBefore(row.nextElementSibling, row)],
      [
        'Remove',
        () => {
          const next = row.nextElementSibling || row.previousElementSibling;
          row.remove();
          (next ? next.querySelector('input') : byId('add-entry')).focus();
        },
      ],
    ];
    return moves.map(([label, act]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', () => {
        const value = input.value || 'an empty line';
        act();
        if (label !== 'Remove') {
          button.focus();
        }
        const rows = [...byId('entries').children];
        tell(
          label === 'Remove'
            ? `${value} removed; ${rows.length} ${rows.length === 1 ? 'program' : 'programs'} left`
            : `${value} moved ${label.toLowerCase()}: ${rows.indexOf(row) + 1} of ${rows.length}`
        );
        editorChanged();
      });
      return button;
    });
  }

  function entryRow(value) {
    const row = document.createElement('li');
    const line = document.createElement('span');
    line.className = 'entry';
    const input = document.createElement('input');
    input.type = 'text';
    input.value = value;
    input.spellcheck = false;
    const id = 'entry-' + Math.random().toString(36).slice(2);
    input.id = id;
    input.setAttribute('aria-label', 'Program file');
    input.setAttribute('aria-describedby', id + '-check');
    input.addEventListener('input', () => {
      nameButtons(row);
      editorChanged();
    });
    const check = document.createElement('span');
    check.className = 'check';
    check.id = id + '-check';
    check.setAttribute('aria-live', 'polite');
    const size = document.createElement('span');
    size.className = 'size';
    line.append(input, ...rowButtons(row, input));
    row.append(line, size, check);
    nameButtons(row);
    return row;
  }

  function firstLine() {
    return (editing ? editing.prefix : '') + byId('mode').value + byId('image-name').value;
  }

  // Sets a message only where it changed, so that a screen reader does not
  // read the unchanged ones again.
  function setText(element, text) {
    if (element.textContent !== text) {
      element.textContent = text;
    }
  }

  // Says what the editor did (a row moved or removed), once.
  function tell(words) {
    byId('editor-status').textContent = words;
  }

  // Each line checked as rompack checks it, each program's size and blocks,
  // and the blocks in all against the mode's, with what the other mode would
  // hold: rompack's judgement, by romdir --plan of the editor's list.
  function checkAll() {
    if (core === null) {
      return;
    }
    const folder = editorFolder();
    const first = checkLine(firstLine(), true, folder).message;
    setText(byId('image-name-check'), first === '' ? '' : `Line 1 reads ${firstLine()}: ${first}`);
    for (const row of byId('entries').children) {
      const checked = checkLine(row.querySelector('input').value, false, folder);
      setText(row.querySelector('.check'), checked.message);
      setText(
        row.querySelector('.size'),
        checked.length === null ? '' : `${checked.length} bytes, ${checked.blocks} ${checked.blocks === 1 ? 'block' : 'blocks'}`
      );
    }
    setText(byId('editor-total'), totalWords(planText(newListText(), folder)));
  }

  // "5 of 64 blocks in M048", and when they do not fit, rompack's reason and
  // whether the other mode holds them.
  function totalWords(planned) {
    if (planned === null || planned.fit === null || planned.fit === undefined) {
      return planned && planned.refusal ? `rompack refuses the list: ${planned.refusal}` : '';
    }
    const { fit } = planned;
    let words = `${fit.blocks} of ${fit.blocks_total} blocks in ${planned.mode}`;
    if (!planned.fits) {
      words += fit.blocks_over > 0 ? `, ${fit.blocks_over} too many` : '';
      words += `; rompack refuses the list: ${planned.refusal}`;
      for (const other of planned.other_modes) {
        words += other.fits
          ? `; ${other.mode} holds them all (${other.blocks} of ${other.blocks_total} blocks)`
          : `; ${other.mode} would not hold them either`;
      }
    }
    return words;
  }

  // The checks wait for the input to settle, so that each is said once, not
  // at every key; the editor says when they are done (data-settled).
  let settling = null;
  function settle() {
    clearTimeout(settling);
    settling = null;
    checkAll();
    byId('list-editor').dataset.settled = 'true';
  }

  // The editor changed: the last result, which was made from other lines,
  // goes, and the lines are checked again once the input settles.
  function editorChanged() {
    clearResult();
    byId('list-editor').dataset.settled = 'false';
    clearTimeout(settling);
    settling = setTimeout(settle, 400);
  }

  function newListText() {
    const lines = [firstLine()];
    for (const row of byId('entries').children) {
      lines.push(row.querySelector('input').value);
    }
    return lines.join('\n') + '\n';
  }

  function freeName(folder, wanted) {
    const taken = new Set(job.map((f) => f.path));
    const at = (name) => (folder === '' ? name : folder + '/' + name);
    let name = wanted;
    for (let k = 1; taken.has(at(name)); k++) {
      name = wanted.replace(/\.txt$/, `-${k}.txt`);
    }
    return at(name);
  }

  // Shows what a program printed, with "failed" in its heading when it failed.
  function showOutput(section, program, result) {
    const output = byId(`${section}-output`);
    output.textContent = result.text;
    output.classList.toggle('failed', result.status !== 0);
    const heading = byId(`${section}-output-heading`);
    heading.replaceChildren(`What ${program} says`);
    if (result.status !== 0) {
      const word = document.createElement('span');
      word.className = 'failed-word';
      word.textContent = ': it failed';
      heading.append(word);
    }
    announce(section, result.status === 0, result.status === 0 ? result.text.split('\n')[0] : reasonOf(result));
  }

  function pack() {
    core._web_clear();
    for (const file of job) {
      putChosen(file);
    }
    let listPath = byId('list-choice').value;
    if (listPath === NEW_LIST || editing) {
      const folder = editorFolder();
      const name = byId('list-name').value;
      listPath = folder === '' ? name : folder + '/' + name;
      // The list is written beside the chosen files, never over one but the
      // list it was edited from.
      const taken = job.some((f) => f.path === listPath && !(editing && f.path === editing.path));
      if (name === '' || name.includes('/') || taken) {
        clearResult();
        announce('pack', false, name === '' || name.includes('/')
          ? 'give the new list a file name, without a folder'
          : `${listPath} is one of the chosen files: give the new list another name`);
        return;
      }
      putFile(listPath, encoder.encode(newListText()));
    }
    const result = packList(listPath);
    showOutput('pack', 'rompack', result);
    byId('pack-result').hidden = false;
    const image = byId('pack-image');
    image.hidden = result.image === null;
    if (image.hidden) {
      return;
    }
    const inspected = inspectImage(result.image, '');
    byId('pack-listing').textContent = inspected.text;
    drawBar(byId('pack-bar'), byId('pack-bar-caption'), inspected.listed);
    download(byId('download-image'), getFile(result.image), lastComponent(result.image));
    download(byId('download-list'), getFile(listPath), lastComponent(listPath));
  }

  // ---- Inspect -------------------------------------------------------------

  // The folder the programs are extracted into: "extracted", or, for an
  // image of that name, the first of "extracted-1", "extracted-2" ... that is
  // not its name either.
  function extractionFolder(image) {
    let folder = 'extracted';
    for (let k = 1; folder === image; k++) {
      folder = `extracted-${k}`;
    }
    return folder;
  }

  function inspect(files) {
    if (files.length === 0) {
      return;
    }
    const image = lastComponent(files[0].path);
    // The listing, every problem, and each program written out with the list
    // that rebuilds the image, as romdir --extract prints them; each run on
    // the chosen image alone.
    const folder = extractionFolder(image);
    const inspected = inspectImage(image, folder, () => {
      core._web_clear();
      putChosen({ ...files[0], path: image });
    });
    const { listed } = inspected;
    showOutput('inspect', 'romdir', inspected);
    // The table's rows after the first line: its heading and a row a program.
    const programs = (listed && listed.programs) || [];
    keepColumns(byId('inspect-output'), programs.length === 0 ? 0 : programs.length + 1);
    byId('inspect-image').hidden = !drawBar(byId('inspect-bar'), byId('inspect-bar-caption'), listed);
    offerWritten(image, folder, listed);
    inspectedImage = { ...files[0], path: image };
    byId('read-back-result').hidden = true;
    announce('read-back', true, '');
    byId('inspect-result').hidden = false;
  }

  // ---- a read-back, checked against the inspected image --------------------

  // The image last inspected, as it was chosen: what read-backs are held against.
  let inspectedImage = null;

  // `romdir --diff IMAGE READBACK`, or `romdir --diff IMAGE LOW HIGH` for the
  // two chips of a pair (in their names' order), run on the image and the
  // read-backs alone: whether they hold the image, and where not, what went
  // wrong. A read-back named as the image, or as the other, goes in a folder
  // of its own.
  function checkReadBack(files) {
    if (files.length === 0 || inspectedImage === null) {
      return;
    }
    if (files.length > 2) {
      announce('read-back', false, 'choose one read-back, or the two chips of a pair');
      return;
    }
    core._web_clear();
    putChosen(inspectedImage);
    const paths = [inspectedImage.path];
    const byName = [...files].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    for (const file of byName) {
      const name = lastComponent(file.path);
      let place = name;
      for (let k = 1; paths.includes(place); k++) {
        place = `read-back-${k}/${name}`;
      }
      putChosen({ ...file, path: place });
      paths.push(place);
    }
    const ran = runCommand('romdir', '--diff', ...paths);
    core._web_clear();
    const output = byId('read-back-output');
    output.textContent = ran.stdout + ran.stderr;
    output.classList.toggle('failed', ran.status !== 0);
    byId('read-back-result').hidden = false;
    // The verdict, or what could not be read.
    const lines = (ran.status === 2 && ran.stderr !== '' ? ran.stderr : ran.stdout).split('\n').filter(Boolean);
    const verdict = ran.status === 2 ? lines[0] : lines[lines.length - 1];
    announce('read-back', ran.status === 0, verdict || '');
  }

  // Exactly the files romdir wrote, under the names it wrote them, each
  // labelled with its path in the folder (a twin's is 2/NAME, as the list
  // names it), the list last: a program it refused (its bytes past the
  // image's end, a name not safe to write) is said in the text and offered
  // nowhere.
  // What romdir wrote of the inspected image, the programs and the list that
  // rebuilds it, each under its path in the extraction's folder: the job that
  // "Edit these programs" opens in the editor. Null when there is no list.
  let inspectedPrograms = null;

  function offerWritten(image, folder, listed) {
    const list = (listed && listed.list) || null;
    const offered = ((listed && listed.extracted) || []).map(({ path }) => ({
      path,
      label: path.slice(folder.length + 1),
    }));
    if (list !== null) {
      offered.push({ path: list, label: lastComponent(list) });
    }
    // The links of the last image go, and the memory behind them.
    for (const link of byId('inspect-downloads').querySelectorAll('a')) {
      forget(link);
    }
    for (const file of offered) {
      file.bytes = getFile(file.path);
    }
    const links = offered.map((file) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = 'Download ' + file.label;
      download(link, file.bytes, lastComponent(file.path));
      item.append(link);
      return item;
    });
    byId('inspect-downloads').replaceChildren(...links);
    offerAll(image, folder, offered.map((file) => file.path));
    byId('inspect-programs').hidden = links.length === 0;
    byId('rebuild').hidden = list === null;
    byId('rebuild-list').textContent = list === null ? '' : decoder.decode(getFile(list));
    inspectedPrograms =
      list === null
        ? null
        : {
            image,
            list: lastComponent(list),
            files: offered.map((file) => ({
              path: relativeToFolder(file.path, folder),
              bytes: file.bytes,
              size: file.bytes.length,
            })),
          };
  }

  // The inspected image's programs in the editor, with the list that rebuilds
  // it: packed as they stand, they give the image again, and changed, what
  // rompack --update writes of the same changes.
  function editPrograms() {
    if (inspectedPrograms === null) {
      return;
    }
    const { image, list, files } = inspectedPrograms;
    chooseJob(files.map((file) => ({ ...file })));
    byId('list-choice').value = list;
    const programs = files.length - 1;
    byId('pack-chosen').textContent =
      `The ${programs} ${programs === 1 ? 'program' : 'programs'} of ${image}, with the list that rebuilds it.`;
    editList();
  }

  // Files added to the job from the editor, each in the editor's folder
  // under its name: in place of the chosen file of that name, whose line
  // stays, else on a new line after the others, as rompack --update puts a
  // file.
  function addFiles(files) {
    const folder = editorFolder();
    const said = [];
    for (const file of files) {
      const name = lastComponent(file.path);
      const at = folder === '' ? name : `${folder}/${name}`;
      const old = job.findIndex((f) => f.path === at);
      if (old >= 0) {
        job[old] = { ...file, path: at };
      } else {
        job.push({ ...file, path: at });
      }
      const rows = [...byId('entries').querySelectorAll('input')];
      if (rows.some((input) => input.value === name)) {
        said.push(`${name} replaced`);
      } else {
        byId('entries').append(entryRow(name));
        said.push(`${name} added`);
      }
    }
    tell(said.join('; '));
    editorChanged();
  }

  // The listing's table of programs keeps its columns at any width: its rows
  // (after the first line) in a block of their own that scrolls, while the
  // sentences around it wrap.
  function keepColumns(output, rows) {
    if (rows === 0) {
      return;
    }
    const lines = output.textContent.split('\n');
    const table = document.createElement('span');
    table.className = 'table';
    table.tabIndex = 0;
    table.setAttribute('role', 'region');
    table.setAttribute('aria-label', 'The programs');
    table.textContent = lines.slice(1, 1 + rows).join('\n') + '\n';
    output.replaceChildren(lines[0] + '\n', table, lines.slice(1 + rows).join('\n'));
  }

  // Everything romdir wrote (the paths `written`) as one zip archive, beside
  // the single files, each entry under its path in the folder.
  function offerAll(image, folder, written) {
    const all = byId('download-all');
    forget(all);
    all.hidden = written.length === 0;
    if (all.hidden) {
      return;
    }
    const archive = image === `${folder}.zip` ? `${folder}-all.zip` : `${folder}.zip`;
    const made = archiveFiles(written, folder, archive);
    if (made.status !== 0) {
      all.hidden = true;
      announce('inspect', false, made.error);
      return;
    }
    const stem = image.includes('.') ? image.slice(0, image.lastIndexOf('.')) : image;
    all.textContent = `Download all ${written.length} files as ${stem}.zip`;
    download(all, getFile(archive), `${stem}.zip`);
  }

  // ---- start ---------------------------------------------------------------

  // The core on the module that rompack-wasm.js compiles as the page loads,
  // made an instance at once: WebAssembly.instantiate would wait its turn
  // behind the page's first paint.
  function loadCore() {
    return createRompack({
      instantiateWasm(imports, receive) {
        rompackModule
          .then((module) => receive(new WebAssembly.Instance(module, imports), module))
          .catch((error) => pageFailed('the core could not be loaded', error));
        return {};
      },
    });
  }

  // An engine compiles each of the module's functions when it is first
  // called: run every kind of call once on a small job, while the user
  // chooses files, so that the first Pack and Inspect do not pay for it. It
  // leaves the core's files empty, and stands aside once files are chosen.
  function warmUp() {
    if (job.length > 0 || !byId('inspect-result').hidden) {
      return;
    }
    core._web_clear();
    putFile('warm/A.COM', new Uint8Array(5000));
    putFile('warm/B.COM', new Uint8Array(300));
    putFile('warm/list.txt', encoder.encode('M048WARM\nA.COM\nB.COM\n'));
    listKind('warm/list.txt');
    checkLine('A.COM', false, 'warm');
    planText('M048WARM\nA.COM\n', 'warm');
    const packed = packList('warm/list.txt');
    if (packed.image !== null) {
      inspectImage(packed.image, 'warm/out');
    }
    core._web_clear();
  }

  loadCore()
    .then((loaded) => {
      core = loaded;
      // The modes, as the core's table of modes has them.
      modes = callJson('web_modes');
      readLimits = callJson('web_read_limits');
      // A read-back is read as the image it is held against.
      readLimits['read-back'] = readLimits.inspect;
      blockWords = callJson('web_block_kinds');
      byId('mode').replaceChildren(
        ...modes.map((mode) => {
          const option = document.createElement('option');
          option.value = mode.code;
          option.textContent = `${mode.code}: ${mode.image_size / 1024} KiB, ${mode.entries} programs`;
          return option;
        })
      );
      const sizes = modes.map((mode) => `${mode.code} (${mode.image_size / 1024} KiB)`);
      byId('modes-in-words').textContent =
        sizes.length > 1 ? `${sizes.slice(0, -1).join(', ')} or ${sizes[sizes.length - 1]}` : sizes[0];
      byId('loading').textContent = 'Ready.';
      document.body.dataset.ready = 'true';
      checkAll();
      setTimeout(guarded('the page failed', warmUp), 0);
    })
    .catch((error) => pageFailed('the core could not be loaded', error));

  const chosen = (section, take) =>
    guarded('the chosen files could not be read', async (event) => {
      const files = await readFiles(section, chosenSources(event.target.files));
      if (files !== null) {
        take(files);
      }
    });
  for (const section of ['pack', 'inspect', 'read-back']) {
    byId(`${section}-reading`)
      .querySelector('button')
      .addEventListener('click', () => {
        const state = reading[section];
        if (state) {
          state.cancelled = true;
          if (state.reader) {
            state.reader.cancel().catch(() => {});
          }
        }
      });
  }
  byId('pack-folder-button').addEventListener('click', () => byId('pack-folder').click());
  byId('pack-files-button').addEventListener('click', () => byId('pack-files').click());
  byId('inspect-file-button').addEventListener('click', () => byId('inspect-file').click());
  byId('read-back-file-button').addEventListener('click', () => byId('read-back-file').click());
  byId('pack-folder').addEventListener('change', chosen('pack', chooseJob));
  byId('pack-files').addEventListener('change', chosen('pack', chooseJob));
  byId('list-choice').addEventListener('change', guarded('the list could not be shown', showList));
  byId('edit-list').addEventListener('click', guarded('the list could not be edited', editList));
  byId('mode').addEventListener('change', editorChanged);
  byId('image-name').addEventListener('input', editorChanged);
  byId('list-name').addEventListener('input', editorChanged);
  byId('add-entry').addEventListener('click', () => {
    const row = entryRow('');
    byId('entries').append(row);
    row.querySelector('input').focus();
    editorChanged();
  });
  byId('add-files-button').addEventListener('click', () => byId('add-files').click());
  byId('add-files').addEventListener('change', chosen('pack', addFiles));
  byId('edit-programs').addEventListener('click', guarded('the programs could not be edited', editPrograms));
  byId('skip-to-pack').addEventListener('click', (event) => {
    event.preventDefault();
    byId('pack-button').focus();
  });
  byId('pack-button').addEventListener('click', guarded('packing failed', pack));
  byId('inspect-file').addEventListener('change', chosen('inspect', inspect));
  byId('read-back-file').addEventListener('change', chosen('read-back', checkReadBack));
  onDrop(byId('pack-drop'), 'pack', guarded('the dropped files could not be used', chooseJob));
  onDrop(byId('inspect-drop'), 'inspect', guarded('the dropped image could not be used', inspect));
  onDrop(byId('read-back-drop'), 'read-back', guarded('the dropped read-back could not be used', checkReadBack));
}
