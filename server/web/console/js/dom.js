// Building the pages' elements. Every text, and above all every text that came from the server
// or from players, goes in as a text node (textContent), never as HTML.

// el("td", {class: "num", text: "12"}, child...) ; attributes other than class/text/on* are set
// as attributes; children may be elements, strings (text nodes) or null (left out).
export function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (value === undefined || value === null || value === false) continue;
    if (key === "class") node.className = value;
    else if (key === "text") node.textContent = String(value);
    else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value === true ? "" : String(value));
  }
  append(node, children);
  return node;
}

function append(node, children) {
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

export function clear(node, ...children) {
  node.replaceChildren();
  append(node, children);
  return node;
}

const numberFormat = new Intl.NumberFormat("en-GB");

export function number(value) {
  return value === null || value === undefined ? "–" : numberFormat.format(value);
}

export function percent(fraction) {
  if (fraction === null || fraction === undefined || Number.isNaN(fraction)) return "–";
  return Math.round(fraction * 100) + " %";
}

// The API's times, Unix milliseconds, as "2026-12-24 06:03 UTC" (with seconds "06:03:27 UTC"):
// the backend's days are UTC days.
export function dateTime(millis, { seconds = false } = {}) {
  if (millis === null || millis === undefined) return "–";
  return new Date(millis).toISOString().slice(0, seconds ? 19 : 16).replace("T", " ") + " UTC";
}

export function date(millis) {
  return millis === null || millis === undefined ? "–" : new Date(millis).toISOString().slice(0, 10);
}

// A card: a titled panel of the page.
export function card(title, ...body) {
  return el("section", { class: "card" }, title ? el("h2", { text: title }) : null, ...body);
}

// A table; columns: [{title, value: row => text|Node, class, sortKey}]. The rows come sorted from
// the server: a header with a sortKey is a button that calls onSort(sortKey); `sorted` ({key,
// descending}) marks the header of the order shown. A `stack` table shows each row as a block of
// labelled lines on a phone, for tables too wide to scroll through.
export function table(columns, rows, { empty = "Nothing yet.", sorted = null, onSort = null, rowClass = null, stack = false } = {}) {
  const headers = columns.map(column => {
    const sortable = column.sortKey && onSort;
    const header = el("th", { class: [column.class, sortable ? "sortable" : ""].filter(Boolean).join(" ") || null, scope: "col" },
      sortable ? el("button", { type: "button", text: column.title, onclick: () => onSort(column.sortKey) }) : column.title);
    if (sorted && column.sortKey === sorted.key) header.setAttribute("aria-sort", sorted.descending ? "descending" : "ascending");
    return header;
  });
  const body = el("tbody", {}, rows.length === 0
    ? el("tr", {}, el("td", { class: "empty", colspan: columns.length, text: empty }))
    : rows.map(row => el("tr", { class: rowClass ? rowClass(row) : null },
      columns.map(column => el("td", { class: column.class, "data-label": column.title || null }, column.value(row))))));
  return el("div", { class: "table-wrap" + (stack ? " table-stack" : "") }, el("table", {}, el("thead", {}, el("tr", {}, headers)), body));
}

// "1–50 of 310,442" with the buttons to the pages before and after; go(offset) shows another page.
// Nothing for an empty list.
export function pager({ offset, limit, total }, go) {
  if (total === 0) return null;
  const last = Math.min(offset + limit, total);
  return el("div", { class: "pager" },
    el("span", { class: "pager-range", text: `${number(offset + 1)}–${number(last)} of ${number(total)}` }),
    el("button", { type: "button", class: "button button-small", text: "‹ Previous", disabled: offset === 0, onclick: () => go(Math.max(0, offset - limit)) }),
    el("button", { type: "button", class: "button button-small", text: "Next ›", disabled: last >= total, onclick: () => go(offset + limit) }));
}

// The figures row of a page: [{label, value, note, accent}]; kind "figures-square" sets them two by two.
export function figures(items, kind = "") {
  return el("div", { class: ("figures " + kind).trim() }, items.map(item =>
    el("div", { class: "figure" + (item.accent ? " figure-" + item.accent : "") },
      el("span", { class: "figure-value", text: item.value }),
      el("span", { class: "figure-label", text: item.label }),
      item.note ? el("span", { class: "figure-note", text: item.note }) : null)));
}

export function message(kind, text) {
  return el("p", { class: "message message-" + kind, role: kind === "error" ? "alert" : "status", text });
}
