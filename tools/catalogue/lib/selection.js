'use strict';
// Turns the artwork packages' own data into candidate pictures: every entry that may appear as an
// answer or a wrong option, named as a player says it, with the subgroup its wrong options come from.
const { displayName } = require('./names');

const SKIN_TONE = /-1F3F[B-F]/;

// A candidate: { key, category, subgroup, name, kind: 'emoji' | 'flag', file (relative to its package) }.
function openmojiCandidates(emojis, table) {
  const out = [];
  const exclude = table.exclude || {};
  const names = table.names || {};
  for (const [category, subgroups] of Object.entries(table.categories)) {
    const wanted = new Set(subgroups);
    const entries = emojis.filter(
      (e) =>
        wanted.has(e.subgroups) &&
        !String(e.group).startsWith('extras') &&
        !e.skintone &&
        !SKIN_TONE.test(e.hexcode) &&
        !(e.hexcode in exclude),
    );
    const annotations = new Set(entries.map((e) => e.annotation.toLowerCase()));
    for (const e of entries) {
      const plain = e.annotation.toLowerCase().replace(/ face$/, '');
      if (plain !== e.annotation.toLowerCase() && annotations.has(plain)) continue;
      out.push({
        key: e.hexcode,
        category,
        subgroup: e.subgroups,
        name: displayName(e.annotation, names[e.hexcode]),
        kind: 'emoji',
        file: `color/svg/${e.hexcode}.svg`,
      });
    }
  }
  return out;
}

function flagCandidates(countries, table) {
  const exclude = table.exclude || {};
  const names = table.names || {};
  const leftOut = new Set(table.continentsLeftOut || []);
  return countries
    .filter((c) => c.iso && c.continent && !leftOut.has(c.continent) && !(c.code in exclude))
    .map((c) => ({
      key: c.code,
      category: 'Flags',
      subgroup: c.continent,
      name: displayName(c.name, names[c.code]),
      kind: 'flag',
      file: c.flag_4x3 || `flags/4x3/${c.code}.svg`,
    }));
}

// Evenly spaced over the package's own order, so each subgroup is represented by its size.
function spreadPick(candidates, count) {
  if (candidates.length <= count) return candidates.slice();
  const out = [];
  for (let i = 0; i < count; i++) out.push(candidates[Math.floor((i * candidates.length) / count)]);
  return out;
}

// Answers per category: the table's own list where it has one (flags), otherwise spread out.
function pickAnswers(candidates, perCategory, preferred) {
  const byCategory = new Map();
  for (const c of candidates) {
    if (!byCategory.has(c.category)) byCategory.set(c.category, []);
    byCategory.get(c.category).push(c);
  }
  const out = [];
  for (const [category, list] of byCategory) {
    const wanted = preferred && preferred[category];
    if (wanted) {
      const byKey = new Map(list.map((c) => [c.key, c]));
      out.push(...wanted.filter((k) => byKey.has(k)).slice(0, perCategory).map((k) => byKey.get(k)));
    } else {
      out.push(...spreadPick(list, perCategory));
    }
  }
  return out;
}

module.exports = { openmojiCandidates, flagCandidates, pickAnswers, spreadPick };
