// The page around rompack and romdir: it puts the files the user chose into
// the programs' files in memory, runs the programs as a command line would,
// and shows what they print and offers what they write. Every rule lives in
// the C++ core (rompack.js); nothing here judges a name, a size or an image.
'use strict';

(function () {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const byId = (id) => document.getElementById(id);

  // The core, once loaded.
  let core = null;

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

  // `rompack LIST`: its status, what it printed, and the image it wrote.
  const packList = (list) => callJson('web_pack', list);

  // `romdir IMAGE`, or `romdir --extract FOLDER IMAGE`: what it printed, the
  // map of the image's blocks, each program and the list it wrote.
  const inspectImage = (image, folder) => callJson('web_inspect', image, folder);

  // rompack's judgement of one line of a list: whether it is blank, and its message.
  const checkLine = (line, first, folder) => callJson('web_check_line', line, first ? 1 : 0, folder);

  // ---- what the user chose -------------------------------------------------

  // Files as {path, bytes}: the path under the folder chosen or dropped.
  async function readChosen(fileList) {
    const files = [];
    for (const file of fileList) {
      const path = file.webkitRelativePath || file.name;
      files.push({ path, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
    return files;
  }

  // Files dropped, folders walked.
  async function readDropped(items) {
    const files = [];
    const walk = async (entry, folder) => {
      if (entry.isFile) {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        files.push({ path: folder + file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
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
        files.push({ path: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
      }
    }
    return files;
  }

  function onDrop(zone, take) {
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', async (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      take(await readDropped(event.dataTransfer.items));
    });
  }

  function folderOf(path) {
    const slash = path.lastIndexOf('/');
    return slash < 0 ? '' : path.slice(0, slash);
  }

  function download(link, bytes, name) {
    if (link.href.startsWith('blob:')) {
      URL.revokeObjectURL(link.href);
    }
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
  }

  function lastComponent(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  // ---- the blocks of an image ----------------------------------------------

  const BLOCK_KINDS = { P: 'used', z: 'fill', '.': 'free', D: 'directory' };

  // One cell a 4096-byte block, as the core maps them (`blocks`). False when
  // the bytes are of no mode.
  function drawBar(bar, blocks) {
    const kinds = [...blocks].map((c) => BLOCK_KINDS[c]);
    bar.replaceChildren(
      ...kinds.map((kind) => {
        const cell = document.createElement('span');
        cell.className = kind;
        return cell;
      })
    );
    const count = (kind) => kinds.filter((k) => k === kind).length;
    bar.setAttribute(
      'aria-label',
      `${kinds.length} blocks: ${count('used')} of programs, ${count('fill')} of zero fill, ` +
        `${count('free')} free, 1 for the directory`
    );
    return kinds.length > 0;
  }

  // ---- Pack ----------------------------------------------------------------

  const NEW_LIST = '(write a new list)';
  let job = [];

  function chooseJob(files) {
    job = files;
    const choice = byId('list-choice');
    const lists = files.filter((f) => /\.(txt|lst|list)$/i.test(f.path));
    const options = [...lists.map((f) => f.path), NEW_LIST];
    choice.replaceChildren(
      ...options.map((path) => {
        const option = document.createElement('option');
        option.value = path;
        option.textContent = path;
        return option;
      })
    );
    byId('pack-summary').textContent = `${files.length} files chosen.`;
    byId('pack-job').hidden = false;
    byId('pack-result').hidden = true;
    showList();
  }

  function showList() {
    const chosen = byId('list-choice').value;
    const editor = byId('list-editor');
    const text = byId('list-text');
    if (chosen === NEW_LIST) {
      editor.hidden = false;
      text.hidden = true;
      fillEditor();
    } else {
      editor.hidden = true;
      text.hidden = false;
      text.textContent = decoder.decode(job.find((f) => f.path === chosen).bytes);
    }
  }

  // The folder for a new list: that of the programs when they share one.
  function newListFolder() {
    const folders = [...new Set(job.map((f) => folderOf(f.path)))];
    return folders.length === 1 ? folders[0] : '';
  }

  function relativeToFolder(path, folder) {
    return folder === '' ? path : path.slice(folder.length + 1);
  }

  function fillEditor() {
    const entries = byId('entries');
    const folder = newListFolder();
    entries.replaceChildren(...job.map((f) => entryRow(relativeToFolder(f.path, folder))));
    checkAll();
  }

  function entryRow(value) {
    const row = document.createElement('li');
    const input = document.createElement('input');
    input.type = 'text';
    input.value = value;
    input.spellcheck = false;
    const id = 'entry-' + Math.random().toString(36).slice(2);
    input.id = id;
    input.setAttribute('aria-label', 'Program file');
    input.setAttribute('aria-describedby', id + '-check');
    input.addEventListener('input', checkAll);
    const buttons = [
      ['Up', () => row.previousElementSibling && row.parentNode.insertBefore(row, row.previousElementSibling)],
      ['Down', () => row.nextElementSibling && row.parentNode.insertBefore(row.nextElementSibling, row)],
      ['Remove', () => row.remove()],
    ].map(([label, act]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.setAttribute('aria-label', `${label}: ${value}`);
      button.addEventListener('click', () => {
        act();
        checkAll();
        input.focus();
      });
      return button;
    });
    const check = document.createElement('span');
    check.className = 'check';
    check.id = id + '-check';
    check.setAttribute('aria-live', 'polite');
    row.append(input, ...buttons, check);
    return row;
  }

  function firstLine() {
    return byId('mode').value + byId('image-name').value;
  }

  function checkAll() {
    if (core === null) {
      return;
    }
    const folder = newListFolder();
    byId('image-name-check').textContent = checkLine(firstLine(), true, folder).message;
    for (const row of byId('entries').children) {
      const input = row.querySelector('input');
      row.querySelector('.check').textContent = checkLine(input.value, false, folder).message;
    }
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

  function pack() {
    core._web_clear();
    for (const file of job) {
      putFile(file.path, file.bytes);
    }
    let listPath = byId('list-choice').value;
    if (listPath === NEW_LIST) {
      listPath = freeName(newListFolder(), 'list.txt');
      putFile(listPath, encoder.encode(newListText()));
    }
    const result = packList(listPath);
    const output = byId('pack-output');
    output.textContent = result.text;
    output.classList.toggle('failed', result.status !== 0);
    byId('pack-result').hidden = false;
    const image = byId('pack-image');
    image.hidden = result.image === null;
    if (image.hidden) {
      return;
    }
    const listed = inspectImage(result.image, '');
    byId('pack-listing').textContent = listed.text;
    drawBar(byId('pack-bar'), listed.blocks);
    download(byId('download-image'), getFile(result.image), result.image_name);
    download(byId('download-list'), getFile(listPath), lastComponent(listPath));
  }

  // ---- Inspect -------------------------------------------------------------

  function inspect(files) {
    if (files.length === 0) {
      return;
    }
    const { path, bytes } = files[0];
    const image = lastComponent(path);
    core._web_clear();
    putFile(image, bytes);
    // The listing, every problem, and each program written out with the list
    // that rebuilds the image, as romdir --extract prints them.
    const extracted = inspectImage(image, 'extracted');
    const output = byId('inspect-output');
    output.textContent = extracted.text;
    output.classList.toggle('failed', extracted.status !== 0);
    const bar = byId('inspect-bar');
    bar.hidden = !drawBar(bar, extracted.blocks);
    const written = extracted.programs
      .filter((program) => program.path !== null)
      .map((program) => ({ path: program.path, name: program.name }));
    if (extracted.list !== null) {
      written.push({ path: extracted.list.path, name: extracted.list.name });
    }
    const links = written.map((file) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = 'Download ' + file.name;
      download(link, getFile(file.path), file.name);
      item.append(link);
      return item;
    });
    byId('inspect-downloads').replaceChildren(...links);
    byId('rebuild').hidden = extracted.list === null;
    byId('rebuild-list').textContent = extracted.list === null ? '' : extracted.list.text;
    byId('inspect-result').hidden = false;
  }

  // ---- start ---------------------------------------------------------------

  const started = performance.now();
  createRompack().then((loaded) => {
    core = loaded;
    // The modes, as the core's table of modes has them.
    const modes = callJson('web_modes');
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
    const status = byId('loading');
    status.textContent = `Ready (${Math.round(performance.now() - started)} ms).`;
    document.body.dataset.ready = 'true';
    checkAll();
  });

  byId('pack-folder').addEventListener('change', async (e) => chooseJob(await readChosen(e.target.files)));
  byId('pack-files').addEventListener('change', async (e) => chooseJob(await readChosen(e.target.files)));
  byId('list-choice').addEventListener('change', showList);
  byId('mode').addEventListener('change', checkAll);
  byId('image-name').addEventListener('input', checkAll);
  byId('pack-button').addEventListener('click', pack);
  byId('inspect-file').addEventListener('change', async (e) => inspect(await readChosen(e.target.files)));
  onDrop(byId('pack-drop'), chooseJob);
  onDrop(byId('inspect-drop'), inspect);
})();
