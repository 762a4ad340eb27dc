// The console's frame: sign-in, the navigation between pages (the part of the address after "#",
// e.g. "#players?name=scratchqueen"), sign-out.
import { api, ApiError, onSignedOut, setSession } from "./api.js";
import { destroyCharts } from "./charts.js";
import { el, clear, message, dateTime } from "./dom.js";
import overview from "./pages/overview.js";
import weeks from "./pages/weeks.js";
import players from "./pages/players.js";
import pictures from "./pages/pictures.js";
import config from "./pages/config.js";
import analytics from "./pages/analytics.js";
import crashes from "./pages/crashes.js";

const PAGES = { overview, weeks, players, pictures, config, analytics, crashes };

const signin = document.getElementById("signin");
const form = document.getElementById("signin-form");
const secret = document.getElementById("secret");
const signinButton = document.getElementById("signin-button");
const signinMessage = document.getElementById("signin-message");
const app = document.getElementById("app");
const main = document.getElementById("main");

function showSignIn(text, kind = "error") {
  destroyCharts();
  app.hidden = true;
  signin.hidden = false;
  signinMessage.hidden = !text;
  signinMessage.className = "message message-" + kind;
  signinMessage.textContent = text || "";
  secret.value = "";
  secret.focus();
}

function showClosed(text) {
  showSignIn(text, "error");
  for (const control of form.elements) control.disabled = true;
}

function showApp(session) {
  setSession(session);
  signin.hidden = true;
  app.hidden = false;
  document.getElementById("session-note").textContent = "Signed in until " + dateTime(session.expiresAt);
  route();
}

// "#players?name=abc" -> ["players", {name: "abc"}]
function currentPage() {
  const [name, search] = window.location.hash.slice(1).split("?");
  return [PAGES[name] ? name : "overview", Object.fromEntries(new URLSearchParams(search || ""))];
}

async function route() {
  if (app.hidden) return;
  const [name, parameters] = currentPage();
  const page = PAGES[name];
  const nav = document.getElementById("nav");
  for (const link of nav.querySelectorAll("a")) {
    if (link.dataset.page !== name) {
      link.removeAttribute("aria-current");
      continue;
    }
    link.setAttribute("aria-current", "page");
    // On a phone the links are a row that scrolls: the current one is brought into it.
    if (link.offsetLeft + link.offsetWidth > nav.scrollLeft + nav.clientWidth || link.offsetLeft < nav.scrollLeft) {
      nav.scrollLeft = link.offsetLeft - 12;
    }
  }
  document.title = page.title + " · Peelora console";
  destroyCharts();
  const view = el("div", { class: "view", "data-page": name, "data-state": "loading" },
    el("header", { class: "page-head" }, el("h1", { text: page.title })),
    el("p", { class: "loading", text: "Loading…" }));
  clear(main, view);
  try {
    await page.render(view, parameters);
    view.querySelector(".loading")?.remove();
    view.dataset.state = "ready";
  } catch (error) {
    if (error instanceof ApiError && error.status === 401) return;
    view.querySelector(".loading")?.remove();
    view.append(message("error", error.message || String(error)));
    view.dataset.state = "failed";
  }
}

form.addEventListener("submit", async event => {
  event.preventDefault();
  signinButton.disabled = true;
  signinMessage.hidden = true;
  try {
    const session = await api("POST", "session", { secret: secret.value });
    secret.value = "";
    showApp(session);
  } catch (error) {
    if (error.body && error.body.closed) showClosed(error.message);
    else showSignIn(error.message);
  } finally {
    signinButton.disabled = false;
  }
});

document.getElementById("signout").addEventListener("click", async () => {
  try {
    await api("DELETE", "session");
  } catch {
    // Signed out either way: the session is forgotten here.
  }
  setSession(null);
  showSignIn("Signed out.", "info");
});

onSignedOut(() => {
  setSession(null);
  showSignIn("The session has ended; sign in again.", "info");
});

window.addEventListener("hashchange", route);

async function start() {
  try {
    const session = await api("GET", "session");
    if (!session.open) showClosed(session.error || "The console is closed.");
    else if (session.signedIn) showApp(session);
    else showSignIn("");
  } catch (error) {
    showSignIn(error.message);
  }
}

start();
