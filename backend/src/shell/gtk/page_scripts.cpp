/*
 * Builds the two scripts that GTK page views get at document start, and both act only in the top
 * frame of a page on the nivolet: scheme. The page API script exposes a frozen window.__NIVOLET__
 * with the window label, invoke and listen. invoke posts each call as JSON text through the
 * nivolet message handler and keeps its promise pending until the program calls
 * window.__NIVOLET_REPLY__ with the call id and the reply text. Events reach the matching listen
 * handlers through window.__NIVOLET_EVENT__. The link script has no API of its own: it calls
 * window.__NIVOLET__.invoke when a click is handled, so the page API must already be defined by
 * then.
 */
#include "shell/gtk/page_scripts.h"

#include <nlohmann/json.hpp>

namespace nivolet::shell::gtk {

namespace {

// Written once in kPageApi, as the right side of the label constant, so find meets that occurrence
// and no other.
constexpr std::string_view kLabelMarker = "__LABEL__";

// Injected at document start into the top frame of our own pages only.
constexpr std::string_view kPageApi = R"js((() => {
  "use strict";
  if (window.top !== window || location.protocol !== "nivolet:") return;
  const channel = window.webkit.messageHandlers.nivolet;
  const label = __LABEL__;
  // Call ids are this document's own, so that a late reply to a page this view showed before is never
  // taken for the reply to one of this page's calls.
  const page = crypto.randomUUID();
  let nextCall = 1;
  let nextHandler = 1;
  const pending = new Map();
  const handlers = new Map();
  const asText = (failure) =>
    typeof failure === "string" ? failure : String((failure && failure.message) || failure);

  // The call travels as its JSON text, which the program reads within bounds of its own. An argument the
  // engine cannot write (nested too deeply, holding itself) is named instead, with the engine's reason, so
  // that the command answers it as an argument it cannot read.
  const write = (message, args) => {
    try {
      return JSON.stringify(Object.assign(message, { args }));
    } catch (failure) {
      if (args === null || typeof args !== "object" || Array.isArray(args)) throw failure;
    }
    const members = [];
    const unwritable = {};
    for (const key of Object.keys(args)) {
      let text;
      try {
        text = JSON.stringify(args[key]);
      } catch (failure) {
        unwritable[key] = asText(failure);
        continue;
      }
      if (text !== undefined) members.push(JSON.stringify(key) + ":" + text);
    }
    delete message.args;
    const envelope = JSON.stringify(Object.assign(message, { unwritable }));
    return envelope.slice(0, -1) + ',"args":{' + members.join(",") + "}}";
  };

  const invoke = (command, args) => {
    const id = page + ":" + nextCall++;
    let text;
    try {
      const message = { id, cmd: String(command) };
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        const view = args instanceof ArrayBuffer
          ? new Uint8Array(args) : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        message.bytes = Array.from(view);
        text = JSON.stringify(message);
      } else {
        text = write(message, args === undefined ? {} : args);
      }
    } catch (failure) {
      return Promise.reject(asText(failure));
    }
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      try {
        channel.postMessage(text);
      } catch (failure) {
        pending.delete(id);
        reject(asText(failure));
      }
    });
  };

  // The reply is the envelope's JSON text, read here as data.
  const settle = (idText, replyText) => {
    let id;
    try { id = JSON.parse(idText); } catch (_) { return; }
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let reply;
    try {
      reply = JSON.parse(replyText);
    } catch (failure) {
      call.reject(asText(failure));
      return;
    }
    if (reply !== null && typeof reply === "object" && Object.prototype.hasOwnProperty.call(reply, "err")) {
      call.reject(reply.err);
      return;
    }
    call.resolve(reply === null || reply === undefined ? null : reply.ok);
  };

  const listen = (event, handler) => {
    const name = String(event);
    const id = nextHandler++;
    handlers.set(id, { event: name, handler });
    return invoke("plugin:event|listen", { event: name, handler: id }).then(
      () => () => {
        if (!handlers.delete(id)) return Promise.resolve();
        return invoke("plugin:event|unlisten", { event: name, eventId: id }).then(() => undefined);
      },
      (failure) => { handlers.delete(id); throw failure; });
  };

  const deliver = (event, payloadText) => {
    let payload = null;
    try { payload = JSON.parse(payloadText); } catch (_) { payload = null; }
    for (const entry of Array.from(handlers.values())) {
      if (entry.event !== event) continue;
      try { entry.handler(payload); } catch (failure) { console.error(failure); }
    }
  };

  Object.defineProperty(window, "__NIVOLET_EVENT__", { value: deliver });
  Object.defineProperty(window, "__NIVOLET_REPLY__", { value: settle });
  Object.defineProperty(window, "__NIVOLET__", {
    value: Object.freeze({ label, invoke, listen }),
    enumerable: true,
  });
})();
)js";

// A primary click not handled by the page, without Meta or Alt, on a link with an address that targets
// "_blank" or is clicked with Ctrl or Shift, on an http, https, mailto or tel address, goes to the
// system's default handler instead of the page.
constexpr std::string_view kLinkInterception = R"js((() => {
  "use strict";
  if (window.top !== window || location.protocol !== "nivolet:") return;
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const start = event.target instanceof Element ? event.target : event.target && event.target.parentElement;
    const link = start ? start.closest("a") : null;
    if (!link || !link.hasAttribute("href") || typeof link.href !== "string") return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let address;
    try { address = new URL(link.href); } catch (_) { return; }
    if (!schemes.includes(address.protocol)) return;
    event.preventDefault();
    window.__NIVOLET__.invoke("plugin:opener|open_url", { url: address.href, with: null }).catch(() => {});
  });
})();
)js";

}  // namespace

std::string page_api_script(std::string_view label) {
    std::string script(kPageApi);
    // The marker is present in kPageApi, so at is never npos here.
    const auto at = script.find(kLabelMarker);
    // Dumping the label as JSON turns it into a quoted script string literal with quotes,
    // backslashes and control characters escaped; the label main becomes "main", giving const
    // label = "main";.
    script.replace(at, kLabelMarker.size(), nlohmann::json(std::string(label)).dump());
    return script;
}

// The same text for every window, as it has no marker. A click qualifies when the page has not
// handled it, it is a primary click without Meta or Alt, the link targets _blank or Ctrl or Shift
// is held, and the scheme is http, https, mailto or tel. It then goes to plugin:opener|open_url,
// and a failed open is swallowed.
std::string link_interception_script() { return std::string(kLinkInterception); }

}  // namespace nivolet::shell::gtk
