'use strict';
// Names as a player says them, and the test of whether two names are too close to be offered
// side by side ("Bear" next to "Polar bear", "Fish" next to "Pufferfish").

function displayName(annotation, override) {
  const text = (override !== undefined ? override : annotation).replace(/\u2019/g, "'").trim();
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function words(name) {
  return name.toLowerCase().split(/\s+/).filter((w) => w.length > 0);
}

// The last word, without a plain plural s: the noun a player hears in the name.
function baseNoun(name) {
  const all = words(name);
  let last = all.length > 0 ? all[all.length - 1] : '';
  if (last.length > 3 && last.endsWith('s') && !last.endsWith('ss')) last = last.slice(0, -1);
  return last;
}

function containsWords(haystack, needle) {
  if (needle.length === 0 || needle.length > haystack.length) return false;
  for (let i = 0; i + needle.length <= haystack.length; i++) {
    if (needle.every((w, k) => haystack[i + k] === w)) return true;
  }
  return false;
}

// Short base nouns ("ant", "bat") are left out of the suffix rule, or "Elephant" would clash with "Ant".
const MIN_SUFFIX_NOUN = 4;

function namesClash(a, b) {
  const wa = words(a);
  const wb = words(b);
  if (wa.join(' ') === wb.join(' ')) return true;
  const na = baseNoun(a);
  const nb = baseNoun(b);
  if (na === nb) return true;
  if (containsWords(wa, wb) || containsWords(wb, wa)) return true;
  if (nb.length >= MIN_SUFFIX_NOUN && na.endsWith(nb)) return true;
  if (na.length >= MIN_SUFFIX_NOUN && nb.endsWith(na)) return true;
  return false;
}

// A file name for the picture's image: lower case ASCII letters, digits and dashes.
function slug(name) {
  const plain = name.normalize('NFKD').replace(/[\u0300-\u036f]/g, '');
  const s = plain.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  return s.length > 0 ? s : 'picture';
}

module.exports = { displayName, baseNoun, namesClash, slug };
