'use strict';
// The catalogue builder's choices, on a small fixture of artwork data that needs no npm packages:
// names as a player says them, four distinct options with exactly one correct, look-alike flags
// never offered together, and every image rendered at the size its record claims.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..');
const { plan, build } = require(path.join(ROOT, 'tools', 'catalogue', 'lib', 'catalogue.js'));

const FIXTURE = path.join(__dirname, 'fixture');
const SOURCES = {
  openmojiDir: path.join(FIXTURE, 'openmoji'),
  flagsDir: path.join(FIXTURE, 'flag-icons'),
  tablesDir: path.join(ROOT, 'tools', 'catalogue', 'tables'),
  perCategory: 50,
};

// Written out here rather than read from the builder's table, so a table that lost a group fails.
const LOOKALIKE_FLAGS = [
  ['Chad', 'Romania', 'Andorra', 'Moldova'],
  ['Indonesia', 'Monaco', 'Poland'],
  ['Australia', 'New Zealand', 'Fiji'],
  ['Belgium', 'Germany'],
  ['Netherlands', 'Luxembourg'],
  ['Ghana', 'Ethiopia'],
  ['Mali', 'Senegal', 'Cameroon'],
];

const RECORD_KEYS = ['category', 'url', 'shouldBeScaled', 'allowedFreePlay', 'challengeVersion',
  'option1', 'option2', 'option3', 'option4', 'width', 'height'];

function optionsOf(record) {
  return [record.option1, record.option2, record.option3, record.option4];
}

function answerOf(record) {
  return optionsOf(record).find((o) => o.correct).name;
}

function planned(seed) {
  const warnings = [];
  const result = plan({ ...SOURCES, seed, log: (line) => warnings.push(line) });
  return { records: result.pictures.map((p) => p.record), warnings };
}

const SEEDS = Array.from({ length: 25 }, (_, i) => `fixture-${i}`);

test('every picture offers four distinct names of which exactly one is correct', () => {
  for (const seed of SEEDS) {
    for (const record of planned(seed).records) {
      const options = optionsOf(record);
      assert.equal(options.filter((o) => o.correct === true).length, 1, `${seed}: ${JSON.stringify(record)}`);
      assert.ok(options.every((o) => typeof o.name === 'string' && o.name.length > 0));
      const names = options.map((o) => o.name.toLowerCase());
      assert.equal(new Set(names).size, 4, `${seed}: ${names}`);
    }
  }
});

test('an answer is never offered next to a name built on the same noun', () => {
  const clashing = [['Bear', 'Polar bear'], ['Cat', 'Cat face'], ['Mouse', 'Mouse face']];
  for (const seed of SEEDS) {
    for (const record of planned(seed).records) {
      const names = optionsOf(record).map((o) => o.name);
      for (const [a, b] of clashing) {
        assert.ok(!(names.includes(a) && names.includes(b)), `${seed}: ${names}`);
      }
    }
  }
});

test('flags that look alike are never among the same four options', () => {
  for (const seed of SEEDS) {
    for (const record of planned(seed).records.filter((r) => r.category === 'Flags')) {
      const names = optionsOf(record).map((o) => o.name);
      for (const group of LOOKALIKE_FLAGS) {
        const inGroup = names.filter((n) => group.includes(n));
        assert.ok(inGroup.length <= 1, `${seed}: ${names} has look-alikes ${inGroup}`);
      }
    }
  }
});

test('wrong options of a flag come from its own continent', () => {
  const continent = {};
  for (const c of JSON.parse(fs.readFileSync(path.join(SOURCES.flagsDir, 'country.json'), 'utf8'))) {
    continent[c.name] = c.continent;
  }
  continent['United States'] = 'North America';
  for (const record of planned('fixture-0').records.filter((r) => r.category === 'Flags')) {
    const names = optionsOf(record).map((o) => o.name);
    const continents = new Set(names.map((n) => continent[n]));
    assert.equal(continents.size, 1, `${names}`);
  }
});

test('names are the ones a player says, and odd entries stay out', () => {
  const { records, warnings } = planned('fixture-0');
  const everyName = new Set(records.flatMap((r) => optionsOf(r).map((o) => o.name)));
  const answers = new Set(records.map(answerOf));
  for (const expected of ['Apple', 'Dog', 'Cat', 'Mouse', 'United States', 'Australia']) {
    assert.ok(answers.has(expected) || everyName.has(expected), `missing ${expected}`);
  }
  for (const unwanted of ['Red apple', 'Green apple', 'Dog face', 'Cat face', 'Mouse face', 'Hacker cat',
    'Gorilla: medium skin tone', 'French Guiana', 'Europe', 'United States of America']) {
    assert.ok(!everyName.has(unwanted), `unexpected ${unwanted}`);
  }
  assert.ok(!everyName.has('China'), 'a flag without artwork is left out');
  assert.ok(warnings.some((w) => w.includes('China')), 'and the builder says so');
});

test('the answer stands in every one of the four places, and the plan repeats for a seed', () => {
  const first = planned('fixture-0').records;
  const places = new Set(first.map((r) => optionsOf(r).findIndex((o) => o.correct)));
  assert.deepEqual([...places].sort(), [0, 1, 2, 3]);
  assert.deepEqual(planned('fixture-0').records, first);
  assert.notDeepEqual(planned('fixture-1').records, first);
});

test('pictures are shared out between fittings, sizes and the daily challenge', () => {
  const records = planned('fixture-0').records;
  const categories = new Set(records.map((r) => r.category));
  assert.deepEqual([...categories], ['Animals', 'Food', 'Places', 'Transport', 'Objects', 'Flags']);
  for (const record of records) {
    assert.deepEqual(Object.keys(record), RECORD_KEYS);
    assert.equal(record.challengeVersion, -1);
    const size = `${record.width}x${record.height}`;
    if (record.shouldBeScaled) assert.ok(['550x600', '1100x1200'].includes(size), size);
    else assert.ok(record.width >= 550 && record.height >= 600, `trimmed picture too small: ${size}`);
  }
  assert.ok(records.some((r) => !r.shouldBeScaled), 'some pictures are trimmed');
  assert.ok(records.some((r) => r.width === 1100 && r.height === 1200), 'some pictures are large');
  assert.ok(records.some((r) => r.width === 550 && r.height === 600), 'most pictures are card sized');
  const challenge = records.filter((r) => !r.allowedFreePlay).length;
  assert.ok(challenge > 0 && challenge < records.length / 2, `${challenge} of ${records.length} are challenge pictures`);
  assert.equal(new Set(records.map((r) => r.url)).size, records.length, 'every picture has its own image');
});

test('the built folder holds a manifest whose images have the sizes their records claim', async () => {
  const out = fs.mkdtempSync(path.join(process.env.PEELORA_TEST_TMP || os.tmpdir(), 'catalogue-'));
  try {
    await build({ ...SOURCES, outDir: out, seed: 'fixture-0', jobs: 4 });
    const manifest = JSON.parse(fs.readFileSync(path.join(out, 'catalogue.json'), 'utf8'));
    assert.deepEqual(manifest.pictures, planned('fixture-0').records);
    for (const record of manifest.pictures) {
      assert.match(record.url, /^images\/[a-z]+\/[a-z0-9-]+\.png$/);
      const png = fs.readFileSync(path.join(out, record.url));
      assert.equal(png.toString('latin1', 1, 4), 'PNG', record.url);
      assert.equal(png.readUInt32BE(16), record.width, record.url);
      assert.equal(png.readUInt32BE(20), record.height, record.url);
    }
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});
