// Injected by the host into the top frame of every app window, before the page's own scripts.
// The per-run key stays in this closure: frames that are not the top document never receive it.
(function () {
  "use strict";
  // The host injects this only into the app's own documents; a page of any other origin gets nothing.
  if (location.protocol !== "app:" || location.host !== "localhost") return;
  const config = __VARNO_CONFIG__;
  const key = config.key;
  delete config.key;
  const handler = window.webkit.messageHandlers.varno;
  const listeners = new Map();

  function errorText(e) {
    if (typeof e === "string") return e;
    if (e && typeof e.message === "string") return e.message;
    return String(e);
  }

  // The arguments travel as one JSON text: a value that has no JSON form (too deep, cyclic, a BigInt)
  // is refused here at once instead of leaving the call without an answer.
  function argumentText(cmd, args) {
    let text;
    try {
      text = JSON.stringify(args === undefined ? {} : args);
    } catch (e) {
      throw "the arguments of " + cmd + " cannot be sent: " + errorText(e);
    }
    if (typeof text !== "string") throw "the arguments of " + cmd + " cannot be sent: they have no JSON form";
    return text;
  }

  function invoke(cmd, args) {
    const name = String(cmd);
    let text;
    try {
      text = argumentText(name, args);
    } catch (e) {
      return Promise.reject(errorText(e));
    }
    // The host answers with the JSON text of the result, parsed here once, whatever its size.
    return handler.postMessage({ key: key, cmd: name, args: text }).then(
      (answer) => JSON.parse(answer),
      (e) => Promise.reject(errorText(e)),
    );
  }

  async function invokeBinary(cmd, args, body) {
    // No custom headers and no content type: a simple request, so no CORS preflight.
    const query = "?key=" + key + "&args=" + encodeURIComponent(argumentText(String(cmd), args));
    const payload = body instanceof Blob ? await body.arrayBuffer() : body;
    const response = await fetch(config.ipcBase + encodeURIComponent(String(cmd)) + query, {
      method: "POST",
      body: payload === undefined ? null : payload,
    });
    if (!response.ok) throw await response.text();
    const type = response.headers.get("Content-Type") || "";
    if (type.startsWith("application/json")) return response.json();
    return response.arrayBuffer();
  }

  function listen(event, fn) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(fn);
    return () => listeners.get(name).delete(fn);
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event: String(event), payload: payload === undefined ? null : payload });
  }

  // Called by the host through call_async_javascript_function with data arguments, never pasted script.
  function receive(event, payloadJson) {
    const set = listeners.get(event);
    if (!set) return;
    let payload = null;
    try {
      payload = JSON.parse(payloadJson);
    } catch (_) {
      return;
    }
    for (const fn of [...set]) {
      try {
        fn(payload);
      } catch (e) {
        console.error(e);
      }
    }
  }

  Object.defineProperty(window, "__VARNO_IPC__", {
    value: Object.freeze({ invoke, invokeBinary, listen, emit, config: Object.freeze(config) }),
    writable: false,
    configurable: false,
  });
  Object.defineProperty(window, "__varnoReceive", { value: receive, writable: false, configurable: false });
})();
