import { get, latestOnly, query } from "../api.js";
import { chart, dayLabel } from "../charts.js";
import { card, clear, dateTime, el, message, number, table } from "../dom.js";
import { pagedTable } from "../paged.js";

const LIMIT = 25;
const SPANS = [7, 30, 90];

// {"picture_reveal": 0.35, ...} as "picture_reveal 0.35" chips, each text inserted as text.
function pairs(object) {
  const entries = Object.entries(object || {});
  if (entries.length === 0) return el("span", { class: "muted", text: "–" });
  return el("span", { class: "pairs" }, entries.map(([key, value]) =>
    el("span", { class: "pair" }, el("span", { class: "pair-key", text: key }),
      el("span", { class: "pair-value", text: typeof value === "string" ? value : JSON.stringify(value) }))));
}

export default {
  title: "Analytics",
  async render(view) {
    const state = { days: 30, name: "" };
    const span = el("select", { "aria-label": "Days" }, SPANS.map(days => el("option", { value: days, text: `Last ${days} days` })));
    span.value = String(state.days);
    const daily = el("div");
    const names = el("div");
    const filter = el("select", { "aria-label": "Event name" }, el("option", { value: "", text: "All events" }));
    const events = el("div");
    view.append(
      el("div", { class: "grid grid-wide" },
        card("Events a day", el("div", { class: "toolbar" }, span), daily),
        card("Kept events by name", names)),
      card("Newest events", el("div", { class: "toolbar" }, filter), events));

    let named = false;
    const showDaily = latestOnly({
      load: () => get("analytics/daily" + query({ days: state.days })),
      draw: data => {
        if (data.error) return clear(daily, message("error", data.error.message));
        clear(daily, data.series.length === 0 ? message("muted", "No events in these days.") : chart({
          type: "line", title: "Events a day", height: "tall", labels: data.dates.map(dayLabel),
          series: data.series.map(one => ({ label: one.name, data: one.counts })) }));
        clear(names, table([
          { title: "Event", value: row => el("code", { text: row.name }) },
          { title: "Kept", class: "num", value: row => number(row.count) },
        ], data.names, { empty: "No events kept." }));
        if (!named) {
          named = true;
          filter.append(...data.names.map(row => el("option", { value: row.name, text: row.name })));
        }
      },
    });
    const newest = pagedTable(events, {
      load: offset => get("analytics/events" + query({ name: state.name, offset, limit: LIMIT })),
      rows: page => page.events,
      columns: [
        { title: "Received", class: "nowrap", value: row => dateTime(row.receivedAt, { seconds: true }) },
        { title: "Event", value: row => el("code", { text: row.name }) },
        { title: "Parameters", value: row => pairs(row.parameters) },
        { title: "User properties", class: "pairs-cell", value: row => pairs(row.userProperties) },
      ],
      options: () => ({ empty: "No events.", stack: true }),
    });
    span.addEventListener("change", () => { state.days = Number(span.value); showDaily(); });
    filter.addEventListener("change", () => { state.name = filter.value; newest.first(); });
    await Promise.all([showDaily(), newest.show()]);
  },
};
