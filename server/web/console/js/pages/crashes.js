import { get, latestOnly, query } from "../api.js";
import { card, clear, dateTime, el, message, number } from "../dom.js";
import { pagedTable } from "../paged.js";

const LIMIT = 25;

// The report as the client sent it, as indented JSON text: client text is never markup here.
function report(data) {
  return el("div", { class: "report" },
    el("dl", { class: "facts" },
      el("dt", { text: "Kind" }), el("dd", { text: data.kind }),
      el("dt", { text: "Received" }), el("dd", { text: dateTime(data.receivedAt) }),
      el("dt", { text: "Client time" }), el("dd", { text: dateTime(data.clientTime) }),
      el("dt", { text: "Message" }), el("dd", {}, el("code", { class: "message-text", text: data.message }))),
    el("pre", { class: "json", text: JSON.stringify(data.report, null, 2) }));
}

export default {
  title: "Crash reports",
  async render(view) {
    const state = { open: null };
    const groups = el("div");
    const latest = el("div", { class: "latest" }, el("p", { class: "muted", text: "Choose a group to see its latest report." }));
    view.append(
      card("Groups", el("p", { class: "card-note", text: "Reports of the same kind and message, the group seen last first." }), groups),
      card("Latest report of the group", latest));

    const showLatest = latestOnly({
      load: () => get("crashes/" + encodeURIComponent(state.open)),
      draw: data => clear(latest, data.error ? message("error", data.error.message) : report(data)),
    });
    const list = pagedTable(groups, {
      load: offset => get("crashes" + query({ offset, limit: LIMIT })),
      rows: page => page.groups,
      seen: page => {
        if (state.open === null && page.groups.length > 0) {
          state.open = page.groups[0].latestId;
          showLatest();
        }
      },
      columns: [
        { title: "Kind", value: row => el("span", { class: "badge " + (row.kind === "exception" ? "badge-hard" : "badge-type"), text: row.kind }) },
        { title: "Message", class: "message-cell", value: row => el("code", { class: "message-text", text: row.message }) },
        { title: "Reports", class: "num", value: row => number(row.count) },
        { title: "First seen", class: "nowrap", value: row => dateTime(row.firstSeen) },
        { title: "Last seen", class: "nowrap", value: row => dateTime(row.lastSeen) },
        { title: "", value: row => el("button", { type: "button", class: "button button-small", text: "Latest report",
          onclick: () => {
            state.open = row.latestId;
            list.show();
            showLatest().then(() => latest.scrollIntoView({ block: "nearest" }));
          } }) },
      ],
      options: () => ({ empty: "No crash reports.", stack: true, rowClass: row => row.latestId === state.open ? "row-open" : null }),
    });
    await list.show();
  },
};
