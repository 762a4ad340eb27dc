#!/usr/bin/env node
'use strict';
// Builds the starter picture catalogue. Run by the CMake target `catalogue`; the artwork packages
// must have been installed first with `bash tools/catalogue/install.sh` (nothing is downloaded here).
//
//   node build-catalogue.js --out DIR [--openmoji DIR] [--flags DIR] [--tables DIR]
//                           [--per-category N] [--seed TEXT] [--jobs N] [--stamp FILE]
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { build } = require('./lib/catalogue');

const HERE = __dirname;
const DEFAULTS = {
  openmoji: path.join(HERE, 'node_modules', 'openmoji'),
  flags: path.join(HERE, 'node_modules', 'flag-icons'),
  tables: path.join(HERE, 'tables'),
  'per-category': '50',
  seed: 'peelora-starter-1',
  jobs: String(Math.max(1, (os.availableParallelism ? os.availableParallelism() : os.cpus().length))),
  'rsvg-convert': 'rsvg-convert',
};

function parseArgs(argv) {
  const args = { ...DEFAULTS };
  for (let i = 0; i < argv.length; i++) {
    const m = /^--([a-z-]+)$/.exec(argv[i]);
    if (!m || !(m[1] in DEFAULTS || m[1] === 'out' || m[1] === 'stamp') || i + 1 >= argv.length) {
      throw new Error(`unknown or incomplete argument: ${argv[i]}`);
    }
    args[m[1]] = argv[++i];
  }
  if (!args.out) throw new Error('missing --out DIR');
  for (const key of ['per-category', 'jobs']) {
    if (!/^[1-9][0-9]*$/.test(args[key])) throw new Error(`--${key} must be a positive whole number`);
  }
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  for (const key of ['openmoji', 'flags']) {
    if (!fs.existsSync(args[key])) {
      throw new Error(`artwork package not found at ${args[key]}; run: bash tools/catalogue/install.sh`);
    }
  }
  fs.mkdirSync(args.out, { recursive: true });
  await build({
    openmojiDir: args.openmoji,
    flagsDir: args.flags,
    tablesDir: args.tables,
    outDir: args.out,
    perCategory: Number(args['per-category']),
    seed: args.seed,
    jobs: Number(args.jobs),
    rsvgConvert: args['rsvg-convert'],
    log: (line) => console.log(line),
  });
  if (args.stamp) fs.writeFileSync(args.stamp, `${new Date().toISOString()}\n`);
}

main().catch((e) => {
  console.error(`build-catalogue: ${e.message}`);
  process.exit(1);
});
