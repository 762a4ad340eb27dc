// A paged list of the API drawn into a box: an optional head, one page as a table, the pager.
// load(offset) fetches a page (with "offset", "limit", "total"); rows(page) picks its entries;
// options(page) gives the table's options; seen(page), when given, sees every page drawn.
// show() loads the page shown again, first() goes back to the first page (a filter changed).
import { latestOnly } from "./api.js";
import { clear, message, pager, table } from "./dom.js";

export function pagedTable(box, { load, rows, columns, options = () => ({}), head = () => null, seen = () => {} }) {
  let offset = 0;
  const show = latestOnly({
    load: () => load(offset),
    draw: page => {
      if (page.error) return clear(box, message("error", page.error.message));
      seen(page);
      clear(box, head(page), table(columns, rows(page), options(page)), pager(page, next => { offset = next; show(); }));
    },
  });
  return {
    show,
    first: () => {
      offset = 0;
      return show();
    },
  };
}
