'use strict';
// Debian's Chromium with the built extension, started by Playwright on a session's X server with
// the session's HOME and XDG folders. Its profile is $XDG_CONFIG_HOME/chromium, where
// `kestrova-dozi --register` wrote the native host's manifest; the host inherits the browser's
// environment, so it finds the program's socket in the session's XDG_RUNTIME_DIR and starts the
// program on the session's display.

const path = require('node:path');
const { waitFor, FILL_TIMEOUT_MS } = require('./wait');

// playwright-core comes from the build folder's node_modules (NODE_PATH) or from KESTROVA_PLAYWRIGHT.
const { chromium } = require(process.env.KESTROVA_PLAYWRIGHT || 'playwright-core');

const EXTENSION_ID = 'dnijlmlkpaknldhgkmakfkihknofjhje';
const CHROMIUM = process.env.KESTROVA_CHROMIUM || '/usr/bin/chromium';

function extensionFolder() {
  const folder = process.env.KESTROVA_EXTENSION_DIR;
  if (!folder) throw new Error('KESTROVA_EXTENSION_DIR is not set');
  return folder;
}

// A persistent browser context of the session; lang sets the browser's language (on Linux Chromium
// takes it from LANGUAGE, and only for the languages whose texts Debian's chromium-l10n brings:
// any other falls back to en-US), profile the
// profile folder (the one that holds the registered host by default).
async function launchBrowser(session, { lang, profile = path.join(session.config, 'chromium') } = {}) {
  const extension = extensionFolder();
  const args = [
    '--headless=new',
    `--load-extension=${extension}`,
    `--disable-extensions-except=${extension}`,
    '--host-resolver-rules=MAP * 127.0.0.1',
    '--window-size=1024,768',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const env = { ...session.env };
  if (lang) {
    args.push(`--lang=${lang}`);
    env.LANGUAGE = lang.replace('-', '_');
  }
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: false,
    args,
    ignoreDefaultArgs: ['--disable-extensions'],
    env,
    viewport: { width: 1024, height: 768 },
    timeout: 60000,
  });
  return context;
}

// The extension's service worker (it starts with the browser; a restarted one is found again).
async function extensionWorker(context) {
  const current = context.serviceWorkers().find((worker) => worker.url().startsWith(`chrome-extension://${EXTENSION_ID}/`));
  if (current) return current;
  const worker = await context.waitForEvent('serviceworker', {
    predicate: (candidate) => candidate.url().startsWith(`chrome-extension://${EXTENSION_ID}/`),
    timeout: FILL_TIMEOUT_MS,
  });
  return worker;
}

// The browser's tab id of page, as the extension sees it.
async function tabIdOf(context, page) {
  const worker = await extensionWorker(context);
  const tabs = await worker.evaluate(() => chrome.tabs.query({}));
  const tab = tabs.find((candidate) => candidate.url === page.url());
  if (!tab) throw new Error(`no tab shows ${page.url()} among ${JSON.stringify(tabs.map((t) => t.url))}`);
  return tab.id;
}

// The values of the given fields (selector -> value) of a page or frame.
function fieldValues(frame, selectors) {
  return frame.evaluate((list) => Object.fromEntries(list.map((selector) => {
    const element = document.querySelector(selector);
    return [selector, element ? element.value : null];
  })), selectors);
}

// Waits until every field of expected (selector -> value) holds its value; returns all values.
async function waitForValues(frame, expected, what = 'the fill') {
  const selectors = Object.keys(expected);
  let values;
  try {
    await waitFor(async () => {
      values = await fieldValues(frame, selectors);
      return selectors.every((selector) => values[selector] === expected[selector]);
    }, FILL_TIMEOUT_MS, what);
  } catch (error) {
    error.message += `: expected ${JSON.stringify(expected)}, found ${JSON.stringify(values)}`;
    throw error;
  }
  return values;
}

module.exports = { launchBrowser, extensionWorker, tabIdOf, fieldValues, waitForValues, EXTENSION_ID };
