'use strict';
// Wrong options for a picture: three names from the same subgroup (flags: the same continent),
// topped up from the rest of the category when the subgroup is small. None may clash with the answer
// or with each other by name, and no two flags that look alike are ever offered together.
const { namesClash } = require('./names');
const { shuffled } = require('./random');

const WRONG_OPTIONS = 3;

function lookalikeTest(groups) {
  const groupsOf = new Map();
  (groups || []).forEach((group, index) => {
    for (const key of group) {
      if (!groupsOf.has(key)) groupsOf.set(key, new Set());
      groupsOf.get(key).add(index);
    }
  });
  return function looksAlike(a, b) {
    const ga = groupsOf.get(a);
    const gb = groupsOf.get(b);
    if (!ga || !gb) return false;
    for (const g of ga) if (gb.has(g)) return true;
    return false;
  };
}

function fits(candidate, chosen, looksAlike) {
  return chosen.every(
    (other) =>
      other.key !== candidate.key &&
      !namesClash(other.name, candidate.name) &&
      !looksAlike(other.key, candidate.key),
  );
}

// Returns three candidates, or null when the category cannot give three that fit.
function chooseWrongOptions(answer, pool, next, looksAlike) {
  const sameCategory = pool.filter((c) => c.category === answer.category);
  const near = shuffled(sameCategory.filter((c) => c.subgroup === answer.subgroup), next);
  const far = shuffled(sameCategory.filter((c) => c.subgroup !== answer.subgroup), next);
  const chosen = [answer];
  for (const c of near.concat(far)) {
    if (chosen.length > WRONG_OPTIONS) break;
    if (fits(c, chosen, looksAlike)) chosen.push(c);
  }
  return chosen.length > WRONG_OPTIONS ? chosen.slice(1) : null;
}

// The four options with the answer at `position` (0..3), as the option1..option4 record fields.
function placeOptions(answerName, wrongNames, position) {
  const names = wrongNames.slice();
  names.splice(position, 0, answerName);
  const out = {};
  names.forEach((name, i) => {
    out[`option${i + 1}`] = { name, correct: i === position };
  });
  return out;
}

module.exports = { lookalikeTest, chooseWrongOptions, placeOptions, WRONG_OPTIONS };
