// The toolbar button's menu: five commands acting on one tab, the active tab of the current
// window, or the tab named by "?tab=<id>" in this page's address.

"use strict";

const api = globalThis.browser ?? globalThis.chrome;

const CAPTION = "Kestrova Dozi";
const ABOUT_TEXT = "Kestrova Dozi\nThe browser form filler of Kestrova\nTolvaneSoft";
const CANNOT_FIND_TEXT = "Cannot find Kestrova";

// The menu in its two languages. "&" marks the access key; null is a separator.
const MENU = [
  { id: "cmd-show", en: "&Show Kestrova", it: "&Mostra Kestrova", run: () => showKestrova() },
  { id: "cmd-put", en: "Add/Edit Site", it: "Aggiungi/Modifica Sito", run: () => addEditSite() },
  { id: "cmd-find", en: "&Find in Repository", it: "&Trova nel Repository", run: () => findInRepository() },
  null,
  { id: "cmd-reload", en: "Reload an Fill Forms", it: "&Ricarica e Riempi i campi", run: () => reloadAndFill() },
  null,
  { id: "cmd-about", en: "&About Kestrova Dozi", it: "&Informazioni su Kestrova Dozi", run: () => about() },
];

// The Italian menu only for the plain language code "it"; regional forms get the English one.
function menuLanguage() {
  return api.i18n.getUILanguage() === "it" ? "it" : "en";
}

// Splits a menu text at its "&" into the label and the access key (null without one).
function parseMenuText(text) {
  const at = text.indexOf("&");
  if (at < 0 || at === text.length - 1) return { before: text, key: null, after: "" };
  return { before: text.slice(0, at), key: text[at + 1], after: text.slice(at + 2) };
}

// The tab the menu acts on, or undefined when it is gone.
async function targetTab() {
  try {
    const requested = new URLSearchParams(location.search).get("tab");
    if (requested !== null) return await api.tabs.get(Number(requested));
    const [tab] = await api.tabs.query({ active: true, currentWindow: true });
    return tab;
  } catch {
    return undefined;
  }
}

// Sends a request to the program through the background. With wait false it resolves as soon as
// the request went out, so the menu can close while the program works.
async function askHost(request, wait) {
  try {
    const reply = await api.runtime.sendMessage({ kind: "host", request, wait });
    return reply ?? { ok: false, error: "unreachable" };
  } catch {
    return { ok: false, error: "unreachable" };
  }
}

async function showKestrova() {
  await askHost({ command: "show" }, false);
  window.close();
}

// Without a tab to act on, the commands that need one only close the menu.
async function addEditSite() {
  const tab = await targetTab();
  if (tab) await askHost({ command: "put", url: tab.url ?? "" }, false);
  window.close();
}

async function findInRepository() {
  const tab = await targetTab();
  if (!tab) return window.close();
  const reply = await askHost({ command: "finder", url: tab.url ?? "" }, true);
  if (reply.ok === true) window.close();
  else showMessage(CANNOT_FIND_TEXT);
}

async function reloadAndFill() {
  const tab = await targetTab();
  if (tab?.id !== undefined) await Promise.resolve(api.tabs.reload(tab.id)).catch(() => {});
  window.close();
}

function about() {
  showMessage(ABOUT_TEXT);
}

// An information message in place of the menu; OK (or Escape) closes the popup.
function showMessage(text) {
  document.getElementById("menu").hidden = true;
  document.getElementById("message-caption").textContent = CAPTION;
  document.getElementById("message-text").textContent = text;
  document.getElementById("message").hidden = false;
  document.getElementById("message-ok").focus();
}

class Menu {
  #container;
  #items = [];
  #busy = false;

  constructor(container, language) {
    this.#container = container;
    for (const entry of MENU) {
      if (entry === null) {
        const separator = document.createElement("hr");
        separator.className = "menu-separator";
        separator.setAttribute("role", "separator");
        container.append(separator);
        continue;
      }
      const item = this.#createItem(entry, entry[language]);
      container.append(item);
      this.#items.push(item);
    }
    document.addEventListener("keydown", (event) => this.#onKey(event));
  }

  focusFirst() {
    this.#items[0]?.focus();
  }

  #createItem(entry, text) {
    const item = document.createElement("button");
    item.type = "button";
    item.id = entry.id;
    item.className = "menu-item";
    item.setAttribute("role", "menuitem");
    item.dataset.menuText = text;
    const { before, key, after } = parseMenuText(text);
    item.append(before);
    if (key !== null) {
      const underlined = document.createElement("u");
      underlined.textContent = key;
      item.append(underlined);
      item.accessKey = key.toLowerCase();
    }
    item.append(after);
    item.addEventListener("click", () => this.#run(entry));
    item.addEventListener("mouseenter", () => item.focus());
    return item;
  }

  async #run(entry) {
    if (this.#busy) return;
    this.#busy = true;
    try {
      await entry.run();
    } finally {
      this.#busy = false;
    }
  }

  #onKey(event) {
    if (this.#container.hidden || event.altKey || event.ctrlKey || event.metaKey) return;
    const position = this.#items.indexOf(document.activeElement);
    const moveTo = (index) => {
      const count = this.#items.length;
      this.#items[(index + count) % count].focus();
      event.preventDefault();
    };
    switch (event.key) {
      case "ArrowDown": return moveTo(position + 1);
      case "ArrowUp": return moveTo(position < 0 ? -1 : position - 1);
      case "Home": return moveTo(0);
      case "End": return moveTo(-1);
      default: break;
    }
    if (event.key.length !== 1) return;
    const item = this.#items.find((candidate) => candidate.accessKey === event.key.toLowerCase());
    if (item) {
      event.preventDefault();
      item.click();
    }
  }
}

document.addEventListener("keydown", (event) => {
  if (event.key === "Escape") window.close();
});
document.getElementById("message-ok").addEventListener("click", () => window.close());

new Menu(document.getElementById("menu"), menuLanguage()).focusFirst();
