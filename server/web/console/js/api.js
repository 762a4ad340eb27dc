// The console's JSON API (docs/console.md) under api/, beside the pages. Writes carry the session's
// CSRF token; an answer that the session is gone (401) hands over to signedOut.

let csrfToken = null;
let signedOut = () => {};

export class ApiError extends Error {
  constructor(status, message, body) {
    super(message);
    this.status = status;
    this.body = body;
  }
}

export function setSession(session) {
  csrfToken = session && session.csrfToken ? session.csrfToken : null;
}

export function onSignedOut(handler) {
  signedOut = handler;
}

// Query text from an object, leaving out empty values.
export function query(parameters) {
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(parameters)) {
    if (value !== undefined && value !== null && value !== "") search.set(key, String(value));
  }
  const text = search.toString();
  return text ? "?" + text : "";
}

export async function api(method, path, body) {
  const headers = { Accept: "application/json" };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  if (method !== "GET" && csrfToken) headers["X-CSRF-Token"] = csrfToken;
  let response;
  try {
    response = await fetch(new URL("api/" + path, document.baseURI), {
      method, headers, credentials: "same-origin", cache: "no-store",
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch {
    throw new ApiError(0, "The server cannot be reached. Is it running?", null);
  }
  let data = null;
  try {
    data = await response.json();
  } catch {
    data = null;
  }
  if (!response.ok) {
    const text = data && typeof data.error === "string" ? data.error : `The server answered ${response.status}`;
    const error = new ApiError(response.status, text, data);
    if (response.status === 401 && !path.startsWith("session")) signedOut(error);
    throw error;
  }
  return data;
}

export const get = path => api("GET", path);

// A lookup that the page asks for again as the operator types or pages: draws the answer of the
// latest request only, so a slow older answer never overwrites a newer one. A failure is drawn as
// {error}.
export function latestOnly({ load, draw }) {
  let asked = 0;
  return async () => {
    const mine = ++asked;
    let result;
    try {
      result = await load();
    } catch (error) {
      if (error instanceof ApiError && error.status === 401) return;
      result = { error };
    }
    if (mine === asked) draw(result);
  };
}
