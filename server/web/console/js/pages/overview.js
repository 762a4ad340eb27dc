import { get } from "../api.js";
import { chart, dayLabel } from "../charts.js";
import { card, el, figures, number } from "../dom.js";

export default {
  title: "Overview",
  async render(view) {
    const data = await get("overview");
    const days = data.last30Days;
    const labels = days.map(day => dayLabel(day.date));
    const daily = (title, field, type) => card(title,
      chart({ type, labels, title, series: [{ label: title, data: days.map(day => day[field]) }] }));
    view.querySelector(".page-head").append(el("p", { class: "page-note", text: `Today is ${data.today} (UTC), week ${data.week}.` }));
    view.append(
      figures([
        { label: "Players", value: number(data.players.total), accent: "purple" },
        { label: "Active today", value: number(data.players.activeToday), accent: "pink" },
        { label: "Active this week", value: number(data.players.activeThisWeek), accent: "sky" },
        { label: "New today", value: number(data.players.newToday), accent: "green" },
        { label: "Free-play games today", value: number(data.gamesToday.freePlay), accent: "orange" },
        { label: "Daily challenges today", value: number(data.gamesToday.challenge), accent: "gold" },
      ]),
      el("div", { class: "grid" },
        daily("Free-play games a day", "freePlayGames", "bar"),
        daily("Daily challenges completed a day", "challengesCompleted", "bar"),
        daily("New players a day", "newPlayers", "line")));
  },
};
