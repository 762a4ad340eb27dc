import { api, get, query } from "../api.js";
import { card, clear, el, figures, message, number, percent, table } from "../dom.js";
import { pagedTable } from "../paged.js";

const LIMIT = 25;
// Judged only with enough guesses: too hard when fewer than half guess right, too easy when nearly
// everybody does with three quarters of the card still on.
const MIN_GUESSES = 5;
const HARD_BELOW = 0.5;
const EASY_ABOVE = 0.9;
const EASY_REVEALED_BELOW = 0.25;
// The first click on a column sorts the way that brings problems up.
const FIRST_ORDER = { id: "asc", category: "asc", guesses: "desc", correctShare: "asc", revealedShare: "desc" };
// The orders of the sort list (the one control for it on a phone, where the table has no header).
const ORDERS = [
  ["correctShare asc", "Hardest first: fewest right"], ["correctShare desc", "Easiest first: most right"],
  ["revealedShare desc", "Most scratched first"], ["revealedShare asc", "Least scratched first"],
  ["guesses desc", "Most guessed first"], ["id asc", "Catalogue order"], ["category asc", "By category"],
];

function verdict(picture) {
  if (picture.guesses < MIN_GUESSES || picture.correctShare === null) return null;
  if (picture.correctShare < HARD_BELOW) return "hard";
  if (picture.correctShare > EASY_ABOVE && picture.revealedShare < EASY_REVEALED_BELOW) return "easy";
  return null;
}

function thumbnail(picture) {
  const answer = picture.options.filter(option => option.correct).map(option => option.name).join(", ");
  let sameOrigin = false;
  try {
    sameOrigin = new URL(picture.thumbnailUrl, document.baseURI).origin === window.location.origin;
  } catch {
    sameOrigin = false;
  }
  // The pages load nothing from elsewhere: a picture added by its own address is not fetched here.
  return sameOrigin
    ? el("img", { class: "thumb", src: picture.thumbnailUrl, alt: answer, loading: "lazy", width: 55, height: 60 })
    : el("a", { class: "thumb thumb-external", href: picture.url, target: "_blank", rel: "noreferrer noopener", title: picture.url, text: "link" });
}

function meter(share, kind) {
  if (share === null || share === undefined) return el("span", { class: "muted", text: "–" });
  const bar = el("span", { class: "meter-bar meter-" + kind });
  bar.style.width = Math.round(share * 100) + "%";
  return el("span", { class: "meter" }, el("span", { class: "meter-track" }, bar), el("span", { class: "meter-value", text: percent(share) }));
}

function counts(data) {
  return el("div", { class: "grid grid-2 grid-top" },
    figures([
      { label: "Pictures", value: number(data.counts.total), accent: "purple" },
      { label: "In free play", value: number(data.counts.byUse.freePlay), accent: "sky" },
      { label: "In daily challenges", value: number(data.counts.byUse.challenge), accent: "pink" },
      { label: "Categories", value: number(data.categories.length), accent: "gold" },
    ], "figures-square"),
    card("By category", table([
      { title: "Category", value: row => row.category },
      { title: "Pictures", class: "num", value: row => number(row.total) },
      { title: "Free play", class: "num", value: row => number(row.freePlay) },
      { title: "Challenge", class: "num", value: row => number(row.challenge) },
    ], data.counts.byCategory, { empty: "The catalogue is empty." })));
}

function addForm(categories, added) {
  const category = el("select", { name: "category", required: true },
    categories.map(name => el("option", { value: name, text: name })));
  const url = el("input", { name: "url", type: "url", required: true, placeholder: "https://…/picture.jpg", spellcheck: "false" });
  const allowedFreePlay = el("input", { name: "allowedFreePlay", type: "checkbox", checked: true });
  const shouldBeScaled = el("input", { name: "shouldBeScaled", type: "checkbox" });
  const challengeVersion = el("input", { name: "challengeVersion", type: "number", value: "-1", step: "1", required: true });
  const options = [1, 2, 3, 4].map(index => ({
    name: el("input", { name: "option" + index, type: "text", required: true, placeholder: "Option " + index, maxlength: 200 }),
    correct: el("input", { name: "correct" + index, type: "checkbox", checked: index === 1, "aria-label": `Option ${index} is correct` }),
  }));
  const result = el("div", { class: "form-result" });
  const submit = el("button", { type: "submit", class: "button button-primary", text: "Add picture" });
  const form = el("form", { class: "form add-picture", autocomplete: "off" },
    el("div", { class: "form-grid" },
      el("label", {}, el("span", { text: "Category" }), category),
      el("label", { class: "wide" }, el("span", { text: "Address of the picture" }), url),
      el("label", {}, el("span", { text: "Challenge version" }), challengeVersion),
      el("label", { class: "check" }, allowedFreePlay, el("span", { text: "Used in free play" })),
      el("label", { class: "check" }, shouldBeScaled, el("span", { text: "Scale to the card (else trimmed)" }))),
    el("fieldset", { class: "options" }, el("legend", { text: "Answers (tick the correct ones)" }),
      options.map(option => el("label", { class: "option" }, option.correct, option.name))),
    el("div", { class: "form-actions" }, submit, result));
  form.addEventListener("submit", async event => {
    event.preventDefault();
    const picture = {
      category: category.value, url: url.value.trim(), shouldBeScaled: shouldBeScaled.checked,
      allowedFreePlay: allowedFreePlay.checked, challengeVersion: Number.parseInt(challengeVersion.value, 10),
    };
    options.forEach((option, index) => {
      picture["option" + (index + 1)] = { name: option.name.value.trim(), correct: option.correct.checked };
    });
    submit.disabled = true;
    try {
      const reply = await api("POST", "pictures", picture);
      clear(result, message("success", `Added picture ${reply.picture.id} to "${reply.picture.category}".`));
      url.value = "";
      for (const option of options) option.name.value = "";
      added();
    } catch (error) {
      clear(result, message("error", error.message));
    } finally {
      submit.disabled = false;
    }
  });
  return form;
}

