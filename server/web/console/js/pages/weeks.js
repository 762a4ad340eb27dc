import { get, query } from "../api.js";
import { card, date, dateTime, el, figures, number } from "../dom.js";
import { link } from "../nav.js";
import { pagedTable } from "../paged.js";

const LIMIT = 50;

// "2026-12-21 – 2026-12-27": a week's end is exclusive, so its last day is the one before.
function span(week) {
  return `${date(week.start)} – ${date(week.end - 24 * 3600 * 1000)}`;
}

export default {
  title: "Weeks",
  async render(view, parameters) {
    const weeks = await get("weeks");
    const running = weeks.runningWeek;
    const last = weeks.lastWeek;
    view.append(figures([
      { label: "Running week", value: `Week ${running.week}`, note: span(running), accent: "purple" },
      { label: "Players this week", value: number(running.players), accent: "sky" },
      { label: "Last week's winner", value: last && last.winner ? last.winner.username : "Nobody",
        note: last && last.winner ? `${number(last.winner.points)} points in week ${last.week}` : "no points last week",
        accent: "gold" },
      { label: "Players last week", value: number(last ? last.players : 0), accent: "pink" },
    ]));

    const first = weeks.firstWeek ?? running.week;
    const wanted = Number.parseInt(parameters.week, 10);
    const state = { week: wanted >= first && wanted <= running.week ? wanted : running.week, search: "" };
    const picker = el("select", { "aria-label": "Week" });
    for (let week = running.week; week >= first; --week) {
      picker.append(el("option", { value: week, text: week === running.week ? `Week ${week} (running)` : `Week ${week}` }));
    }
    picker.value = String(state.week);
    const search = el("input", { type: "search", placeholder: "Search by name", "aria-label": "Search by name", spellcheck: "false" });
    const body = el("div");
    view.append(card("Standings", el("div", { class: "toolbar" }, picker, search), body));

    const standings = pagedTable(body, {
      load: offset => get(`weeks/${state.week}/standings` + query({ search: state.search, offset, limit: LIMIT })),
      rows: page => page.players,
      head: page => el("p", { class: "card-note", text: `Week ${page.week}: ${span(page)}${page.running ? ", still running" : ", finished"}` +
        ` · ${number(page.total)} player${page.total === 1 ? "" : "s"}${state.search ? " matching" : ""}` }),
      columns: [
        { title: "Place", class: "num", value: row => number(row.place) },
        { title: "Player", value: row => el("span", {}, link("players", { name: row.username }, row.username),
          row.isPremium ? el("span", { class: "badge badge-gold", text: "premium" }) : null) },
        { title: "Points", class: "num", value: row => number(row.points) },
        { title: "Reached", class: "nowrap", value: row => dateTime(row.reachedAt) },
      ],
      options: () => ({ empty: state.search ? "No player of this week has such a name." : "Nobody has points in this week yet.",
        rowClass: row => row.place <= 3 ? "place-" + row.place : null }),
    });
    picker.addEventListener("change", () => { state.week = Number(picker.value); standings.first(); });
    let typing = 0;
    search.addEventListener("input", () => {
      clearTimeout(typing);
      typing = setTimeout(() => { state.search = search.value.trim(); standings.first(); }, 250);
    });
    await standings.show();
  },
};
