// Charts drawn by the server's copy of Debian's libjs-chart.js (chart.js/ beside the pages). The
// library is loaded on first use; when the server has none, the chart's place says so and the rest
// of the page works.
import { el, clear, message } from "./dom.js";

export const COLORS = ["#7b2ff7", "#ff4f81", "#3ec6ff", "#2ecc71", "#ff9900", "#ffce26", "#3d1480", "#1784c9"];

let library = null;
const shown = new Set();

function load() {
  if (!library) {
    library = import("../chart.js/chart.esm.js").then(module => {
      module.Chart.register(...module.registerables);
      module.Chart.defaults.font.family = getComputedStyle(document.body).fontFamily;
      module.Chart.defaults.color = "#5b5470";
      return module.Chart;
    });
    library.catch(() => { library = null; });
  }
  return library;
}

// Destroys the charts of the page left behind.
export function destroyCharts() {
  for (const chart of shown) chart.destroy();
  shown.clear();
}

// A bar or line chart of series over the same labels: series [{label, data}]. Returns its box,
// which fills in once the library has loaded.
export function chart({ type = "bar", labels, series, title, stacked = false, height = "medium" }) {
  const canvas = el("canvas", { role: "img", "aria-label": title });
  const box = el("div", { class: "chart chart-" + height }, canvas);
  load().then(Chart => {
    if (!box.isConnected) return;
    shown.add(new Chart(canvas, {
      type,
      data: {
        labels,
        datasets: series.map((one, index) => {
          const color = COLORS[index % COLORS.length];
          return {
            label: one.label, data: one.data, backgroundColor: type === "line" ? color + "33" : color,
            borderColor: color, borderWidth: type === "line" ? 2 : 0, borderRadius: type === "bar" ? 4 : 0,
            pointRadius: type === "line" ? 2 : 0, cubicInterpolationMode: "monotone", fill: type === "line" && series.length === 1,
          };
        }),
      },
      options: {
        responsive: true, maintainAspectRatio: false, animation: false,
        interaction: { mode: "index", intersect: false },
        plugins: { legend: { display: series.length > 1, position: "bottom", labels: { boxWidth: 12 } } },
        scales: {
          x: { stacked, grid: { display: false }, ticks: { maxRotation: 0, autoSkipPadding: 12 } },
          y: { stacked, beginAtZero: true, ticks: { precision: 0 }, grid: { color: "#ece7f5" } },
        },
      },
    }));
  }, () => {
    clear(box, message("muted", "No chart: the server has no chart library (Debian's libjs-chart.js)."));
  });
  return box;
}

// "2026-12-24" -> "24 Dec", the labels of a day axis.
export function dayLabel(date) {
  const [year, month, day] = date.split("-").map(Number);
  return new Date(Date.UTC(year, month - 1, day)).toLocaleDateString("en-GB", { day: "numeric", month: "short", timeZone: "UTC" });
}
