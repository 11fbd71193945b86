'use strict';
// Filling login forms in Chromium from the real, running kestrova: which field gets the user name,
// pages without a user field, an entry without a user, an entry stored with a path and a query,
// lookalike hosts, and a program still at its login (locked), which fills nothing.
//
// One program and one browser serve the whole file. The program starts at its login: the first
// case checks that nothing is filled then, unlocks it, and the same page fills on a reload. A
// non-fill is checked after the page's load and a settle time, in a session where the pages that
// do fill have already filled.

const assert = require('node:assert/strict');
const { describe, before, after } = require('node:test');
const { BrowserFixture, fixtureTest } = require('./support/fixture');
const { fieldValues, waitForValues } = require('./support/browser');
const { sleep, SETTLE_MS } = require('./support/wait');

const EMPTY_LOGIN = { '#user': '', '#password': '' };

describe('filling login forms', { timeout: 170000 }, () => {
  let fixture;
  const current = () => fixture;

  before(async () => {
    fixture = await BrowserFixture.open({
      program: 'locked',
      entries: (server) => [
        ['Bank', { username: 'ann', password: 'pw-bank', url: server.url('bank.example', '/') }],
        ['Shop', { username: '', password: 'pw-shop', url: server.url('shop.example', '/') }],
        ['Portal', { username: 'sam', password: 'pw-portal',
                     url: server.url('portal.example', '/login.html?realm=staff&lang=en') }],
        ['Boogle', { username: 'gina', password: 'pw-boogle', url: server.url('accounts.boogle.com', '/signin') }],
        ['Kale', { username: 'kay', password: 'pw-kale', url: server.url('www.kale.co', '/') }],
      ],
    });
  });

  after(async () => {
    if (fixture) await fixture.close();
  });

  fixtureTest('a locked program fills nothing; once unlocked the same page fills', current, async (f) => {
    const page = await f.openPage(f.url('bank.example', '/login.html'));
    await sleep(SETTLE_MS);
    assert.deepEqual(await fieldValues(page, Object.keys(EMPTY_LOGIN)), EMPTY_LOGIN);

    await f.unlock();
    await page.reload({ waitUntil: 'load' });
    await waitForValues(page, { '#user': 'ann', '#password': 'pw-bank' });
    await page.close();
  });

  fixtureTest('the user name goes to the login form, not to a search box before it', current, async (f) => {
    await f.unlock();
    const page = await f.openPage(f.url('bank.example', '/search-then-login.html'));
    await waitForValues(page, { '#user': 'ann', '#password': 'pw-bank' });
    assert.equal((await fieldValues(page, ['#search-box']))['#search-box'], '');
    await page.close();
  });

  // No text input before the password: only the password is filled, and the text input after it
  // is no user field.
  for (const [pageName, untouched] of [
    ['/select-before-password.html', { '#account': 'current', '#code': '' }],
    ['/hidden-before-password.html', { '#token': 'form-token', '#code': '' }],
  ]) {
    fixtureTest(`only the password is filled on ${pageName}`, current, async (f) => {
      await f.unlock();
      const page = await f.openPage(f.url('bank.example', pageName));
      await waitForValues(page, { '#password': 'pw-bank' });
      await sleep(SETTLE_MS);
      assert.deepEqual(await fieldValues(page, Object.keys(untouched)), untouched);
      await page.close();
    });
  }

  fixtureTest('an entry without a user name fills only the password', current, async (f) => {
    await f.unlock();
    const page = await f.openPage(f.url('shop.example', '/prefilled-user.html'));
    await waitForValues(page, { '#password': 'pw-shop' });
    await sleep(SETTLE_MS);
    assert.equal((await fieldValues(page, ['#user']))['#user'], 'kept-user');
    await page.close();
  });

  fixtureTest('an entry stored with a path and a query fills its page', current, async (f) => {
    await f.unlock();
    const page = await f.openPage(f.url('portal.example', '/login.html?realm=staff'));
    await waitForValues(page, { '#user': 'sam', '#password': 'pw-portal' });
    await page.close();
  });

  fixtureTest('lookalike hosts get nothing while the real ones fill', current, async (f) => {
    await f.unlock();
    const real = [
      ['accounts.boogle.com', { '#user': 'gina', '#password': 'pw-boogle' }],
      ['www.kale.co', { '#user': 'kay', '#password': 'pw-kale' }],
    ];
    // Each host is the tail of a stored one, cut inside a name rather than at a dot.
    const lookalikes = ['ogle.com', 'le.co', 'ank.example'];
    const lookalikePages = await Promise.all(lookalikes.map((host) => f.openPage(f.url(host, '/login.html'))));
    for (const [host, login] of real) {
      const page = await f.openPage(f.url(host, '/login.html'));
      await waitForValues(page, login, `the fill of ${host}`);
      await page.close();
    }
    await sleep(SETTLE_MS);
    for (const [index, page] of lookalikePages.entries()) {
      assert.deepEqual(await fieldValues(page, Object.keys(EMPTY_LOGIN)), EMPTY_LOGIN, lookalikes[index]);
      await page.close();
    }
  });
});
