// Addresses of the console's pages: "#players?name=scratchqueen".
import { el } from "./dom.js";

export function address(page, parameters = {}) {
  const search = new URLSearchParams(parameters).toString();
  return "#" + page + (search ? "?" + search : "");
}

export function go(page, parameters = {}) {
  window.location.hash = address(page, parameters).slice(1);
}

export function link(page, parameters, text) {
  return el("a", { href: address(page, parameters), text });
}
