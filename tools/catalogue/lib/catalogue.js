'use strict';
// Builds the catalogue folder: catalogue.json and images/<category>/<name>.png.
const fs = require('node:fs');
const path = require('node:path');
const { openmojiCandidates, flagCandidates, pickAnswers } = require('./selection');
const { planCatalogue } = require('./plan');
const { composeSvg } = require('./artwork');
const { renderAll } = require('./render');

const CATEGORY_ORDER = ['Animals', 'Food', 'Places', 'Transport', 'Objects', 'Flags'];

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    throw new Error(`cannot read ${file}: ${e.message}`);
  }
}

// Width and height from a PNG's IHDR chunk.
function pngSize(file) {
  const head = Buffer.alloc(24);
  const fd = fs.openSync(file, 'r');
  try {
    fs.readSync(fd, head, 0, 24, 0);
  } finally {
    fs.closeSync(fd);
  }
  if (head.toString('latin1', 12, 16) !== 'IHDR') throw new Error(`${file} is not a PNG`);
  return { width: head.readUInt32BE(16), height: head.readUInt32BE(20) };
}

function loadCandidates({ openmojiDir, flagsDir, tablesDir, log }) {
  const emojiTable = readJson(path.join(tablesDir, 'openmoji.json'));
  const flagTable = readJson(path.join(tablesDir, 'flags.json'));
  const emojis = readJson(path.join(openmojiDir, 'data', 'openmoji.json'));
  const countries = readJson(path.join(flagsDir, 'country.json'));
  const all = [
    ...openmojiCandidates(emojis, emojiTable).map((c) => ({ ...c, source: path.join(openmojiDir, c.file) })),
    ...flagCandidates(countries, flagTable).map((c) => ({ ...c, source: path.join(flagsDir, c.file) })),
  ];
  const present = all.filter((c) => {
    if (fs.existsSync(c.source)) return true;
    log(`warning: no artwork for ${c.category} "${c.name}" (${c.source}), left out`);
    return false;
  });
  return { candidates: present, flagTable };
}

function plan(options) {
  const log = options.log || (() => {});
  const { candidates, flagTable } = loadCandidates({ ...options, log });
  const answers = pickAnswers(candidates, options.perCategory, { Flags: flagTable.answers });
  const order = (c) => {
    const i = CATEGORY_ORDER.indexOf(c.category);
    return i < 0 ? CATEGORY_ORDER.length : i;
  };
  answers.sort((a, b) => order(a) - order(b));
  const result = planCatalogue({ answers, pool: candidates, lookalikes: flagTable.lookalikes, seed: options.seed });
  for (const s of result.skipped) log(`warning: ${s.candidate.category} "${s.candidate.name}" left out: ${s.reason}`);
  return result;
}

const ATTRIBUTION = `Emoji pictures designed by OpenMoji – the open-source emoji and icon project. License: CC BY-SA 4.0
Flag pictures from flag-icons, Copyright (c) 2013 Panayiotis Lipiridis, MIT License.
The pictures in images/ were converted for Peelora (placed on a coloured background, rendered to PNG)
and stay under the licence of their source; the licence texts are in licenses/.
`;

// The converted pictures stay under their source licences, so the texts travel with them.
function writeLicences(options, outDir) {
  const dir = path.join(outDir, 'licenses');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(outDir, 'ATTRIBUTION.txt'), ATTRIBUTION);
  const texts = [
    [path.join(options.openmojiDir, 'LICENSE.txt'), 'openmoji-CC-BY-SA-4.0.txt'],
    [path.join(options.flagsDir, 'LICENSE'), 'flag-icons-MIT.txt'],
  ];
  for (const [from, to] of texts) {
    if (fs.existsSync(from)) fs.copyFileSync(from, path.join(dir, to));
  }
}

async function build(options) {
  const log = options.log || (() => {});
  const { pictures } = plan(options);
  const outDir = options.outDir;
  const imagesDir = path.join(outDir, 'images');
  const manifestPath = path.join(outDir, 'catalogue.json');
  // A failed build must not leave a manifest that points at images it has just removed.
  fs.rmSync(manifestPath, { force: true });
  fs.rmSync(imagesDir, { recursive: true, force: true });
  fs.mkdirSync(imagesDir, { recursive: true });
  const jobs = pictures.map(({ candidate, record, frame }) => {
    const outPath = path.join(outDir, record.url);
    fs.mkdirSync(path.dirname(outPath), { recursive: true });
    const source = fs.readFileSync(candidate.source, 'utf8');
    let svg;
    try {
      svg = composeSvg(source, { kind: candidate.kind, key: candidate.key, width: record.width, height: record.height, frame });
    } catch (e) {
      throw new Error(`${candidate.source}: ${e.message}`);
    }
    return { svg, outPath, width: record.width, height: record.height };
  });
  await renderAll(jobs, { concurrency: options.jobs, program: options.rsvgConvert });
  for (const job of jobs) {
    const size = pngSize(job.outPath);
    if (size.width !== job.width || size.height !== job.height) {
      throw new Error(`${job.outPath} is ${size.width}x${size.height}, expected ${job.width}x${job.height}`);
    }
  }
  writeLicences(options, outDir);
  const manifest = { pictures: pictures.map((p) => p.record) };
  fs.writeFileSync(`${manifestPath}.tmp`, `${JSON.stringify(manifest, null, 1)}\n`);
  fs.renameSync(`${manifestPath}.tmp`, manifestPath);
  const counts = {};
  for (const p of manifest.pictures) counts[p.category] = (counts[p.category] || 0) + 1;
  log(`catalogue: ${manifest.pictures.length} pictures (${Object.entries(counts).map(([k, v]) => `${k} ${v}`).join(', ')}) in ${outDir}`);
  return manifest;
}

module.exports = { build, plan, pngSize, CATEGORY_ORDER };
