'use strict';
// Plans the catalogue without touching the disk: which pictures, their options, their sizes and
// fitting, and which are daily-challenge pictures. Everything follows from the seed.
const { generator, shuffled } = require('./random');
const { slug } = require('./names');
const { lookalikeTest, chooseWrongOptions, placeOptions } = require('./options');

// The card shows 550 x 600. Large pictures are scaled down to it; trimmed ones are cut from their
// centre, so their subject is drawn inside that central frame and the margin is background only.
const VARIANTS = {
  standard: { width: 550, height: 600, shouldBeScaled: true },
  large: { width: 1100, height: 1200, shouldBeScaled: true },
  trimmed: { width: 700, height: 760, shouldBeScaled: false },
};
const CARD = { width: 550, height: 600 };

const DEFAULT_SHARES = { challenge: 0.2, large: 0.2, trimmed: 0.2 };

function frameOf(variant) {
  if (variant.shouldBeScaled) return { x: 0, y: 0, width: variant.width, height: variant.height };
  return {
    x: Math.floor((variant.width - CARD.width) / 2),
    y: Math.floor((variant.height - CARD.height) / 2),
    width: CARD.width,
    height: CARD.height,
  };
}

function groupByCategory(items) {
  const out = new Map();
  for (const item of items) {
    if (!out.has(item.category)) out.set(item.category, []);
    out.get(item.category).push(item);
  }
  return out;
}

// Every value 0..3 about equally often, in a seeded order: the answer's place varies evenly.
function balancedPositions(count, next) {
  const positions = [];
  for (let i = 0; i < count; i++) positions.push(i % 4);
  return shuffled(positions, next);
}

function uniqueUrl(category, name, used) {
  const base = `images/${slug(category)}/${slug(name)}`;
  let url = `${base}.png`;
  for (let n = 2; used.has(url); n++) url = `${base}-${n}.png`;
  used.add(url);
  return url;
}

// Returns { pictures: [{ candidate, record, frame }], skipped: [{ candidate, reason }] }.
// `record` is the manifest entry: the picture's nine fields plus its width and height.
function planCatalogue({ answers, pool, lookalikes, seed, shares = DEFAULT_SHARES }) {
  const looksAlike = lookalikeTest(lookalikes);
  const usedUrls = new Set();
  const pictures = [];
  const skipped = [];
  for (const [category, list] of groupByCategory(answers)) {
    const next = generator(`${seed}/${category}`);
    const planned = [];
    for (const answer of list) {
      const wrong = chooseWrongOptions(answer, pool, next, looksAlike);
      if (wrong === null) skipped.push({ candidate: answer, reason: 'fewer than three fitting wrong options' });
      else planned.push({ answer, wrong });
    }
    const n = planned.length;
    const positions = balancedPositions(n, next);
    const challengeCount = Math.round(n * shares.challenge);
    const challenge = new Set(shuffled([...Array(n).keys()], next).slice(0, challengeCount));
    const bySize = shuffled([...Array(n).keys()], next);
    const largeCount = Math.round(n * shares.large);
    const trimmedCount = Math.round(n * shares.trimmed);
    const variantOf = new Map();
    bySize.forEach((index, rank) => {
      variantOf.set(index, rank < largeCount ? 'large' : rank < largeCount + trimmedCount ? 'trimmed' : 'standard');
    });
    planned.forEach(({ answer, wrong }, i) => {
      const variant = VARIANTS[variantOf.get(i)];
      const record = {
        category,
        url: uniqueUrl(category, answer.name, usedUrls),
        shouldBeScaled: variant.shouldBeScaled,
        allowedFreePlay: !challenge.has(i),
        challengeVersion: -1,
        ...placeOptions(answer.name, wrong.map((w) => w.name), positions[i]),
        width: variant.width,
        height: variant.height,
      };
      pictures.push({ candidate: answer, wrongKeys: wrong.map((w) => w.key), record, frame: frameOf(variant) });
    });
  }
  return { pictures, skipped };
}

module.exports = { planCatalogue, VARIANTS, CARD, DEFAULT_SHARES };
