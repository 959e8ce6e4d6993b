// Writes the core's WebAssembly module as a script that the page loads with
// a <script> tag, in base64: a page opened from file:// may fetch nothing, so
// the module cannot stand beside it as a file of its own. The script starts
// to compile the module at once, while the rest of the page is read: an
// engine compiles it on threads of its own.
//   node embed_module.cjs MODULE.wasm OUT.js
'use strict';

const fs = require('node:fs');

const [wasm, out] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString('base64');
fs.writeFileSync(
  out,
  `// The core of rompack and romdir in WebAssembly, in base64, and its
// compilation, started as the page is read: decoded in one call where the
// engine has one, else read as a data: URL, which every engine reads.
'use strict';
var rompackModule = (() => {
  const base64 = '${base64}';
  const bytes =
    typeof Uint8Array.fromBase64 === 'function'
      ? Promise.resolve(Uint8Array.fromBase64(base64))
      : fetch('data:application/wasm;base64,' + base64).then((response) => response.arrayBuffer());
  return bytes.then((module) => WebAssembly.compile(module));
})();
`
);
