// Kestrova Dozi's background: the one place that talks to the native host.
//
// Content scripts ask for a page's login ("get") and hand over a submitted one ("set"); subframes
// report that they finished loading so the top frame can look for a late login frame; the toolbar
// menu relays its commands. Nothing here must outlive the worker: the native port is reopened on
// demand and every request carries its own id, so a stopped and restarted worker loses nothing
// but requests that were in flight, and those already count as failed.

"use strict";

const api = globalThis.browser ?? globalThis.chrome;

const HOST_NAME = "tolvanesoft.kestrova_dozi";
// The port closes after this long without requests, so the worker may sleep.
const IDLE_CLOSE_MS = 60 * 1000;
// A capture waits for the user's answer in the program, so a reply may take minutes.
const REPLY_TIMEOUT_MS = 5 * 60 * 1000;
// The commands the toolbar menu may send; content scripts have their own two messages.
const MENU_COMMANDS = new Set(["show", "put", "finder"]);

// One lazily opened native-messaging port shared by all requests. Replies are matched to their
// requests by "id"; a disconnect fails every pending request as "unreachable".
class NativeHostChannel {
  #hostName;
  #port = null;
  #nextId = 1;
  #pending = new Map(); // id -> { resolve, timer }
  #idleTimer = null;

  constructor(hostName) {
    this.#hostName = hostName;
  }

  // Sends one request object (without id) and resolves with the host's reply, or with
  // { ok: false, error } when the host cannot be reached or does not answer in time. Never rejects.
  request(message) {
    this.#cancelIdleClose();
    const id = this.#nextId++;
    return new Promise((resolve) => {
      const timer = setTimeout(() => this.#settle(id, failure("timeout")), REPLY_TIMEOUT_MS);
      this.#pending.set(id, { resolve, timer });
      try {
        this.#openPort().postMessage({ ...message, id });
      } catch (error) {
        // The port died between opening and posting (host missing, browser refused it).
        this.#dropPort();
        this.#settle(id, failure("unreachable"));
      }
    });
  }

  #openPort() {
    if (this.#port) return this.#port;
    const port = api.runtime.connectNative(this.#hostName);
    port.onMessage.addListener((reply) => this.#onReply(reply));
    port.onDisconnect.addListener(() => {
      // Reading the error keeps Chromium from reporting it as unchecked.
      void (api.runtime.lastError ?? port.error);
      if (this.#port === port) this.#port = null;
      this.#failAll("unreachable");
    });
    this.#port = port;
    return port;
  }

  #onReply(reply) {
    if (reply === null || typeof reply !== "object") return;
    this.#settle(reply.id, reply);
  }

  #settle(id, reply) {
    const entry = this.#pending.get(id);
    if (!entry) return;
    this.#pending.delete(id);
    clearTimeout(entry.timer);
    entry.resolve(reply);
    if (this.#pending.size === 0) this.#scheduleIdleClose();
  }

  #failAll(error) {
    for (const id of [...this.#pending.keys()]) this.#settle(id, failure(error));
  }

  #scheduleIdleClose() {
    this.#cancelIdleClose();
    if (!this.#port) return;
    this.#idleTimer = setTimeout(() => {
      this.#idleTimer = null;
      if (this.#pending.size === 0) this.#dropPort();
    }, IDLE_CLOSE_MS);
  }

  #cancelIdleClose() {
    if (this.#idleTimer !== null) clearTimeout(this.#idleTimer);
    this.#idleTimer = null;
  }

  #dropPort() {
    const port = this.#port;
    this.#port = null;
    if (port) {
      try {
        port.disconnect();
      } catch {
        // Already gone.
      }
    }
  }
}

function failure(error) {
  return { ok: false, error };
}

const host = new NativeHostChannel(HOST_NAME);

function isExtensionPage(sender) {
  return sender.id === api.runtime.id && typeof sender.url === "string" &&
    sender.url.startsWith(api.runtime.getURL(""));
}

// A content script's message: the page logic lives in the top frame, so only the top frame may
// ask for or hand over a login, always for the top frame's own address. Subframes only report
// their completion. Returns a promise of the answer, or undefined when there is none to give.
function handleContentMessage(message, sender) {
  const tabId = sender.tab?.id;
  if (tabId === undefined) return undefined;
  const fromTopFrame = sender.frameId === 0;
  switch (message.kind) {
    case "get":
      if (!fromTopFrame) return Promise.resolve(failure("not-top-frame"));
      return host.request({ command: "get", url: sender.url });
    case "set":
      if (!fromTopFrame) return Promise.resolve(failure("not-top-frame"));
      if (typeof message.user !== "string" || typeof message.password !== "string") {
        return Promise.resolve(failure("bad-request"));
      }
      return host.request({
        command: "set", url: sender.url, user: message.user, password: message.password,
      });
    case "frameComplete":
      if (!fromTopFrame) {
        Promise.resolve(api.tabs.sendMessage(tabId, { kind: "frameComplete" }, { frameId: 0 }))
          .catch(() => {});
      }
      return undefined;
    default:
      return undefined;
  }
}

// A toolbar menu command: { kind: "host", request: { command, url? }, wait }. With wait false
// the answer only says the request went out, so the menu can close at once while the program
// works (Add/Edit Site lasts as long as the user edits).
function handleMenuMessage(message) {
  if (message.kind !== "host") return undefined;
  const request = message.request;
  if (!request || !MENU_COMMANDS.has(request.command)) {
    return Promise.resolve(failure("bad-request"));
  }
  const outgoing = { command: request.command };
  if (request.command !== "show") {
    if (typeof request.url !== "string") return Promise.resolve(failure("bad-request"));
    outgoing.url = request.url;
  }
  const reply = host.request(outgoing);
  return message.wait ? reply : Promise.resolve({ ok: true, sent: true });
}

api.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message === null || typeof message !== "object") return false;
  const answer = isExtensionPage(sender)
    ? handleMenuMessage(message)
    : handleContentMessage(message, sender);
  if (!answer) return false;
  answer.then(sendResponse, () => sendResponse(failure("unreachable")));
  return true;
});
