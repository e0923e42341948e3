// Writes the web page: the shell with, in place of {{{ SCRIPT }}}, the page's script (Emscripten's
// output with its names shortened) and its WebAssembly module, deflated together and in base64,
// and the loader that starts them (loader.js, shortened too).
//
//   node pack.mjs SHELL LOADER SCRIPT WASM OUT EMSCRIPTEN_ROOT
//
// Names are shortened by the terser that Debian's Emscripten carries (its parser left out, so
// Debian's acorn parses, from NODE_PATH).
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import zlib from 'node:zlib';

const [shellFile, loaderFile, scriptFile, wasmFile, outFile, emscripten] = process.argv.slice(2);
if (!emscripten) {
  console.error('usage: node pack.mjs SHELL LOADER SCRIPT WASM OUT EMSCRIPTEN_ROOT');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const acorn = require('acorn');
const terser = require(path.join(emscripten, 'third_party/terser/terser.js'));

// Local and top-level names shortened, comments and spaces gone; properties stay, so the names the
// module and the page use between them keep their meaning. Module stays too: the loader hands the
// script its settings under that name.
function Shorten(source) {
  const tree = terser.AST_Node.from_mozilla_ast(acorn.parse(source, {ecmaVersion: 2020}));
  tree.figure_out_scope({});
  tree.compute_char_frequency({});
  tree.mangle_names({toplevel: true, reserved: ['Module']});
  return tree.print_to_string({inline_script: true});
}

const script = Buffer.from(Shorten(fs.readFileSync(scriptFile, 'utf8')));
const packed = zlib.deflateSync(Buffer.concat([script, fs.readFileSync(wasmFile)]),
                                {level: 9, memLevel: 9});
const shell = fs.readFileSync(shellFile, 'utf8');
if (!shell.includes('{{{ SCRIPT }}}')) {
  console.error(`pack.mjs: ${shellFile} has no {{{ SCRIPT }}}`);
  process.exit(1);
}
const scripts = `<script type="application/octet-stream" id="program" data-script="${script.length}">` +
                `${packed.toString('base64')}</script>\n` +
                `<script>${Shorten(fs.readFileSync(loaderFile, 'utf8'))}</script>`;
fs.writeFileSync(outFile, shell.replace('{{{ SCRIPT }}}', () => scripts));
