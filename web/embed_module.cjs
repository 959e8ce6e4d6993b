// Writes the core's WebAssembly module as a script that the page loads with
// a <script> tag, in base64: a page opened from file:// may fetch nothing, so
// the module cannot stand beside it as a file of its own. The script
// compiles the module at once, first in the page's head, while the engine
// fetches the rest of the page.
//   node embed_module.cjs MODULE.wasm OUT.js
'use strict';

const fs = require('node:fs');

const [wasm, out] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString('base64');
fs.writeFileSync(
  out,
  `// The core of rompack and romdir in WebAssembly, in base64, compiled as the
// page is read. Where the engine decodes base64 in one call, the module is
// compiled there and then, which is the quicker way: in Firefox an
// asynchronous compilation of it comes back to the page some 14 ms after it
// began, one in place takes 6 (an engine compiles on threads of its own in
// both). Elsewhere it is read as a data: URL, which every engine reads, and
// then compiled.
'use strict';
var rompackModule = (() => {
  const base64 = '${base64}';
  if (typeof Uint8Array.fromBase64 === 'function') {
    return new Promise((resolve) => resolve(new WebAssembly.Module(Uint8Array.fromBase64(base64))));
  }
  return fetch('data:application/wasm;base64,' + base64)
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes));
})();
`
);
