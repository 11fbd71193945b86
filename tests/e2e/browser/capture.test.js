'use strict';
// Capturing a login typed into a page: what hands it to the real, running kestrova (Enter in the
// password field, a click on a check box or on the submit button of the login form), that one
// submission captures once, and that a click into a field captures nothing.
//
// What is observed is the program's own question about a new login (support/program.js): each
// case uses a host name that the repository does not hold, waits for the question, answers "No",
// and after a settle time checks that no second question came. A non-capture is checked the same
// way: nothing appears within the settle time, and a capture that follows on the same page shows
// that the page was being watched.

const assert = require('node:assert/strict');
const { describe, before, after } = require('node:test');
const { BrowserFixture, fixtureTest } = require('./support/fixture');
const { sleep, SETTLE_MS } = require('./support/wait');

describe('capturing logins', { timeout: 170000 }, () => {
  let fixture;
  const current = () => fixture;

  before(async () => {
    fixture = await BrowserFixture.open({
      entries: (server) => [['Bank', { username: 'ann', password: 'pw-bank', url: server.url('bank.example', '/') }]],
    });
  });

  after(async () => {
    if (fixture) await fixture.close();
  });

  async function typedLoginPage(f, host) {
    const page = await f.openPage(f.url(host, '/capture.html'));
    await page.fill('#user', 'newcomer');
    await page.fill('#password', 'fresh-secret');
    return page;
  }

  async function assertNoQuestion(f, what) {
    await sleep(SETTLE_MS);
    assert.deepEqual(f.program.questions(), [], what);
  }

  // Each trigger is followed by what a browser does next on its own or what a user would do next
  // (the form's submission), which must not ask a second time.
  for (const [name, host, trigger, followUp] of [
    ['Enter in the password field', 'enter.example', (page) => page.press('#password', 'Enter'), null],
    ['a click on the submit button', 'button.example', (page) => page.click('#submit'), null],
    ['a click on the check box', 'checkbox.example', (page) => page.click('#remember'),
      (page) => page.click('#submit')],
  ]) {
    fixtureTest(`${name} captures the typed login once`, current, async (f) => {
      const page = await typedLoginPage(f, host);
      await trigger(page);
      await f.program.answerQuestionNo();
      if (followUp) await followUp(page);
      await assertNoQuestion(f, `a second question after ${name}`);
      await page.close();
    });
  }

  fixtureTest('clicks into the user and password fields capture nothing', current, async (f) => {
    const page = await typedLoginPage(f, 'fields.example');
    await page.click('#user');
    await page.click('#password');
    await page.press('#password', 'Tab');
    await assertNoQuestion(f, 'a question after clicks into the fields');

    // The same page still captures: the fields' clicks did not use up its one capture.
    await page.click('#submit');
    await f.program.answerQuestionNo();
    await page.close();
  });

  fixtureTest('a form submitted with an empty password hands over nothing', current, async (f) => {
    const page = await f.openPage(f.url('empty.example', '/capture.html'));
    await page.fill('#user', 'only-a-name');
    await page.click('#submit');
    await page.waitForSelector('#signed-in');
    await assertNoQuestion(f, 'a question for a login without a password');
    await page.close();
  });
});
