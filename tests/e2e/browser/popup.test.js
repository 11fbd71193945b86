'use strict';
// The toolbar button's menu (popup.html, opened in a tab with ?tab=<id> naming the page it acts
// on): its texts in English and Italian, "Find in Repository" without a running program, and
// "Show Kestrova" starting the program, whose login then appears on the session's X server.
//
// No program runs at the start; the native host is registered, so the menu's commands go through
// the real host, which finds no socket.

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe, before, after } = require('node:test');
const { BrowserFixture, fixtureTest } = require('./support/fixture');
const { launchBrowser, tabIdOf, EXTENSION_ID } = require('./support/browser');
const { waitFor, FILL_TIMEOUT_MS, PROGRAM_START_TIMEOUT_MS } = require('./support/wait');

const MENU_ITEMS = ['#cmd-show', '#cmd-put', '#cmd-find', '#cmd-reload', '#cmd-about'];
const ENGLISH = ['Show Kestrova', 'Add/Edit Site', 'Find in Repository', /^Reload an?d? Fill Forms$/,
                 'About Kestrova Dozi'];
const ITALIAN = ['Mostra Kestrova', 'Aggiungi/Modifica Sito', 'Trova nel Repository', 'Ricarica e Riempi i campi',
                 'Informazioni su Kestrova Dozi'];

// The menu of the extension in a tab, acting on the tab of page.
async function openMenu(context, page) {
  const tabId = await tabIdOf(context, page);
  const menu = await context.newPage();
  await menu.goto(`chrome-extension://${EXTENSION_ID}/popup.html?tab=${tabId}`, { waitUntil: 'load' });
  await menu.waitForSelector('#cmd-show');
  return menu;
}

async function menuTexts(menu) {
  return Promise.all(MENU_ITEMS.map((selector) => menu.textContent(selector).then((text) => text.trim())));
}

function assertTexts(actual, expected, lang) {
  assert.equal(actual.length, expected.length);
  for (const [index, text] of actual.entries()) {
    if (expected[index] instanceof RegExp) assert.match(text, expected[index], `${lang}: ${MENU_ITEMS[index]}`);
    else assert.equal(text, expected[index], `${lang}: ${MENU_ITEMS[index]}`);
  }
}

describe('the toolbar menu', { timeout: 170000 }, () => {
  let fixture;
  const current = () => fixture;

  before(async () => {
    fixture = await BrowserFixture.open({ program: 'none' });
  });

  after(async () => {
    if (fixture) await fixture.close();
  });

  fixtureTest('Find in Repository without the program says it cannot find Kestrova', current, async (f) => {
    const page = await f.openPage(f.url('bank.example', '/login.html'));
    const menu = await openMenu(f.context, page);
    assertTexts(await menuTexts(menu), ENGLISH, 'default language');
    await menu.click('#cmd-find');
    await menu.waitForSelector('#message-text', { state: 'visible', timeout: FILL_TIMEOUT_MS });
    assert.equal(await menu.textContent('#message-text'), 'Cannot find Kestrova');
    assert.equal(await menu.isVisible('#cmd-find'), false, 'the message replaces the menu');
    await menu.close();
    await page.close();
  });

  fixtureTest('Show Kestrova without the program starts it on the display', current, async (f) => {
    assert.deepEqual(f.session.copyProcesses('kestrova'), []);
    const page = await f.openPage(f.url('bank.example', '/login.html'));
    const menu = await openMenu(f.context, page);
    await menu.click('#cmd-show');
    // The program the host started shows its login (which asks for a repository, as none was
    // given) on the session's display.
    // A second start on its way (it hands over to the first and ends) may be the first process
    // seen: any program process with a window counts.
    await waitFor(() => f.session.copyProcesses('kestrova').some((program) => f.session.windowsOf(program).length > 0),
                  PROGRAM_START_TIMEOUT_MS, 'a window of the started program');
    await page.close();
  });

  // The menu follows the browser's language: Italian for "it", English for any other. (Chromium
  // reports its own language without a region, so "it-IT" cannot be told from "it" here.)
  for (const [lang, expected] of [['it', ITALIAN], ['de', ENGLISH], ['fr', ENGLISH]]) {
    fixtureTest(`the menu of a browser in ${lang}`, current, async (f) => {
      const context = await launchBrowser(f.session, { lang, profile: path.join(f.session.root, `profile-${lang}`) });
      try {
        const page = await context.newPage();
        await page.goto(f.url('bank.example', '/login.html'), { waitUntil: 'load' });
        const menu = await openMenu(context, page);
        assertTexts(await menuTexts(menu), expected, lang);
      } finally {
        await context.close();
      }
    });
  }
});
