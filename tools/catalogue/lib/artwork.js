'use strict';
// Writes the SVG that rsvg-convert turns into a catalogue picture: the artwork centred on a soft
// coloured background. The source SVG is embedded as a nested <svg> (not as an <image>), so it is
// drawn as vectors at the final size instead of being rasterised small and scaled up.
const { hashText } = require('./random');

const PASTELS = [
  '#FFD6E0', '#FFE8C2', '#FFF4B8', '#D4F5C9', '#C9ECF5',
  '#D9D4FA', '#F5D4F0', '#CFF2E8', '#FCDCCB', '#E3F0C4',
];

const DROPPED_ROOT_ATTRIBUTES = new Set(['id', 'x', 'y', 'width', 'height', 'viewBox', 'xmlns']);

function backgroundFor(key) {
  return PASTELS[hashText(key) % PASTELS.length];
}

function lighter(hex, amount) {
  const v = parseInt(hex.slice(1), 16);
  const mix = (c) => Math.round(c + (255 - c) * amount);
  const r = mix((v >> 16) & 255);
  const g = mix((v >> 8) & 255);
  const b = mix(v & 255);
  return `#${((r << 16) | (g << 8) | b).toString(16).padStart(6, '0')}`;
}

// Re-roots a standalone SVG document at the given box, keeping its own coordinate system; the
// default fit (centred, whole artwork visible) applies.
function nest(svgText, box) {
  const text = svgText.replace(/<\?xml[\s\S]*?\?>/g, '').replace(/<!DOCTYPE[^>]*>/gi, '').replace(/<!--[\s\S]*?-->/g, '');
  const open = /<svg\b([^>]*)>/.exec(text);
  if (!open) throw new Error('not an SVG document');
  const attributes = {};
  for (const m of open[1].matchAll(/([\w:.-]+)\s*=\s*("[^"]*"|'[^']*')/g)) attributes[m[1]] = m[2].slice(1, -1);
  let viewBox = attributes.viewBox;
  if (!viewBox) {
    const w = parseFloat(attributes.width);
    const h = parseFloat(attributes.height);
    if (!(w > 0 && h > 0)) throw new Error('SVG has neither a viewBox nor a width and height');
    viewBox = `0 0 ${w} ${h}`;
  }
  const kept = Object.entries(attributes)
    .filter(([name]) => !DROPPED_ROOT_ATTRIBUTES.has(name))
    .map(([name, value]) => ` ${name}="${value}"`)
    .join('');
  const head = `<svg x="${box.x}" y="${box.y}" width="${box.width}" height="${box.height}" viewBox="${viewBox}"${kept}>`;
  return text.slice(0, open.index) + head + text.slice(open.index + open[0].length);
}

function round(v) {
  return Math.round(v * 100) / 100;
}

// kind 'emoji': square artwork with its own padding; kind 'flag': 4:3 artwork with rounded corners.
function composeSvg(sourceSvg, { kind, key, width, height, frame }) {
  const colour = backgroundFor(key);
  const cx = frame.x + frame.width / 2;
  const cy = frame.y + frame.height / 2;
  const parts = [];
  parts.push(`<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">`);
  parts.push('<defs>');
  parts.push(`<linearGradient id="peelora-bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${lighter(colour, 0.5)}"/><stop offset="1" stop-color="${colour}"/></linearGradient>`);
  parts.push('</defs>');
  parts.push(`<rect width="${width}" height="${height}" fill="url(#peelora-bg)"/>`);
  parts.push(`<circle cx="${round(cx)}" cy="${round(cy)}" r="${round(0.44 * Math.min(frame.width, frame.height))}" fill="#FFFFFF" fill-opacity="0.55"/>`);
  if (kind === 'flag') {
    const w = 0.8 * frame.width;
    const h = (w * 3) / 4;
    const box = { x: round(cx - w / 2), y: round(cy - h / 2), width: round(w), height: round(h) };
    const r = round(0.045 * w);
    const drop = round(0.02 * w);
    parts.push(`<rect x="${box.x}" y="${round(box.y + drop)}" width="${box.width}" height="${box.height}" rx="${r}" fill="#000000" fill-opacity="0.16"/>`);
    parts.push(`<clipPath id="peelora-flag"><rect x="${box.x}" y="${box.y}" width="${box.width}" height="${box.height}" rx="${r}"/></clipPath>`);
    parts.push(`<g clip-path="url(#peelora-flag)">${nest(sourceSvg, box)}</g>`);
    parts.push(`<rect x="${box.x}" y="${box.y}" width="${box.width}" height="${box.height}" rx="${r}" fill="none" stroke="#000000" stroke-opacity="0.18" stroke-width="${round(0.006 * w)}"/>`);
  } else {
    const s = 0.8 * Math.min(frame.width, frame.height);
    parts.push(nest(sourceSvg, { x: round(cx - s / 2), y: round(cy - s / 2), width: round(s), height: round(s) }));
  }
  parts.push('</svg>');
  return parts.join('\n');
}

module.exports = { composeSvg, backgroundFor, nest };