export default {
  title: "Pictures",
  async render(view) {
    const state = { category: "", use: "", sort: "correctShare", order: "asc" };
    const category = el("select", { "aria-label": "Category" }, el("option", { value: "", text: "All categories" }));
    const use = el("select", { "aria-label": "Use" }, el("option", { value: "", text: "Free play and challenge" }),
      el("option", { value: "freePlay", text: "Free play" }), el("option", { value: "challenge", text: "Daily challenge" }));
    const order = el("select", { "aria-label": "Order" }, ORDERS.map(([value, text]) => el("option", { value, text })),
      el("option", { value: "", text: "As sorted in the table", hidden: true }));
    const summary = el("div");
    const list = el("div");
    const adding = el("div");
    view.append(summary,
      card("Pictures", el("p", { class: "card-note", text: "From the players' guesses: the share of right answers and how much of the card " +
        `they scratched away. With ${MIN_GUESSES} guesses or more a picture is marked too hard below ${percent(HARD_BELOW)} right, ` +
        `too easy above ${percent(EASY_ABOVE)} right with less than ${percent(EASY_REVEALED_BELOW)} scratched.` }),
        el("div", { class: "toolbar" }, category, use, order), list),
      card("Add a picture", el("p", { class: "card-note", text: "The same checks as the administration tool's: an http(s) address " +
        "the catalogue does not hold, one of its categories, four different answers, at least one correct." }), adding));

    let categories = null;
    const pictures = pagedTable(list, {
      load: offset => get("pictures" + query({ category: state.category, use: state.use, sort: state.sort, order: state.order,
        offset, limit: LIMIT })),
      rows: page => page.pictures,
      seen: page => {
        if (!categories) {
          categories = page.categories;
          category.append(...categories.map(name => el("option", { value: name, text: name })));
          clear(adding, addForm(categories, () => pictures.show()));
        }
        clear(summary, counts(page));
      },
      columns: [
        { title: "", class: "thumb-cell", value: thumbnail },
        { title: "#", sortKey: "id", class: "num", value: row => String(row.id) },
        { title: "Category", sortKey: "category", value: row => el("span", {}, el("span", { class: "block", text: row.category }),
          el("span", { class: "badge " + (row.use === "freePlay" ? "badge-sky" : "badge-pink"),
            text: row.use === "freePlay" ? "free play" : "challenge" })) },
        { title: "Answer", class: "answer-cell", value: row => {
          const judged = verdict(row);
          return el("span", {},
            el("strong", { class: "block", text: row.options.filter(o => o.correct).map(o => o.name).join(", ") },
              judged ? el("span", { class: "badge badge-" + judged, text: judged === "hard" ? "too hard" : "too easy" }) : null),
            el("span", { class: "muted small block", text: row.options.filter(o => !o.correct).map(o => o.name).join(" · ") }));
        } },
        { title: "Guesses", sortKey: "guesses", class: "num", value: row => number(row.guesses) },
        { title: "Right", sortKey: "correctShare", value: row => meter(row.correctShare, "right") },
        { title: "Scratched", sortKey: "revealedShare", value: row => meter(row.revealedShare, "scratched") },
      ],
      options: () => ({
        empty: "No pictures with these filters.",
        sorted: { key: state.sort, descending: state.order === "desc" },
        onSort: key => {
          state.order = key === state.sort ? (state.order === "asc" ? "desc" : "asc") : FIRST_ORDER[key];
          state.sort = key;
          order.value = ORDERS.some(([value]) => value === `${state.sort} ${state.order}`) ? `${state.sort} ${state.order}` : "";
          pictures.first();
        },
        rowClass: row => verdict(row) ? "row-" + verdict(row) : null,
        stack: true,
      }),
    });
    category.addEventListener("change", () => { state.category = category.value; pictures.first(); });
    use.addEventListener("change", () => { state.use = use.value; pictures.first(); });
    order.addEventListener("change", () => {
      [state.sort, state.order] = order.value.split(" ");
      pictures.first();
    });
    await pictures.show();
  },
};
