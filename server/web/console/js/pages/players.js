import { ApiError, get, query } from "../api.js";
import { chart, dayLabel } from "../charts.js";
import { card, clear, date, dateTime, el, figures, message, number, table } from "../dom.js";
import { go, link } from "../nav.js";
import { pagedTable } from "../paged.js";

const LIMIT = 20;

async function details(name) {
  try {
    return await get("player" + query({ name }));
  } catch (error) {
    if (error instanceof ApiError && error.status === 404) return null;
    throw error;
  }
}

function showPlayer(player) {
  const weeks = [...player.weeks].reverse();
  const days = [...player.days].reverse();
  return el("div", { class: "player" },
    el("h2", { class: "player-name" }, player.username,
      player.isPremium ? el("span", { class: "badge badge-gold", text: "premium" }) : null),
    figures([
      { label: "First seen", value: date(player.firstSeen), note: dateTime(player.firstSeen), accent: "purple" },
      { label: "Last seen", value: date(player.lastSeen), note: dateTime(player.lastSeen), accent: "pink" },
      { label: "Weeks with points", value: number(player.weeks.length), accent: "sky" },
      { label: "Games in the last 60 days", value: number(player.days.reduce((sum, day) => sum + day.freePlayGames + day.challengesCompleted, 0)), accent: "green" },
    ]),
    el("div", { class: "grid grid-2" },
      card("Weekly points", weeks.length === 0 ? message("muted", "No points in any week.") : chart({
        type: "bar", title: "Weekly points", labels: weeks.map(week => `Week ${week.week}`),
        series: [{ label: "Points", data: weeks.map(week => week.points) }] })),
      card("Games a day", days.length === 0 ? message("muted", "No games in the last 60 days.") : chart({
        type: "bar", title: "Games a day", stacked: true, labels: days.map(day => dayLabel(day.date)),
        series: [{ label: "Free play", data: days.map(day => day.freePlayGames) },
          { label: "Daily challenge", data: days.map(day => day.challengesCompleted) }] }))),
    card("Weeks",
      table([
        { title: "Week", value: row => link("weeks", { week: row.week }, `Week ${row.week}`) },
        { title: "Starts", class: "nowrap", value: row => date(row.start) },
        { title: "Points", class: "num", value: row => number(row.points) },
      ], player.weeks, { empty: "No points in any week." })));
}

// Without a name: the running week's leaders, each a way into the player's page.
async function leaders() {
  const weeks = await get("weeks");
  const page = await get(`weeks/${weeks.runningWeek.week}/standings` + query({ limit: 10 }));
  return card(`Leading week ${page.week}`, table([
    { title: "Place", class: "num", value: row => number(row.place) },
    { title: "Player", value: row => link("players", { name: row.username }, row.username) },
    { title: "Points", class: "num", value: row => number(row.points) },
  ], page.players, { empty: "Nobody has points this week yet." }));
}

export default {
  title: "Players",
  async render(view, parameters) {
    const search = el("input", { type: "search", placeholder: "User name, or its beginning", "aria-label": "User name",
      spellcheck: "false", autocomplete: "off", value: parameters.name || "" });
    const form = el("form", { class: "toolbar", role: "search" }, search,
      el("button", { type: "submit", class: "button button-primary", text: "Look up" }));
    const matches = el("div");
    const shown = el("div");
    view.append(card("Look up a player", el("p", { class: "card-note",
      text: "Players are found by their user name only; the console never shows a device id." }), form, matches), shown);

    const matching = pagedTable(matches, {
      load: offset => get("players" + query({ search: parameters.name, offset, limit: LIMIT })),
      rows: page => page.players,
      head: () => message("info", `No player is called "${parameters.name}". Players whose names start so:`),
      columns: [
        { title: "Player", value: row => link("players", { name: row.username }, row.username) },
        { title: "Premium", value: row => row.isPremium ? el("span", { class: "badge badge-gold", text: "premium" }) : "" },
        { title: "First seen", class: "nowrap", value: row => dateTime(row.firstSeen) },
      ],
      options: () => ({ empty: "No player's name starts so." }),
    });
    form.addEventListener("submit", event => {
      event.preventDefault();
      go("players", search.value.trim() ? { name: search.value.trim() } : {});
    });

    if (!parameters.name) {
      clear(shown, await leaders());
      return;
    }
    const player = await details(parameters.name);
    if (player) clear(shown, showPlayer(player));
    else await matching.show();
  },
};
