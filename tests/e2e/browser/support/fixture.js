'use strict';
// What one test file shares: a session (support/session.js), the page server, optionally the real
// program on a repository made for the file, and Chromium with the extension. A failing test
// prints the programs' logs and saves the page and the X screen to KESTROVA_E2E_ARTIFACTS.

const fs = require('node:fs');
const path = require('node:path');
const { it } = require('node:test');
const { Session } = require('./session');
const { PageServer } = require('./pageServer');
const { Program } = require('./program');
const { launchBrowser } = require('./browser');

const PASSPHRASE = 'harbour7light';
// The browser's input reaches pages through Playwright, not through the X server, so the X idle
// time grows during a whole file: without this the program would lock itself on inactivity.
const PROGRAM_OPTIONS = { InactivityTimer: 0 };

class BrowserFixture {
  // entries(server) gives the repository's [name, values] pairs (addresses carry the server's
  // port); program is 'unlocked', 'locked' (left at its login) or 'none'.
  static async open({ entries = () => [], program = 'unlocked', lang } = {}) {
    const fixture = new BrowserFixture();
    try {
      fixture.server = await new PageServer().start();
      fixture.session = await Session.open({ options: PROGRAM_OPTIONS });
      fixture.session.registerHost();
      if (program !== 'none') {
        fixture.repository = fixture.session.makeRepository('Family.kvf', PASSPHRASE, entries(fixture.server));
        fixture.program = await new Program(fixture.session).start(fixture.repository);
        if (program === 'unlocked') await fixture.program.logIn(PASSPHRASE);
      }
      fixture.context = await launchBrowser(fixture.session, { lang });
    } catch (error) {
      if (fixture.session) console.error(fixture.session.diagnostics());
      await fixture.close();
      throw error;
    }
    return fixture;
  }

  url(host, pagePath) {
    return this.server.url(host, pagePath);
  }

  async openPage(address) {
    const page = await this.context.newPage();
    await page.goto(address, { waitUntil: 'load' });
    return page;
  }

  async unlock() {
    if (!this.program.unlocked) await this.program.logIn(PASSPHRASE);
  }

  // Browser-side logs and pictures of a failed test.
  async report(testName) {
    const artifacts = process.env.KESTROVA_E2E_ARTIFACTS;
    console.log(`\n=== ${testName}\n${this.session ? this.session.diagnostics() : ''}`);
    if (!artifacts || !this.session) return;
    fs.mkdirSync(artifacts, { recursive: true });
    const stem = path.join(artifacts, `browser-${testName.replace(/[^A-Za-z0-9]+/g, '_')}`);
    this.session.screenshot(`${stem}-screen.png`);
    const pages = this.context ? this.context.pages() : [];
    for (const [index, page] of pages.entries()) {
      try {
        await page.screenshot({ path: `${stem}-page${index}.png`, timeout: 10000 });
      } catch (error) {
        console.log(`no screenshot of ${page.url()}: ${error.message}`);
      }
    }
    console.log(`screens saved to ${stem}-*.png`);
  }

  // After a failed test: no question left open, no page of it left behind.
  async recover() {
    if (this.program && this.program.unlocked) await this.program.dismissQuestions();
    for (const page of this.context ? this.context.pages() : []) await page.close().catch(() => {});
  }

  async close() {
    if (this.context) await this.context.close().catch(() => {});
    if (this.session) await this.session.close();
    if (this.server) await this.server.stop();
  }
}

// A test whose failure is reported through the fixture that getFixture() returns.
function fixtureTest(name, getFixture, body) {
  it(name, async () => {
    try {
      await body(getFixture());
    } catch (error) {
      const fixture = getFixture();
      if (fixture) {
        await fixture.report(name).catch((reportError) => console.log(reportError));
        await fixture.recover().catch((recoverError) => console.log(recoverError));
      }
      throw error;
    }
  });
}

module.exports = { BrowserFixture, fixtureTest, PASSPHRASE };
