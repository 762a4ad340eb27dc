import { api, get, query } from "../api.js";
import { card, clear, dateTime, el, message, number, table } from "../dom.js";
import { pagedTable } from "../paged.js";

const HISTORY_LIMIT = 20;

function range(key) {
  if (key.type === "integer") return `${number(key.minimum)} – ${number(key.maximum)}`;
  return key.description;
}

function valueCell(key) {
  return key.value === null
    ? el("span", { class: "muted", text: "default" })
    : el("code", { class: "value", text: key.value });
}

function shown(value) {
  return value === null ? el("span", { class: "muted", text: "unset" }) : el("code", { class: "value", text: value });
}

// The editor of one key: a field (true/false for a boolean), Save, and Reset when a value is set.
function editor(key, changed) {
  const current = key.value ?? key.default ?? "";
  const field = key.type === "boolean"
    ? el("select", { "aria-label": key.key }, ["true", "false"].map(value => el("option", { value, text: value })))
    : el("input", { type: key.type === "integer" ? "number" : key.type === "link" ? "url" : "text", "aria-label": key.key,
      value: current, min: key.minimum, max: key.maximum, step: key.type === "integer" ? 1 : null, spellcheck: "false" });
  field.value = current;
  const note = el("div", { class: "editor-note" });
  const save = el("button", { type: "submit", class: "button button-small button-primary", text: "Save" });
  const reset = key.value === null ? null
    : el("button", { type: "button", class: "button button-small button-quiet", text: "Reset", title: "Back to the game's default" });
  const form = el("form", { class: "editor", "data-key": key.key }, field, save, reset, note);

  async function write(method, body) {
    for (const button of form.querySelectorAll("button")) button.disabled = true;
    try {
      await api(method, "config/" + encodeURIComponent(key.key), body);
      changed(key.key);
    } catch (error) {
      clear(note, message("error", error.message));
      for (const button of form.querySelectorAll("button")) button.disabled = false;
    }
  }
  form.addEventListener("submit", event => { event.preventDefault(); write("PUT", { value: field.value }); });
  reset?.addEventListener("click", () => write("DELETE"));
  return form;
}

export default {
  title: "Configuration",
  async render(view) {
    const keys = el("div");
    const history = el("div");
    view.append(
      card("Remote configuration", el("p", { class: "card-note", text: "The values the game reads without a release. " +
        "A change is checked as peelora-server config set checks it, kept in the history and reaches the game within a second." }), keys),
      card("History", history));

    const changes = pagedTable(history, {
      load: offset => get("config/history" + query({ offset, limit: HISTORY_LIMIT })),
      rows: page => page.changes,
      columns: [
        { title: "When", class: "nowrap", value: row => dateTime(row.changedAt) },
        { title: "Key", value: row => el("code", { text: row.key }) },
        { title: "Before", value: row => shown(row.oldValue) },
        { title: "After", value: row => shown(row.newValue) },
      ],
      options: () => ({ empty: "No changes yet." }),
    });

    const showKeys = async changedKey => {
      const data = await get("config");
      clear(keys, table([
        { title: "Key", value: row => el("code", { class: "key", text: row.key }) },
        { title: "Type", value: row => el("span", { class: "badge badge-type", text: row.type }) },
        { title: "Default", value: row => row.default === null ? el("span", { class: "muted", text: "the game's own" }) : el("code", { text: row.default }) },
        { title: "Allowed", class: "small", value: range },
        { title: "Current", value: valueCell },
        { title: "Change", class: "editor-cell", value: row => editor(row, async key => {
          await showKeys(key);
          await changes.first();
        }) },
      ], data.keys, { rowClass: row => row.key === changedKey ? "row-changed" : null, stack: true }));
      if (changedKey) keys.prepend(message("success", `Saved ${changedKey}.`));
    };
    await Promise.all([showKeys(), changes.show()]);
  },
};
