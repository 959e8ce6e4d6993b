// Writes the core's WebAssembly module as a script that the page loads with
// a <script> tag, in base64: a page opened from file:// may fetch nothing, so
// the module cannot stand beside it as a file of its own.
//   node embed_module.cjs MODULE.wasm OUT.js
'use strict';

const fs = require('node:fs');

const [wasm, out] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString('base64');
fs.writeFileSync(
  out,
  '// The core of rompack and romdir in WebAssembly, in base64; app.js decodes it.\n' +
    `var rompackModule = '${base64}';\n`
);
